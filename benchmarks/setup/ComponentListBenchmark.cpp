// Reading component lists as setup reads them: the list beside it into the
// local tree, then the update area's list (from a folder, as "setup -w" reads
// it) into the downloadable tree beside the local one, every component of the
// second a newer version of one of the first, and so ticked in place of it.
// Then the "Choose Components" page fills its two trees from them, as it does
// each time it is shown. Lists of 1, 4 and 16 times a base of 820 components
// unless told (820, 3,280 and 13,120; the largest within the size a list may
// have) in one group, each component with a summary and a description of
// marked-up text, read and shown in turns, in the main thread's processor
// time. A reading or a fill is linear when its time per component at 16
// times is at most twice that at once, the fastest of at least 5 turns of
// each, for both lists and the fill.
// The page fills once more from the update area's list as the update server
// gives it, which tells no download size: the page asks the server for the
// size of each ticked component, here one that answers each after 1 ms. The
// wizard's thread waits for none of them: that fill takes on the clock, per
// component, at most twice the fill with every size known, at each size.
//
//   bench_component_list [repetitions] [base]

#include "Timing.h"

#include "app/ProgramSandbox.h"
#include "foundation/Exception.h"
#include "setup/app/SetupApp.h"
#include "setup/engine/DownloadClient.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/StatusPage.h"
#include "setup/wizard/StatusTree.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace ComponentListBenchmark {

namespace {

constexpr int kDefaultBase = 820;
constexpr int kScales[] = {1, 4, 16};
constexpr double kMaxGrowthPerComponent = 2.0;
// The fill that asks the server for the sizes against the one that knows them.
constexpr double kMaxAskingPerKnown = 2.0;
constexpr auto kServerAnswer = std::chrono::milliseconds(1);

// An update server that answers each size after a while, and counts them.
class SlowServer : public Setup::IDownloadClient {
public:
    std::int64_t GetFileSize(const Util::String&, const Util::String&) override
    {
        std::this_thread::sleep_for(kServerAnswer);
        ++sizesAsked;
        return 1;
    }
    std::time_t GetLastModified(const Util::String&, const Util::String&) override { return 0; }
    bool Download(const Util::String&, const Util::String&, const Util::FileName&, int,
                  const Setup::DownloadLimits&) override
    {
        return false;
    }

    std::atomic<int> sizesAsked = 0;
};

// A list of count components in the folder, every one with the same file
// beside it, or on the update server each with a file of its own;
// build tells the versions of one list from the other's.
std::filesystem::path WriteList(const std::filesystem::path& folder, int count, int build, bool onServer = false)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "x.txt") << "x";
    const std::filesystem::path list = folder / "components.xml";
    std::ofstream out(list);
    out << "<components>\n<node name=\"Tools\">\n";
    for (int i = 0; i < count; ++i) {
        out << "  <component id=\"c" << i << "\" name=\"Component " << i << "\" version=\"1.0." << build << "." << i
            << "\" href=\"" << (onServer ? "c" + std::to_string(i) + ".zip" : std::string("x.txt"))
            << "\" selectifnewer=\"true\">\n"
            << "    <summary>Component " << i << "</summary>\n"
            << "    <description><p>What <b>" << i << "</b> brings: a <i>program</i>.</p></description>\n"
            << "  </component>\n";
    }
    out << "</node>\n</components>\n";
    return list;
}

struct Lists {
    int count = 0;
    std::filesystem::path local, downloadable, onServer;
    // microseconds of processor time, a turn each
    std::vector<double> localPerComponent, downloadablePerComponent, fillPerComponent;
    // microseconds on the clock, a turn each: the fill knowing every size and asking them
    std::vector<double> fillClockPerComponent, fillAskingPerComponent;
};

