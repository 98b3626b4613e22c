// The program's close of a large system against the close of one with four
// times its products: the largest system the benchmarks build (64 times over
// unless told, about 1,900 products) and that system four times larger, each
// opened in Sysloom with its windows and pages, then closed as File > New
// closes it (the empty document put in its place, with the idle pass after
// it). The closes are timed in turns, in the main thread's processor time
// (each turn's the faster of two of each size); the goal is that the larger
// close's fastest turn costs at most 1.5 times the growth in products times
// the smaller's fastest, of at least 5 turns.
//
//   bench_close [repetitions] [size]

#include "LargestSystemDocument.h"
#include "Timing.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/products/SystemState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace CloseBenchmark {

namespace {

constexpr int kGrowth = 4;
constexpr double kGrowthToProductsBound = 1.5;

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    const int size = argc > 2 ? std::max(1, std::atoi(argv[2])) : 64;
    Bench::ProgramForLargestSystem program(argv[0], "bench_close");
    if (!program.Started())
        return 2;
    CConfigApp& app = program.App();
    CMainFrame& frame = program.Frame();
    CAppDocument& document = *app.GetDocument();

    struct System {
        Bench::SavedSystem saved;
        std::vector<double> closes;
    };
    std::vector<System> systems;
    for (const int scale : {size, size * kGrowth}) {
        System system{Bench::SaveLargestSystem(app, program.Sandbox(), scale, "bench_close"), {}};
        if (system.saved.file.empty())
            return 2;
        std::printf("%dx: %zu products, %d links\n", scale, system.saved.products, system.saved.links);
        systems.push_back(system);
    }
    std::fflush(stdout);
    for (int turn = 0; turn <= repetitions; ++turn)
        for (System& system : systems) {
            // A turn's close of a size is the faster of two: one close is
            // short beside what a busy machine takes from it now and then.
            double fastest = 0;
            for (int close = 0; close < 2; ++close) {
                document.OnOpenDocument(Util::String(system.saved.file.string()));
                Bench::Idle(frame);
                if (SystemProducts().size() != system.saved.products) {
                    std::fprintf(stderr, "bench_close: the document opened with %zu products of %zu\n",
                                 SystemProducts().size(), system.saved.products);
                    return 2;
                }
                const double cpu = Bench::MeasureWallAndCpu([&] {
                                       document.OnNewDocument();
                                       Bench::Idle(frame);
                                   }).cpu;
                fastest = close == 0 ? cpu : std::min(fastest, cpu);
            }
            if (turn > 0)  // the first turn warms up
                system.closes.push_back(fastest);
        }

    const double products =
        static_cast<double>(systems[1].saved.products) / static_cast<double>(systems[0].saved.products);
    const double bound = kGrowthToProductsBound * products;
    const std::vector<double> ratios = Bench::Ratios(systems[1].closes, systems[0].closes);
    for (int i = 0; i < 2; ++i)
        std::printf("the close of %zu products: processor %s ms\n", systems[i].saved.products,
                    Bench::MinMedianMax(Bench::Summarise(systems[i].closes)).c_str());
    std::printf("products %.2f times, the close %s times each turn, the fastest of each: %s (goal: at most %.1f "
                "times the growth in products, %.2f)\n(fastest / median / slowest of %d in turns)\n",
                products, Bench::MinMedianMax(Bench::Summarise(ratios), 2).c_str(),
                Bench::Judge("the larger close against the smaller", systems[1].closes, systems[0].closes, bound)
                    .text.c_str(),
                kGrowthToProductsBound, bound, repetitions);
    Bench::PrintMachine();
    return 0;
}

}  // namespace CloseBenchmark
