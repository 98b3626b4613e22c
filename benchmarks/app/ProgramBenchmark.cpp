// What the whole program costs a user with the largest system the benchmarks
// build (a slotted controller with its cards, 30 products, every loudspeaker
// place taken, every link the products can make) and with that system 4 and
// 16 times over (its sources repeated): Sysloom started in this process as it
// starts itself, offscreen. At each size its document is opened three ways in
// turns: read and parsed raw (one read, the XML parser itself), opened by the document alone (the model without
// windows, as the conversion run opens it) and opened in the program with the
// main window's product windows and pages and the idle pass after it. The
// bounds: the document alone at most 2 times the parse, the program at most 3
// times the document alone, and at 1x at most 300 ms. At each size File > Save
// is chosen from its menu action while a timer ticks in the event loop (at 16x
// the window may stand still at most 50 ms), and so is the open File > Open
// makes once a file is chosen (the same bound), with whether its progress
// window is shown and how often its bar paints (at 16x: shown in every open,
// painted more than once). At each size a first open in the process (the
// definition caches emptied before each) is set against the raw parse (bound
// 2.5). At 1x the system is also saved (bound 100 ms) and every page shown after the one before it, the first time
// and again (bound 50 ms a switch, the idle pass included).
//
//   bench_program [repetitions] [sizes...]   (sizes: 1 4 16 unless given)
//   PROFILE_SIZE=n bench_program [repetitions]  opens the system n times over
//                                            in the program, printing each open's time
//   PROFILE_ALONE=n bench_program 1 size      opens the system of that size by the
//                                            document alone n times, for a profiler

#include "EventLoopStall.h"
#include "LargestSystemDocument.h"
#include "ProgramSandbox.h"
#include "ProgressWatch.h"
#include "RawParse.h"
#include "Timing.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/DefinitionRecording.h"
#include "model/items/ParsedDefinitions.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelShell.h"
#include "model/products/SystemState.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/app/Commands.h"