// Whether each of the page's trees shows every component of its list.
bool ShowsAll(const CStatusPage& page, int count)
{
    for (const bool local : {true, false}) {
        const CStatusTree& tree = page.GetTree(local);
        if (tree.topLevelItemCount() != 1 || tree.topLevelItem(0)->childCount() != count)
            return false;
    }
    return true;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    const int base = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultBase;
    Bench::PrintLoadBefore();
    // The installed versions are looked up in the registry: the run's own.
    const std::filesystem::path sandbox = Bench::MakeSandboxFolder("bench_component_list");
    if (sandbox.empty())
        return 1;
    std::vector<Lists> sizes;
    for (const int scale : kScales) {
        Lists lists;
        lists.count = base * scale;
        const std::filesystem::path folder = sandbox / std::to_string(lists.count);
        lists.local = WriteList(folder / "local", lists.count, 0);
        lists.downloadable = WriteList(folder / "update", lists.count, 1);
        lists.onServer = WriteList(folder / "server", lists.count, 1, true);
        sizes.push_back(lists);
    }

    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CSetupApp engine(argc, argv);
    engine.InitResources();
    CSetupSheet sheet("");
    sheet.SetWizardMode();
    CSetupApp::AddPages(sheet, {CSetupApp::Page::Status, CSetupApp::Page::Finish});
    sheet.show();
    auto* page = dynamic_cast<CStatusPage*>(sheet.GetActivePage());
    if (!page) {
        std::fprintf(stderr, "the wizard does not show \"Choose Components\"\n");
        return 1;
    }
    SlowServer server;
    engine.downloadClient = nullptr;
    bool read = true, shown = true;
    const auto load = [&](const std::filesystem::path& list, bool local) {
        try {
            engine.LoadManifest(list.c_str(), local);
        } catch (const Util::Exception& exception) {
            std::fprintf(stderr, "%s\n", exception.what());
            read = false;
        }
    };
    for (int turn = 0; turn <= repetitions; ++turn)
        for (Lists& lists : sizes) {
            Setup::ResetComponentTrees();
            engine.localFolder.clear();
            const double local = Bench::CpuMilliseconds([&] { load(lists.local, true); });
            engine.localFolder = lists.downloadable.parent_path().c_str();
            const double downloadable = Bench::CpuMilliseconds([&] { load(lists.downloadable, false); });
            read = read && engine.CountLocalComponents() == lists.count &&
                   engine.CountDownloadableComponents() == lists.count;
            // The fill as the user waits for it: the events it leaves
            // (the trees laid out again) handled too.
            const auto fillStarted = std::chrono::steady_clock::now();
            const double fill = Bench::CpuMilliseconds([&] {
                page->Refresh();
                QApplication::processEvents();
            });
            const double fillClock =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fillStarted).count();
            shown = shown && ShowsAll(*page, lists.count);

            // The update area's list as the server gives it: no size told.
            page->OnKillActive();
            Setup::ResetComponentTrees();
            engine.localFolder.clear();
            load(lists.local, true);
            load(lists.onServer, false);
            engine.downloadClient = &server;
            const double fillAsking = Bench::Milliseconds([&] {
                page->Refresh();
                QApplication::processEvents();
            });
            shown = shown && ShowsAll(*page, lists.count) && page->IsAskingSizes();
            // Nothing is asked for records about to go.
            page->OnKillActive();
            engine.downloadClient = nullptr;
            if (turn == 0)  // the first turn warms up
                continue;
            lists.localPerComponent.push_back(local * 1000.0 / lists.count);
            lists.downloadablePerComponent.push_back(downloadable * 1000.0 / lists.count);
            lists.fillPerComponent.push_back(fill * 1000.0 / lists.count);
            lists.fillClockPerComponent.push_back(fillClock * 1000.0 / lists.count);
            lists.fillAskingPerComponent.push_back(fillAsking * 1000.0 / lists.count);
        }
    sheet.hide();
    page->GetTree(true).clear();
    page->GetTree(false).clear();
    Setup::ResetComponentTrees();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);

    std::printf("%12s %26s %26s %26s %26s\n", "components", "local CPU us per component", "update CPU us per component",
                "fill CPU us per component", "fill asking us per comp.");
    for (const Lists& lists : sizes)
        std::printf("%12d %26s %26s %26s %26s\n", lists.count,
                    Bench::MinMedianMax(Bench::Summarise(lists.localPerComponent), 2).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(lists.downloadablePerComponent), 2).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(lists.fillPerComponent), 2).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(lists.fillAskingPerComponent), 2).c_str());
    const auto growth = [&](const char* what, const std::vector<double> Lists::*perComponent) {
        const std::vector<double>& large = sizes.back().*perComponent;
        const std::vector<double>& small = sizes.front().*perComponent;
        return Bench::MinMedianMax(Bench::Summarise(Bench::Ratios(large, small)), 2) + " times: " +
               Bench::Judge(std::string(what) + ", time per component at the largest against the smallest list", large,
                            small, kMaxGrowthPerComponent)
                   .text;
    };
    std::printf("time per component at %d against %d components, each turn and the fastest of each: local list %s; "
                "update area's list %s; page fill %s (goal at most %.1f)\n(fastest / median / slowest of %d in "
                "turns)\n",
                sizes.back().count, sizes.front().count, growth("the local list", &Lists::localPerComponent).c_str(),
                growth("the update area's list", &Lists::downloadablePerComponent).c_str(),
                growth("the page fill", &Lists::fillPerComponent).c_str(), kMaxGrowthPerComponent, repetitions);
    for (const Lists& lists : sizes)
        std::printf("the fill asking the server %lld ms a size against the fill knowing them, per component, at %d "
                    "components: %s times: %s\n",
                    static_cast<long long>(kServerAnswer.count()), lists.count,
                    Bench::MinMedianMax(
                        Bench::Summarise(Bench::Ratios(lists.fillAskingPerComponent, lists.fillClockPerComponent)), 2)
                        .c_str(),
                    Bench::Judge("the fill asking the server for sizes at " + std::to_string(lists.count) +
                                     " components, against the fill knowing them",
                                 lists.fillAskingPerComponent, lists.fillClockPerComponent, kMaxAskingPerKnown)
                        .text.c_str());
    std::printf("%d sizes asked in all\n", server.sizesAsked.load());
    Bench::Require("every list read whole", read);
    Bench::Require("the page showed every component and asked for the sizes", shown);
    Bench::PrintMachine();
    return 0;
}

}  // namespace ComponentListBenchmark
