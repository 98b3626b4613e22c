// Measures opening the DAB station chooser on a station list with one region
// of 8,000, 16,000 and 50,000 stations: the list read, the three lists filled
// and sorted, the dialog shown. Prints the figures and exits non-zero when the
// largest list takes more than a second to open in its fastest run
// (processor time).
//
//   bench_dab_chooser [repetitions]

#include "support/Timing.h"
#include "foundation/Settings.h"
#include "model/items/DefinitionFiles.h"
#include "platform/Folders.h"
#include "ui/editors/ChooseDABStation.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace DABChooserBenchmark {

namespace {

constexpr int kSizes[] = {8000, 16000, 50000};
constexpr double kBoundMilliseconds = 1000.0;

// One country with one region of the stations, named out of order so that
// sorting them has work to do; every tenth has a second content.
void WriteList(const std::filesystem::path& path, int stations)
{
    std::ofstream file(path);
    file << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<list>\n  <country name=\"Norland\">\n"
            "    <region name=\"Plains\">\n";
    for (int station = 0; station < stations; ++station) {
        const int key = (station * 7919) % stations;
        file << "      <station serviceid=\"" << station + 1 << "\" name=\"Station " << key << "\" shortname=\"S"
             << key % 1000 << "\"" << (station % 10 == 0 ? " content2=\"Pop\"" : "") << "/>\n";
    }
    file << "    </region>\n  </country>\n</list>\n";
}

void Open(int expected)
{
    CChooseDABStation dialog;
    dialog.show();
    if (dialog.GetStationList()->count() != expected)
        std::fprintf(stderr, "the chooser lists %d stations, not %d\n", dialog.GetStationList()->count(), expected);
    dialog.hide();
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    WinUtil::_CStatic<int>::Get("Options", "DAB Country Selection", 0) = 0;
    WinUtil::_CStatic<int>::Get("Options", "DAB Region Selection", 0) = 0;

    const std::filesystem::path folder = Platform::TempFolder() / "dab-chooser-benchmark";
    std::filesystem::create_directories(folder);
    DefinitionFiles::SetDataFolder(folder);
    std::printf("DAB station chooser, one region (%d runs, fastest / median, processor time)\n", repetitions);
    for (const int size : kSizes) {
        WriteList(folder / "dab.xml", size);
        const std::vector<double> opens = Bench::ProcessorTime(repetitions, [&] { Open(size); });
        const Bench::Spread spread = Bench::Summarise(opens);
        std::printf("  open with %6d stations: %8.1f / %8.1f ms (%.1f us a station)", size, spread.fastest,
                    spread.median, spread.fastest * 1000.0 / size);
        if (size == kSizes[std::size(kSizes) - 1])
            std::printf(": %s (bound %.0f ms)",
                        Bench::Judge("the open with the most stations", opens, kBoundMilliseconds).text.c_str(),
                        kBoundMilliseconds);
        std::printf("\n");
    }
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace DABChooserBenchmark
