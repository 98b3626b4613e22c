// Measures opening the DAB station chooser on a station list with one region
// of 8,000, 16,000 and 50,000 stations: the list read, the three lists filled
// and sorted, the dialog shown. Prints the figures and exits non-zero when the
// largest list takes a second or more to open.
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
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    WinUtil::_CStatic<int>::Get("Options", "DAB Country Selection", 0) = 0;
    WinUtil::_CStatic<int>::Get("Options", "DAB Region Selection", 0) = 0;

    const std::filesystem::path folder = Platform::TempFolder() / "dab-chooser-benchmark";
    std::filesystem::create_directories(folder);
    DefinitionFiles::SetDataFolder(folder);
    std::printf("DAB station chooser, one region (%d runs, median)\n", repetitions);
    double largest = 0.0;
    for (const int size : kSizes) {
        WriteList(folder / "dab.xml", size);
        const Bench::Spread spread = Bench::Time(repetitions, [&] { Open(size); });
        std::printf("  open with %6d stations: %8.1f ms (%.1f us a station)\n", size, spread.median,
                    spread.median * 1000.0 / size);
        largest = spread.median;
    }
    std::printf("  bound at %d stations: %.0f ms\n", kSizes[std::size(kSizes) - 1], kBoundMilliseconds);
    std::filesystem::remove_all(folder);
    return largest < kBoundMilliseconds ? 0 : 1;
}

}  // namespace DABChooserBenchmark
