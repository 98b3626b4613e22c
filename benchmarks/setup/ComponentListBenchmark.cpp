// Reading a component list, as setup reads one beside it or from the update
// server: lists of 1,000, 2,000 and 4,000 components, each with a summary and
// a description of marked-up text. The reading is linear when the time per
// component of 4,000 is at most twice that of 1,000.
//
//   bench_component_list [repetitions]

#include "Timing.h"

#include "app/ProgramSandbox.h"
#include "foundation/Exception.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/SetupEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ComponentListBenchmark {

namespace {

constexpr double kMaxGrowthPerComponent = 2.0;

// A list of count components, every one with the same file beside it.
std::filesystem::path WriteList(const std::filesystem::path& folder, int count)
{
    const std::filesystem::path list = folder / ("components-" + std::to_string(count) + ".xml");
    std::ofstream out(list);
    out << "<components>\n";
    for (int i = 0; i < count; ++i) {
        out << "  <component id=\"c" << i << "\" name=\"Component " << i << "\" version=\"1.0.0." << i
            << "\" href=\"x.txt\">\n"
            << "    <summary>Component " << i << " of the system</summary>\n"
            << "    <description><p>What component <b>" << i << "</b> brings: a <i>program</i>, its help and "
            << "the settings it starts with.</p><p>Installed beside the others.</p></description>\n"
            << "  </component>\n";
    }
    out << "</components>\n";
    return list;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    Bench::PrintLoadBefore();
    // The installed versions are looked up in the registry: the run's own.
    const std::filesystem::path sandbox = Bench::MakeSandboxFolder("bench_component_list");
    if (sandbox.empty())
        return 1;
    std::ofstream(sandbox / "x.txt") << "x";
    CSetupEngine engine;
    std::printf("%12s %10s %12s %16s\n", "components", "bytes", "median ms", "us per component");
    double first = 0.0;
    double last = 0.0;
    bool read = true;
    for (const int count : {1000, 2000, 4000}) {
        const std::filesystem::path list = WriteList(sandbox, count);
        const double milliseconds = Bench::Time(repetitions, [&] {
                                        Setup::ResetComponentTrees();
                                        try {
                                            engine.LoadManifest(list.c_str(), true);
                                        } catch (const Util::Exception& exception) {
                                            std::fprintf(stderr, "%s\n", exception.what());
                                            read = false;
                                        }
                                    }).median;
        read = read && engine.CountLocalComponents() == count;
        const double perComponent = milliseconds * 1000.0 / count;
        std::printf("%12d %10ju %12.2f %16.2f\n", count, static_cast<std::uintmax_t>(std::filesystem::file_size(list)),
                    milliseconds, perComponent);
        first = first == 0.0 ? perComponent : first;
        last = perComponent;
    }
    Setup::ResetComponentTrees();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    const bool linear = read && last <= first * kMaxGrowthPerComponent;
    std::printf("every list read whole, in time linear in its components (per component at most %.1f times): %s\n",
                kMaxGrowthPerComponent, linear ? "yes" : "no");
    Bench::PrintMachine();
    return linear ? 0 : 1;
}

}  // namespace ComponentListBenchmark
