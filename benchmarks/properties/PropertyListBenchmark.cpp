// Measures the property list on a folder of 5,000 settings items: showing the
// folder (rows, column widths, the first page drawn) and scrolling it from top
// to bottom a page at a time, each page drawn. Prints the figures and exits
// non-zero when showing takes more than 50 ms, or a page more than 16 ms on
// average, in the fastest run (processor time).
//
//   bench_properties [repetitions]

#include "support/BenchmarkProduct.h"
#include "Timing.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "platform/Folders.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/PropertyList.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace PropertyListBenchmark {

namespace {

constexpr int kItems = 5000;
// Item n starts at byte 4n, so the 5,000 items fill an image of 20,000 bytes and the last one
// starts at byte 19,996. An item's address may be at most 32 bits long, or it would run into the
// next item's bytes.
constexpr int kItemBytes = 4;
constexpr double kShowBoundMilliseconds = 50.0;
constexpr double kPageBoundMilliseconds = 16.0;

// One folder of items of five kinds, each in its own four bytes.
void WriteFolder(const std::filesystem::path& path)
{
    std::ofstream file(path);
    file << R"(<product>
  <type name="Mode" display="enum"><choice name="Off" value="0"/><choice name="On" value="1"/><choice name="Auto" value="2"/></type>
  <type name="Switch" display="bool"><choice name="No" value="0"/><choice name="Yes" value="1"/></type>
  <type name="Level" display="int" min="-10" max="10" units="dB" leadingplus="true"/>
  <type name="Name" display="string" maxlength="3"/>
  <type name="Distance" display="distance" max="60"/>
  <node name="Large">
)";
    // The order matters: the length written below picks out the string kind by its index, 3.
    const char* kinds[][2] = {{"Mode", "Auto"}, {"Switch", "Yes"}, {"Level", "+3 dB"}, {"Name", "Abc"},
                              {"Distance", "10'"}};
    for (int item = 0; item < kItems; ++item) {
        const auto& kind = kinds[item % 5];
        // Names get 24 bits, matching the type's three characters, and the other kinds 8. Item 8,
        // for example, is a Name (8 % 5 = 3) called "Setting 9", at byte 32 with 24 bits, so it
        // takes bytes 32 to 34 and leaves byte 35 unused.
        file << "    <item name=\"Setting " << item + 1 << "\" type=\"" << kind[0] << "\"><address byte=\""
             << item * kItemBytes << "\" bit=\"0\" length=\"" << (item % 5 == 3 ? 24 : 8) << "\"/>" << kind[1]
             << "</item>\n";
    }
    file << "  </node>\n</product>\n";
}

void Draw(CPropertyList& list)
{
    // repaint() draws before it returns, whereas update() would only queue the drawing and leave
    // its cost outside the time taken.
    list.viewport()->repaint();
}

}  // namespace

int Main(int argc, char** argv)
{
    // An argument that is not a number gives 0 from atoi and is raised to the minimum like any
    // smaller count.
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    // Qt reads this variable when the application object is constructed, so it has to be set
    // before that. A platform already chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    const std::filesystem::path folder = Platform::TempFolder() / "property-list-benchmark";
    std::filesystem::create_directories(folder);
    WriteFolder(folder / "Large.ovl");
    DefinitionFiles::SetDataFolder(folder);
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    RegisterItemEditors();
    BenchmarkProduct product;
    Util::Buffer image(kItems * kItemBytes);
    CItem::LoadDefinitionFile(&product, "ovl\\Large.ovl", CItem::GetRoot(), &image);
    CItem* large = product.GetRootItem();
    if (!large) {
        std::fprintf(stderr, "the generated folder did not load\n");
        return 2;
    }

    std::vector<double> shows;
    std::vector<double> pages;
    int pageCount = 0;
    for (int run = 0; run < repetitions; ++run) {
        // A new list for each run, so that no run finds rows left by an earlier one. It is shown
        // empty and its pending events are handled first, which keeps the opening of the window
        // out of the time.
        CPropertyList list(false, false);
        list.resize(600, 800);
        list.show();
        QApplication::processEvents();
        shows.push_back(Bench::CpuMilliseconds([&] {
            list.SetFolder(large);
            Draw(list);
        }));

        QScrollBar* bar = list.verticalScrollBar();
        pageCount = 0;
        const double scrolling = Bench::CpuMilliseconds([&] {
            // setValue() stops at the maximum, so the last step may be shorter than a page and the
            // loop still ends. With a maximum of 1,000 and a page step of 300 the bar goes to 300,
            // 600, 900 and 1,000, which counts as four pages.
            while (bar->value() < bar->maximum()) {
                bar->setValue(bar->value() + bar->pageStep());
                Draw(list);
                ++pageCount;
            }
        });
        // The run's average per page. A folder that fits without scrolling draws no pages, and the
        // divisor of 1 then avoids dividing by zero.
        pages.push_back(scrolling / std::max(pageCount, 1));
    }
    const Bench::Spread show = Bench::Summarise(shows), page = Bench::Summarise(pages);
    std::printf("property list, folder of %d items (%d runs, fastest / median, processor time)\n", kItems,
                repetitions);
    std::printf("  show the folder:   %8.2f / %8.2f ms (bound %.0f ms): %s\n", show.fastest, show.median,
                kShowBoundMilliseconds,
                Bench::Judge("showing the folder", shows, kShowBoundMilliseconds).text.c_str());
    std::printf("  scroll one page:   %8.2f / %8.2f ms (bound %.0f ms), %d pages: %s\n", page.fastest, page.median,
                kPageBoundMilliseconds, pageCount,
                Bench::Judge("scrolling a page", pages, kPageBoundMilliseconds).text.c_str());

    // The lists that showed these items are gone by now, each destroyed at the end of its run. The
    // items are deleted before the types they were loaded with.
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace PropertyListBenchmark
