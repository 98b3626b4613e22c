// What the whole program costs a user with the largest system the benchmarks
// build (a slotted controller with its cards, 30 products, every loudspeaker
// place taken, every link the products can make): Sysloom started in this
// process as it starts itself, offscreen, its document opened with the main
// window's product windows and pages and the idle pass after it (bound
// 300 ms), saved (bound 100 ms), and every page shown after the one before it,
// the first time and again (bound 50 ms a switch, the idle pass included).
//
//   bench_program [repetitions]

#include "ProgramSandbox.h"
#include "Timing.h"
#include "support/FullSystem.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "foundation/Stream.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/pageinfo/PropertyPageInfo.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ProgramBenchmark {

namespace {

constexpr double kOpenBoundMs = 300.0;
constexpr double kSaveBoundMs = 100.0;
constexpr double kSwitchBoundMs = 50.0;

// Tells what the program would have asked, and answers as an unattended run does.
class TellingPrompt : public CHeadlessPrompt {
public:
    int Ask(const Util::String& text, const Util::String& caption, unsigned style) override
    {
        std::fprintf(stderr, "bench_program: %s\n", text.c_str());
        return CHeadlessPrompt::Ask(text, caption, style);
    }
};

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The document stays in the run's own folder too.
    const std::filesystem::path sandbox = Bench::MakeProgramSandbox("bench_program");
    if (sandbox.empty())
        return 2;

    Bench::SysloomProgram program(argv[0], true);
    CConfigApp& app = program.App();
    if (!app.InitInstance())
        return 2;
    CMainFrame& frame = *app.GetMainFrame();
    frame.resize(1280, 860);
    TellingPrompt prompt;
    SetModelPrompt(&prompt);
    Util::PushCurrentStream quiet(Util::GetNullStream());
    Bench::Idle(frame);

    CAppDocument& document = *app.GetDocument();
    BuildFullSystemProducts("bench_program");
    PlaceAllSpeakers();
    const int links = LinkAllOutputs();
    Bench::Idle(frame);
    const std::filesystem::path file = sandbox / "Largest.ovl";
    const std::filesystem::path copy = sandbox / "Copy.ovl";
    if (!document.OnSaveDocument(Util::String(file.string()))) {
        std::fprintf(stderr, "bench_program: the document could not be saved\n");
        return 2;
    }
    const std::size_t products = SystemProducts().size();
    std::printf("document: %zu products, %d links, every loudspeaker place taken, %ju bytes; %d repetitions\n",
                products, links, static_cast<std::uintmax_t>(std::filesystem::file_size(file)), repetitions);

    const Bench::Spread open = Bench::Time(repetitions, [&] {
        document.OnOpenDocument(Util::String(file.string()));
        Bench::Idle(frame);
    });
    if (SystemProducts().size() != products) {
        std::fprintf(stderr, "bench_program: the document opened with %zu products of %zu\n", SystemProducts().size(),
                     products);
        return 2;
    }
    const Bench::Spread save = Bench::Time(repetitions, [&] { document.OnSaveDocument(Util::String(copy.string())); });

    // Each page after the one before it, the first time (its window made) and again.
    std::vector<double> firstSwitches, switches;
    const std::vector<CPropertyPageInfo*> pages = frame.GetPages();
    for (int round = 0; round <= repetitions; ++round)
        for (CPropertyPageInfo* page : frame.GetPages()) {
            const double ms = Bench::Milliseconds([&] {
                frame.ShowPage(page, true);
                Bench::Idle(frame);
            });
            (round == 0 ? firstSwitches : switches).push_back(ms);
        }
    const Bench::Spread first = Bench::Summarise(firstSwitches);
    const Bench::Spread again = Bench::Summarise(switches);
    const double slowestFirst = *std::max_element(firstSwitches.begin(), firstSwitches.end());
    const double slowest = *std::max_element(switches.begin(), switches.end());

    std::printf("open with its windows and pages %.1f / %.1f ms (bound %.0f)\n", open.fastest, open.median,
                kOpenBoundMs);
    std::printf("save %.1f / %.1f ms (bound %.0f)\n", save.fastest, save.median, kSaveBoundMs);
    std::printf("%zu pages, a switch the first time: median %.1f, slowest %.1f ms; again: median %.1f, slowest %.1f ms "
                "(bound %.0f)\n",
                pages.size(), first.median, slowestFirst, again.median, slowest, kSwitchBoundMs);
    std::printf("(fastest / median of %d)\n", repetitions);
    Bench::PrintMachine();
    const bool ok = open.median <= kOpenBoundMs && save.median <= kSaveBoundMs &&
                    std::max(slowestFirst, slowest) <= kSwitchBoundMs;

    SetModelPrompt(nullptr);
    app.ExitInstance();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return ok ? 0 : 1;
}

}  // namespace ProgramBenchmark
