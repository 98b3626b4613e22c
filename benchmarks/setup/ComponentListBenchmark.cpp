// Reading component lists as setup reads them: the list beside it into the
// local tree, then the update area's list (from a folder, as "setup -w" reads
// it) into the downloadable tree beside the local one, every component of the
// second a newer version of one of the first. Lists of 820, 3,280 and 13,120
// components (1, 4 and 16 times over; the largest within the size a list may
// have), each component with a summary and a description of marked-up text,
// read in turns. A reading is linear when, in each turn, its time per
// component at 16 times is at most twice that at once; the goal is met only
// when each of at least 5 turns meets it, for both lists.
//
//   bench_component_list [repetitions]

#include "Timing.h"

#include "app/ProgramSandbox.h"
#include "foundation/Exception.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/SetupEngine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ComponentListBenchmark {

namespace {

constexpr int kBaseCount = 820;
constexpr int kScales[] = {1, 4, 16};
constexpr double kMaxGrowthPerComponent = 2.0;

// A list of count components in the folder, every one with the same file
// beside it; build tells the versions of one list from the other's.
std::filesystem::path WriteList(const std::filesystem::path& folder, int count, int build)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "x.txt") << "x";
    const std::filesystem::path list = folder / "components.xml";
    std::ofstream out(list);
    out << "<components>\n";
    for (int i = 0; i < count; ++i) {
        out << "  <component id=\"c" << i << "\" name=\"Component " << i << "\" version=\"1.0." << build << "." << i
            << "\" href=\"x.txt\" selectifnewer=\"true\">\n"
            << "    <summary>Component " << i << "</summary>\n"
            << "    <description><p>What <b>" << i << "</b> brings: a <i>program</i>.</p></description>\n"
            << "  </component>\n";
    }
    out << "</components>\n";
    return list;
}

struct Lists {
    int count = 0;
    std::filesystem::path local, downloadable;
    std::vector<double> localPerComponent, downloadablePerComponent;  // microseconds, a turn each
};

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRuns), argc > 1 ? std::atoi(argv[1]) : 5);
    Bench::PrintLoadBefore();
    // The installed versions are looked up in the registry: the run's own.
    const std::filesystem::path sandbox = Bench::MakeSandboxFolder("bench_component_list");
    if (sandbox.empty())
        return 1;
    std::vector<Lists> sizes;
    for (const int scale : kScales) {
        Lists lists;
        lists.count = kBaseCount * scale;
        const std::filesystem::path folder = sandbox / std::to_string(lists.count);
        lists.local = WriteList(folder / "local", lists.count, 0);
        lists.downloadable = WriteList(folder / "update", lists.count, 1);
        sizes.push_back(lists);
    }

    CSetupEngine engine;
    bool read = true;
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
            const double local = Bench::Milliseconds([&] { load(lists.local, true); });
            engine.localFolder = lists.downloadable.parent_path().c_str();
            const double downloadable = Bench::Milliseconds([&] { load(lists.downloadable, false); });
            read = read && engine.CountLocalComponents() == lists.count &&
                   engine.CountDownloadableComponents() == lists.count;
            if (turn == 0)  // the first turn warms up
                continue;
            lists.localPerComponent.push_back(local * 1000.0 / lists.count);
            lists.downloadablePerComponent.push_back(downloadable * 1000.0 / lists.count);
        }
    Setup::ResetComponentTrees();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);

    std::printf("%12s %26s %26s\n", "components", "local us per component", "update us per component");
    for (const Lists& lists : sizes)
        std::printf("%12d %26s %26s\n", lists.count,
                    Bench::MinMedianMax(Bench::Summarise(lists.localPerComponent), 2).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(lists.downloadablePerComponent), 2).c_str());
    const std::vector<double> localGrowth = Bench::Ratios(sizes.back().localPerComponent, sizes.front().localPerComponent);
    const std::vector<double> downloadableGrowth =
        Bench::Ratios(sizes.back().downloadablePerComponent, sizes.front().downloadablePerComponent);
    std::printf("time per component at %d against %d components: local list %s times: %s; update area's list %s "
                "times: %s (goal at most %.1f)\n(fastest / median / slowest of %d in turns)\n",
                sizes.back().count, sizes.front().count,
                Bench::MinMedianMax(Bench::Summarise(localGrowth), 2).c_str(),
                Bench::Verdict(localGrowth, kMaxGrowthPerComponent).c_str(),
                Bench::MinMedianMax(Bench::Summarise(downloadableGrowth), 2).c_str(),
                Bench::Verdict(downloadableGrowth, kMaxGrowthPerComponent).c_str(), kMaxGrowthPerComponent,
                repetitions);
    if (!read)
        std::printf("not every list was read whole\n");
    Bench::PrintMachine();
    const bool linear = read && Bench::MetInEveryRun(localGrowth, kMaxGrowthPerComponent) &&
                        Bench::MetInEveryRun(downloadableGrowth, kMaxGrowthPerComponent);
    return linear ? 0 : 1;
}

}  // namespace ComponentListBenchmark