#include <QAction>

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
constexpr double kAloneToParseBound = 2.0;
constexpr double kProgramToAloneBound = 3.0;
constexpr double kSaveBoundMs = 100.0;
constexpr double kSwitchBoundMs = 50.0;
constexpr double kSaveStallBoundMs = 50.0;
constexpr int kSaveStallSize = 16;
// A first open in a process against the raw parse of its document.
constexpr double kFirstOpenToParseBound = 2.5;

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
    Bench::TellingPrompt prompt("bench_program");
    SetModelPrompt(&prompt);
    Util::PushCurrentStream quiet(Util::GetNullStream());
    Bench::Idle(frame);

    CAppDocument& document = *app.GetDocument();
    std::vector<int> sizes;
    for (int argument = 2; argument < argc; ++argument)
        sizes.push_back(std::max(1, std::atoi(argv[argument])));
    if (const char* profiled = std::getenv("PROFILE_SIZE"))
        sizes = {std::max(1, std::atoi(profiled))};
    if (sizes.empty())
        sizes = {1, 4, 16};
    bool ok = true;
    const std::filesystem::path copy = sandbox / "Copy.ovl";
    for (const int size : sizes) {
        const Bench::SavedSystem saved = Bench::SaveLargestSystem(app, sandbox, size, "bench_program");
        if (saved.file.empty())
            return 2;
        const std::filesystem::path& file = saved.file;
        const std::size_t products = saved.products;
        std::printf("%dx: %zu products, %d links, every loudspeaker place taken, %ju bytes\n", size, products,
                    saved.links, static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
        if (std::getenv("PROFILE_SIZE")) {
            std::fflush(stdout);
            for (int i = 0; i < repetitions; ++i)
                std::printf("open with its windows and pages %.1f ms\n", Bench::Milliseconds([&] {
                                document.OnOpenDocument(Util::String(file.string()));
                                Bench::Idle(frame);
                            }));
            app.ExitInstance();
            std::error_code ignored;
            std::filesystem::remove_all(sandbox, ignored);
            return 0;
        }
        // In turns, each open from an empty document, whose emptying is not timed.
        IModelShell& windows = GetModelShell();
        if (const char* alone = std::getenv("PROFILE_ALONE")) {
            SetModelShell(nullptr);
            for (int i = 0, n = std::max(1, std::atoi(alone)); i < n; ++i) {
                document.OnNewDocument();
                document.OnOpenDocument(Util::String(file.string()));
            }
            SetModelShell(&windows);
            app.ExitInstance();
            std::error_code ignored;
            std::filesystem::remove_all(sandbox, ignored);
            return 0;
        }
        std::vector<double> parses, alones, programs;
        for (int turn = 0; turn <= repetitions; ++turn) {
            const double parse = Bench::RawParseMilliseconds({file});
            document.OnNewDocument();
            Bench::Idle(frame);
            // The model alone: the headless shell answers for the windows.
            SetModelShell(nullptr);
            const double alone = Bench::Milliseconds([&] { document.OnOpenDocument(Util::String(file.string())); });
            document.OnNewDocument();
            SetModelShell(&windows);
            const double inProgram = Bench::Milliseconds([&] {
                document.OnOpenDocument(Util::String(file.string()));
                Bench::Idle(frame);
            });
            if (turn > 0) {  // the first turn warms up
                parses.push_back(parse);
                alones.push_back(alone);
                programs.push_back(inProgram);
            }
        }
        document.OnOpenDocument(Util::String(file.string()));
        Bench::Idle(frame);
        if (SystemProducts().size() != products) {
            std::fprintf(stderr, "bench_program: the document opened with %zu products of %zu\n",
                         SystemProducts().size(), products);
            return 2;
        }
        const Bench::Spread parse = Bench::Summarise(parses), alone = Bench::Summarise(alones),
                            program = Bench::Summarise(programs);
        const double aloneRatio = alone.median / parse.median;
        const double programRatio = program.median / alone.median;
        std::printf("%dx: raw read and parse %.1f / %.1f ms, the document alone %.1f / %.1f ms (%.2f, bound %.1f), in the program "
                    "with its windows and pages %.1f / %.1f ms (%.2f of the document alone, bound %.1f)\n",
                    size, parse.fastest, parse.median, alone.fastest, alone.median, aloneRatio, kAloneToParseBound,
                    program.fastest, program.median, programRatio, kProgramToAloneBound);
        ok &= aloneRatio <= kAloneToParseBound && programRatio <= kProgramToAloneBound;
        if (size == 1)
            ok &= program.median <= kOpenBoundMs;

        // The document opened from its file: File > Save writes it there.
        QAction& fileSave = *MFCUtil::CCommands::Instance().Action(AppCommand::FileSave);
        const auto savedBefore = std::filesystem::last_write_time(file);
        const Bench::Stalls stalls = Bench::MeasureStalls(repetitions, [&] { fileSave.trigger(); });
        if (std::filesystem::last_write_time(file) == savedBefore) {
            std::fprintf(stderr, "bench_program: File > Save did not write the document\n");
            return 2;
        }
        std::printf("%dx: File > Save %.1f / %.1f ms; the window stands still for %.1f / %.1f ms, slowest %.1f "
                    "(bound %.0f at %dx; with no save %.1f / %.1f ms)\n",
                    size, stalls.work.fastest, stalls.work.median, stalls.withWork.fastest, stalls.withWork.median,
                    stalls.slowest, kSaveStallBoundMs, kSaveStallSize, stalls.withoutWork.fastest,
                    stalls.withoutWork.median);
        if (size == kSaveStallSize)
            ok &= stalls.withWork.median <= kSaveStallBoundMs;

        // The open File > Open makes once its file is chosen (and nothing is
        // left unsaved): how long the window stands still while it runs.
        // The open's progress window, as the user sees it: shown, and its bar
        // painting as the open goes on.
        Bench::ProgressWatch progressWatch("openProgress");
        std::vector<Bench::ProgressSeen> progress;
        const Bench::Stalls opening = Bench::MeasureStalls(repetitions, [&] {
            progress.push_back(progressWatch.Watch([&] { document.OnOpenDocument(Util::String(file.string())); }));
        });
        std::printf("%dx: the open of File > Open %.1f / %.1f ms; the window stands still for %.1f / %.1f ms, slowest "
                    "%.1f (bound %.0f at %dx; with no open %.1f / %.1f ms)\n",
                    size, opening.work.fastest, opening.work.median, opening.withWork.fastest,
                    opening.withWork.median, opening.slowest, kSaveStallBoundMs, kSaveStallSize,
                    opening.withoutWork.fastest, opening.withoutWork.median);
        if (size == kSaveStallSize)
            ok &= opening.withWork.median <= kSaveStallBoundMs;
        const auto shown = std::count_if(progress.begin(), progress.end(), [](const auto& seen) { return seen.shown; });
        std::vector<double> paintings, stillBars;
        for (const Bench::ProgressSeen& seen : progress) {
            paintings.push_back(seen.paintings);
            stillBars.push_back(seen.longestStillMs);
        }
        const Bench::Spread painted = Bench::Summarise(paintings), stillBar = Bench::Summarise(stillBars);
        std::printf("%dx: the open's progress window shown in %td of %zu opens, its bar painted %.0f times (median), "
                    "standing still for at most %.1f / %.1f ms%s\n",
                    size, shown, progress.size(), painted.median, stillBar.fastest, stillBar.median,
                    size == kSaveStallSize ? " (goal at 16x: shown in every open, painted more than once)" : "");
        if (size == kSaveStallSize)
            ok &= shown == static_cast<std::ptrdiff_t>(progress.size()) && painted.fastest > 1;

        // A first open in a process: the definition files are read and parsed
        // too, the model alone, against the raw parse of the document.
        {
            std::vector<double> firsts, raws;
            document.OnNewDocument();
            SetModelShell(nullptr);
            for (int turn = 0; turn <= repetitions; ++turn) {
                const double raw = Bench::RawParseMilliseconds({file});
                document.OnNewDocument();
                ParsedDefinitions::Forget();
                DefinitionRecordings::Forget();
                const double first =
                    Bench::Milliseconds([&] { document.OnOpenDocument(Util::String(file.string())); });
                if (turn > 0) {
                    raws.push_back(raw);
                    firsts.push_back(first);
                }
            }
            // The shell changes with no document open, as the turns above do.
            document.OnNewDocument();
            SetModelShell(&windows);
            document.OnOpenDocument(Util::String(file.string()));
            Bench::Idle(frame);
            const Bench::Spread raw = Bench::Summarise(raws), first = Bench::Summarise(firsts);
            const double firstRatio = first.median / raw.median;
            std::printf("%dx: a first open in the process (the document alone) %.1f / %.1f ms, raw read and parse "
                        "%.1f / %.1f ms: %.2f (goal %.1f)\n",
                        size, first.fastest, first.median, raw.fastest, raw.median, firstRatio, kFirstOpenToParseBound);
            ok &= firstRatio <= kFirstOpenToParseBound;
        }
    }
    if (sizes.front() != 1) {
        Bench::PrintMachine();
        app.ExitInstance();
        std::error_code ignored;
        std::filesystem::remove_all(sandbox, ignored);
        return ok ? 0 : 1;
    }
    // The smallest system again for the save and the page switches.
    document.OnOpenDocument(Util::String((sandbox / "Largest-1x.ovl").string()));
    Bench::Idle(frame);
    const Bench::Spread save = Bench::Time(repetitions, [&] { document.OnSaveDocument(Util::String(copy.string())); });

    // Each page after the one before it, the first time (a product's page made
    // then, in its stand-in's place) and again.
    std::vector<double> firstSwitches, switches;
    const std::size_t pages = frame.GetListedPages().size();
    for (int round = 0; round <= repetitions; ++round)
        for (std::size_t index = 0; index < pages; ++index) {
            const double ms = Bench::Milliseconds([&] {
                frame.ShowPage(frame.GetListedPages()[index], true);
                Bench::Idle(frame);
            });
            (round == 0 ? firstSwitches : switches).push_back(ms);
        }
    const Bench::Spread first = Bench::Summarise(firstSwitches);
    const Bench::Spread again = Bench::Summarise(switches);
    const double slowestFirst = *std::max_element(firstSwitches.begin(), firstSwitches.end());
    const double slowest = *std::max_element(switches.begin(), switches.end());

    std::printf("save %.1f / %.1f ms (bound %.0f)\n", save.fastest, save.median, kSaveBoundMs);
    std::printf("%zu pages, a switch the first time: median %.1f, slowest %.1f ms; again: median %.1f, slowest %.1f ms "
                "(bound %.0f)\n",
                pages, first.median, slowestFirst, again.median, slowest, kSwitchBoundMs);
    std::printf("(fastest / median of %d)\n", repetitions);
    Bench::PrintMachine();
    ok &= save.median <= kSaveBoundMs && std::max(slowestFirst, slowest) <= kSwitchBoundMs;

    SetModelPrompt(nullptr);
    app.ExitInstance();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return ok ? 0 : 1;
}

}  // namespace ProgramBenchmark
