// What the whole program costs a user with the largest system the benchmarks
// build (a slotted controller with its cards, 30 products, every loudspeaker
// place taken, every link the products can make) and with that system 4 and
// 16 times over (its sources repeated): Sysloom started in this process as it
// starts itself, offscreen. At each size its document is opened three ways in
// turns: read and parsed raw (one read, the XML parser itself), opened by the
// document alone (the model without windows, as the conversion run opens it)
// and opened in the program with the main window's product windows and pages
// and the idle pass after it. The bounds, in the main thread's processor
// time: the document alone at most 2 times the parse, the program at most 3
// times the document alone, and at 1x at most 300 ms. At each size File > Save is chosen from its menu action while
// a timer ticks in the event loop (at 16x the window may stand still at most
// 50 ms), and so is the open File > Open makes once a file is chosen (the
// same bound), with whether its progress window is shown and how often its
// bar paints (at 16x: shown in every open, painted more than once). At each
// size letters are typed into an edit of a page at a typing pace while its
// caret blinks (from 64x up a key may wait at most 50 ms), and the main
// thread's share of the time while the caret only blinks is at most 5%. At
// each size a first open in the process (the definition caches emptied
// before each) is set against the raw parse (bound 2.5, in processor time). With 16x and 64x
// both measured, the program's open and close of the two (the document's
// windows taken away) are timed in turns, in the main thread's processor
// time (goal: each grows at most 1.5 times the growth in products). Then the
// system 134 times over (some 4,000 products) is opened, and with nothing
// changing on the Products page an idle pass may take at most 5 ms of the
// main thread's processor time, a 5 ms tick wait at most 50 ms and the main
// thread be busy at most 5% of the time; a step of a resize of the main
// window is printed, and keys are typed into a page's edit as above. At 1x
// the system is also saved (bound 100 ms, synced) and every page shown after
// the one before it, the first time and again (bound 50 ms of processor time
// a switch, the idle pass included). Each time is printed fastest / median / slowest, with the main
// thread's processor time beside the wall time where the goal is the
// program's own work; every goal is judged on the fastest of at least 5
// rounds (Bench::Judge).
//
//   bench_program [repetitions] [sizes...]   (sizes: 1 4 16 64 unless given)
//   PROFILE_SIZE=n bench_program [repetitions]  opens the system n times over
//                                            in the program, printing each open's time
//   PROFILE_ALONE=n bench_program 1 size      opens the system of that size by the
//                                            document alone n times, for a profiler
//   PROFILE_IDLE=n bench_program              runs n idle passes with some 4,000
//                                            products open, for a profiler

#include "EventLoopStall.h"
#include "LargestSystemDocument.h"
#include "ProgressWatch.h"
#include "RawParse.h"
#include "Timing.h"
#include "TypingStall.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/DefinitionRecording.h"
#include "model/items/ParsedDefinitions.h"
#include "model/products/ModelShell.h"
#include "model/products/SystemState.h"
#include "model/items/StringItem.h"
#include "model/system/Speaker.h"
#include "ui/pageinfo/MainWindowParts.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/app/Commands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSize>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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
// The program's open and close from 16x to 64x, against the growth in products.
constexpr double kGrowthToProductsBound = 1.5;

// Keystrokes typed into an edit of a page with the system open: the longest
// a key may wait (from 64x, some 2,000 products, up), and the share of the
// main thread's processor time a window takes while only its caret blinks.
constexpr double kTypingStallBoundMs = 50.0;
constexpr int kTypingSize = 64;
constexpr double kWaitingCpuShareBound = 0.05;

// The system the idle pass is timed with: some 4,000 products, nothing
// changing. A pass with nothing changed does no work that grows with the
// products: at most this much of the main thread's processor time.
constexpr int kIdleSize = 134;
constexpr double kIdlePassBoundMs = 5.0;
// How long the window is left alone but for its tick, a round.
constexpr int kTickingMs = 1000;

std::vector<double> WallOf(const std::vector<Bench::WallAndCpu>& runs)
{
    std::vector<double> walls;
    for (const Bench::WallAndCpu& run : runs)
        walls.push_back(run.wall);
    return walls;
}

std::vector<double> CpuOf(const std::vector<Bench::WallAndCpu>& runs)
{
    std::vector<double> cpus;
    for (const Bench::WallAndCpu& run : runs)
        cpus.push_back(run.cpu);
    return cpus;
}

// Prints the work's time and how long the window stood still, the stall
// judged at its size only.
void PrintStalls(int size, const char* what, const char* without, const Bench::Stalls& stalls)
{
    const bool judged = size == kSaveStallSize;
    const std::string goal = std::string("the window still while ") + what + " runs, at " + std::to_string(size) + "x";
    std::printf("%dx: %s %s ms (processor %s ms); the window stands still for %s ms (bound %.0f at %dx%s%s; with no "
                "%s %s ms)\n",
                size, what, Bench::MinMedianMax(stalls.work).c_str(), Bench::MinMedianMax(stalls.workCpu).c_str(),
                Bench::MinMedianMax(stalls.withWork).c_str(), kSaveStallBoundMs, kSaveStallSize, judged ? ": " : "",
                judged ? Bench::Judge(goal, stalls.withWorkRuns, kSaveStallBoundMs).text.c_str() : "", without,
                Bench::MinMedianMax(stalls.withoutWork).c_str());
}

// An edit a user types into on one of the main window's pages (the property
// pages shown), the page shown: the first plain edit (no spin box's or
// choice's) of the pages in their order, else the editor a property list
// opens on the first text value it lists; null when there is none.
QLineEdit* ShowPageWithAnEdit(CMainFrame& frame)
{
    frame.activateWindow();
    QAction& propertyPages = *MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages);
    if (!propertyPages.isChecked())
        propertyPages.trigger();
    Bench::Idle(frame);
    // A page shown the first time takes its stand-in's place in the list.
    for (std::size_t index = 0; index < frame.GetListedPages().size(); ++index) {
        frame.ShowPage(frame.GetListedPages()[index], true);
        Bench::Idle(frame);
        CPropertyPageInfo* page = frame.GetCurrentPage();
        QWidget* window = page ? page->GetWnd() : nullptr;
        if (!window)
            continue;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
                !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
                return edit;
        for (CPropertyList* list : window->findChildren<CPropertyList*>()) {
            if (!list->isVisible())
                continue;
            for (int row = 0; row < list->GetRowCount(); ++row) {
                if (!dynamic_cast<CStringItem*>(list->GetCellItem(row, 1)) || !list->CanEditCell(row, 1))
                    continue;
                list->SelectRow(row);
                list->setFocus();
                list->EditCell(row, 1);
                Bench::Idle(frame);
                for (QLineEdit* editor : list->findChildren<QLineEdit*>())
                    if (editor->isVisible())
                        return editor;
            }
        }
    }
    return nullptr;
}

// Letters typed into an edit of a page while the system is open; the wait
// judged from its size up.
void MeasureTypingInAPage(CMainFrame& frame, int size, int repetitions)
{
    QLineEdit* edit = ShowPageWithAnEdit(frame);
    if (!edit) {
        std::printf("%dx: no page shows an edit to type into\n", size);
        if (size >= kTypingSize)
            Bench::Require("an edit to type into at " + std::to_string(size) + "x", false);
        return;
    }
    const Bench::Typing typing = Bench::MeasureTyping(repetitions, *edit);
    const std::string where = edit->accessibleName().toStdString();
    // A list's editor goes as the typing is taken back.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);
    Bench::Idle(frame);
    const bool judged = size >= kTypingSize;
    const std::string at = " at " + std::to_string(size) + "x";
    std::printf("%dx: %d keys typed into the edit \"%s\" of the page \"%s\": a key waits at most %s ms (bound %.0f from "
                "%dx%s%s); the main thread busy %s of the time while typing, %s while the caret only blinks: %s "
                "(bound %.2f)\n",
                size, typing.keys, where.c_str(),
                frame.GetCurrentPage() ? frame.GetCurrentPage()->GetTitle().c_str() : "",
                Bench::MinMedianMax(Bench::Summarise(typing.longestGaps)).c_str(), kTypingStallBoundMs, kTypingSize,
                judged ? ": " : "",
                judged ? Bench::Judge("a key's wait" + at, typing.longestGaps, kTypingStallBoundMs).text.c_str() : "",
                Bench::MinMedianMax(typing.typingCpuShare, 3).c_str(),
                Bench::MinMedianMax(Bench::Summarise(typing.waitingCpuShares), 3).c_str(),
                Bench::Judge("the main thread's share while the caret blinks" + at, typing.waitingCpuShares,
                             kWaitingCpuShareBound)
                    .text.c_str(),
                kWaitingCpuShareBound);
}

// The program's open and close of the two systems, in turns, in the main
// thread's processor time: each grows at most so many times the products.
void MeasureGrowth(CAppDocument& document, CMainFrame& frame, const Bench::SavedSystem& from,
                   const Bench::SavedSystem& to, int repetitions)
{
    const auto open = [&](const Bench::SavedSystem& system) {
        return Bench::CpuMilliseconds([&] {
            document.OnOpenDocument(Util::String(system.file.string()));
            Bench::Idle(frame);
        });
    };
    const auto close = [&] {
        return Bench::CpuMilliseconds([&] {
            document.OnNewDocument();
            Bench::Idle(frame);
        });
    };
    const std::vector<std::vector<double>> rounds =
        Bench::RunsInTurns(repetitions, {[&] { return open(from); }, close, [&] { return open(to); }, close});
    const double products = static_cast<double>(to.products) / static_cast<double>(from.products);
    const double bound = kGrowthToProductsBound * products;
    std::printf("%zu to %zu products (%.2f times): the program's open %s ms to %s ms processor time, %s; its close %s ms "
                "to %s ms, %s (goal: at most %.1f times the growth in products, %.2f)\n",
                from.products, to.products, products, Bench::MinMedianMax(Bench::Summarise(rounds[0])).c_str(),
                Bench::MinMedianMax(Bench::Summarise(rounds[2])).c_str(),
                Bench::Judge("the program's open, its growth against the products'", rounds[2], rounds[0], bound)
                    .text.c_str(),
                Bench::MinMedianMax(Bench::Summarise(rounds[1])).c_str(),
                Bench::MinMedianMax(Bench::Summarise(rounds[3])).c_str(),
                Bench::Judge("the program's close, its growth against the products'", rounds[3], rounds[1], bound)
                    .text.c_str(),
                kGrowthToProductsBound, bound);
}

// Some 4,000 products open in the program and nothing happening: an idle
// pass on the Products page, the window left alone but for a tick that wakes
// it (each tick an event, as a blinking caret's), a step of a resize of the
// main window, and keys typed into a page's edit.
void MeasureIdle(CAppDocument& document, CMainFrame& frame, const Bench::SavedSystem& system, int repetitions)
{
    document.OnOpenDocument(Util::String(system.file.string()));
    Bench::Idle(frame);
    // The loudspeakers the controller cannot wire taken away: the pass then
    // asks the page for its status, as it does for a system wired whole.
    // One at a time: a loudspeaker may take its partner with it.
    const auto unwired = []() -> CProduct* {
        for (const auto& place : SpeakerTable())
            for (CProduct* speaker : place)
                if (const auto* wired = dynamic_cast<const CSpeaker*>(speaker);
                    wired && !(wired->CanBeWired(false, nullptr) && wired->CanBeWired(true, nullptr)))
                    return speaker;
        return nullptr;
    };
    while (CProduct* speaker = unwired()) {
        CProduct::Destroy(speaker);
        Bench::Idle(frame);
    }
    frame.ShowPage(&frame.GetProductsPart().GetPage(), true);
    Bench::Idle(frame);
    if (const char* passes = std::getenv("PROFILE_IDLE")) {
        const int count = std::max(1, std::atoi(passes));
        std::printf("%zu products open: %d idle passes %.1f ms\n", SystemProducts().size(), count,
                    Bench::Milliseconds([&] {
                        for (int i = 0; i < count; ++i)
                            frame.OnIdleUpdate();
                    }));
        return;
    }
    const int size = kIdleSize;
    const std::string at = " at " + std::to_string(system.products) + " products";
    std::vector<double> passes, gaps, shares;
    for (int round = 0; round < repetitions; ++round) {
        passes.push_back(Bench::CpuMilliseconds([&] { frame.OnIdleUpdate(); }));
        const Bench::Ticking ticking = Bench::MeasureTicking(kTickingMs);
        gaps.push_back(ticking.longestGapMs);
        shares.push_back(ticking.cpuShare);
    }
    std::printf("%dx: %zu products on the Products page, nothing changed: an idle pass %s ms processor time: %s (bound "
                "%.1f); a tick of 5 ms waits at most %s ms: %s (bound %.0f); the main thread busy %s of the time: %s "
                "(bound %.2f)\n",
                size, system.products, Bench::MinMedianMax(Bench::Summarise(passes), 2).c_str(),
                Bench::Judge("an idle pass with nothing changed" + at, passes, kIdlePassBoundMs).text.c_str(),
                kIdlePassBoundMs, Bench::MinMedianMax(Bench::Summarise(gaps)).c_str(),
                Bench::Judge("a tick's wait with nothing changed" + at, gaps, kTypingStallBoundMs).text.c_str(),
                kTypingStallBoundMs, Bench::MinMedianMax(Bench::Summarise(shares), 3).c_str(),
                Bench::Judge("the main thread's share with nothing changed" + at, shares, kWaitingCpuShareBound)
                    .text.c_str(),
                kWaitingCpuShareBound);
    // A resize moves every product window: the step itself grows with them,
    // what follows it (the title's comparison) no more than once in a while.
    const QSize before = frame.size();
    int step = 0;
    const Bench::Stalls resize = Bench::MeasureStalls(repetitions, [&] {
        frame.resize(before + QSize(++step % 2 ? 16 : 0, 0));
        QApplication::processEvents();
    });
    frame.resize(before);
    Bench::Idle(frame);
    std::printf("%dx: a step of the main window's resize %s ms (processor %s ms); the window stands still for %s ms "
                "(with no resize %s ms; printed, no goal)\n",
                size, Bench::MinMedianMax(resize.work).c_str(), Bench::MinMedianMax(resize.workCpu).c_str(),
                Bench::MinMedianMax(resize.withWork).c_str(), Bench::MinMedianMax(resize.withoutWork).c_str());
    std::fflush(stdout);
    MeasureTypingInAPage(frame, size, repetitions);
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 9);
    Bench::ProgramForLargestSystem program(argv[0], "bench_program");
    if (!program.Started())
        return 2;
    const std::filesystem::path& sandbox = program.Sandbox();
    CConfigApp& app = program.App();
    CMainFrame& frame = program.Frame();

    CAppDocument& document = *app.GetDocument();
    std::vector<int> sizes;
    for (int argument = 2; argument < argc; ++argument)
        sizes.push_back(std::max(1, std::atoi(argv[argument])));
    if (const char* profiled = std::getenv("PROFILE_SIZE"))
        sizes = {std::max(1, std::atoi(profiled))};
    if (sizes.empty())
        sizes = {1, 4, 16, 64};
    if (std::getenv("PROFILE_IDLE"))
        sizes.clear();
    std::map<int, Bench::SavedSystem> systems;
    const std::filesystem::path copy = sandbox / "Copy.ovl";
    for (const int size : sizes) {
        const Bench::SavedSystem saved = Bench::SaveLargestSystem(app, sandbox, size, "bench_program");
        if (saved.file.empty())
            return 2;
        systems[size] = saved;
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
            return 0;
        }
        std::vector<Bench::WallAndCpu> parses;
        std::vector<Bench::WallAndCpu> alones, programs, closes;
        for (int turn = 0; turn <= repetitions; ++turn) {
            const Bench::WallAndCpu parse = Bench::RawParseTimes({file});
            // The close of the turn before's open in the program: its windows
            // and pages taken away.
            const Bench::WallAndCpu close = Bench::MeasureWallAndCpu([&] {
                document.OnNewDocument();
                Bench::Idle(frame);
            });
            // The model alone: the headless shell answers for the windows.
            SetModelShell(nullptr);
            const Bench::WallAndCpu alone =
                Bench::MeasureWallAndCpu([&] { document.OnOpenDocument(Util::String(file.string())); });
            document.OnNewDocument();
            SetModelShell(&windows);
            const Bench::WallAndCpu inProgram = Bench::MeasureWallAndCpu([&] {
                document.OnOpenDocument(Util::String(file.string()));
                Bench::Idle(frame);
            });
            if (turn > 0) {  // the first turn warms up
                parses.push_back(parse);
                alones.push_back(alone);
                programs.push_back(inProgram);
                closes.push_back(close);
            }
        }
        document.OnOpenDocument(Util::String(file.string()));
        Bench::Idle(frame);
        if (SystemProducts().size() != products) {
            std::fprintf(stderr, "bench_program: the document opened with %zu products of %zu\n",
                         SystemProducts().size(), products);
            return 2;
        }
        const Bench::Spread parse = Bench::Summarise(WallOf(parses)), alone = Bench::Summarise(WallOf(alones)),
                            program = Bench::Summarise(WallOf(programs)), close = Bench::Summarise(WallOf(closes));
        const Bench::Spread aloneCpu = Bench::Summarise(CpuOf(alones)), programCpu = Bench::Summarise(CpuOf(programs)),
                            closeCpu = Bench::Summarise(CpuOf(closes));
        // Each turn's ratios: the work timed in turns meets the same load.
        const std::vector<double> aloneRatios = Bench::Ratios(WallOf(alones), WallOf(parses));
        const std::vector<double> programRatios = Bench::Ratios(WallOf(programs), WallOf(alones));
        const Bench::Spread aloneRatio = Bench::Summarise(aloneRatios), programRatio = Bench::Summarise(programRatios);
        const Bench::Spread programCpuRatio = Bench::Summarise(Bench::Ratios(CpuOf(programs), CpuOf(alones)));
        const std::string at = " at " + std::to_string(size) + "x";
        std::printf("%dx: raw read and parse %s ms; the document alone %s ms (processor %s ms), against the parse %s: "
                    "%s (bound %.1f)\n",
                    size, Bench::MinMedianMax(parse).c_str(), Bench::MinMedianMax(alone).c_str(),
                    Bench::MinMedianMax(aloneCpu).c_str(), Bench::MinMedianMax(aloneRatio, 2).c_str(),
                    Bench::Judge("the document alone against the parse, in processor time" + at, CpuOf(alones),
                                 CpuOf(parses),
                                 kAloneToParseBound)
                        .text.c_str(),
                    kAloneToParseBound);
        std::printf("%dx: in the program with its windows and pages %s ms (processor %s ms), against the document "
                    "alone %s (processor %s): %s (bound %.1f); its close %s ms (processor %s ms)\n",
                    size, Bench::MinMedianMax(program).c_str(), Bench::MinMedianMax(programCpu).c_str(),
                    Bench::MinMedianMax(programRatio, 2).c_str(), Bench::MinMedianMax(programCpuRatio, 2).c_str(),
                    Bench::Judge("the program against the document alone, in processor time" + at, CpuOf(programs),
                                 CpuOf(alones),
                                 kProgramToAloneBound)
                        .text.c_str(),
                    kProgramToAloneBound,
                    Bench::MinMedianMax(close).c_str(), Bench::MinMedianMax(closeCpu).c_str());
        std::fflush(stdout);
        if (size == 1)
            std::printf("1x: the open in the program: %s (bound %.0f ms)\n",
                        Bench::Judge("the open in the program at 1x, in processor time", CpuOf(programs),
                                     kOpenBoundMs)
                            .text.c_str(),
                        kOpenBoundMs);

        // The document opened from its file: File > Save writes it there.
        QAction& fileSave = *MFCUtil::CCommands::Instance().Action(AppCommand::FileSave);
        const auto savedBefore = std::filesystem::last_write_time(file);
        const Bench::Stalls stalls = Bench::MeasureStalls(repetitions, [&] { fileSave.trigger(); });
        if (std::filesystem::last_write_time(file) == savedBefore) {
            std::fprintf(stderr, "bench_program: File > Save did not write the document\n");
            return 2;
        }
        PrintStalls(size, "File > Save", "save", stalls);

        // The open File > Open makes once its file is chosen (and nothing is
        // left unsaved): how long the window stands still while it runs.
        // The open's progress window, as the user sees it: shown, and its bar
        // painting as the open goes on.
        Bench::ProgressWatch progressWatch("openProgress");
        std::vector<Bench::ProgressSeen> progress;
        const Bench::Stalls opening = Bench::MeasureStalls(repetitions, [&] {
            progress.push_back(progressWatch.Watch([&] { document.OnOpenDocument(Util::String(file.string())); }));
        });
        PrintStalls(size, "the open of File > Open", "open", opening);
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
            Bench::Require("the open's progress window shown in every open and painted more than once at 16x",
                           shown == static_cast<std::ptrdiff_t>(progress.size()) && painted.fastest > 1);

        // Keys typed into a page's edit, with the system just opened.
        MeasureTypingInAPage(frame, size, repetitions);
        std::fflush(stdout);

        // A first open in a process: the definition files are read and parsed
        // too, the model alone, against the raw parse of the document.
        {
            std::vector<Bench::WallAndCpu> raws;
            std::vector<Bench::WallAndCpu> firsts;
            document.OnNewDocument();
            SetModelShell(nullptr);
            for (int turn = 0; turn <= repetitions; ++turn) {
                const Bench::WallAndCpu raw = Bench::RawParseTimes({file});
                document.OnNewDocument();
                ParsedDefinitions::Forget();
                DefinitionRecordings::Forget();
                const Bench::WallAndCpu first =
                    Bench::MeasureWallAndCpu([&] { document.OnOpenDocument(Util::String(file.string())); });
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
            const Bench::Spread raw = Bench::Summarise(WallOf(raws)), first = Bench::Summarise(WallOf(firsts)),
                                firstCpu = Bench::Summarise(CpuOf(firsts));
            const std::vector<double> firstRatios = Bench::Ratios(WallOf(firsts), WallOf(raws));
            std::printf("%dx: a first open in the process (the document alone) %s ms (processor %s ms), raw read and "
                        "parse %s ms: %s, %s (goal %.1f)\n",
                        size, Bench::MinMedianMax(first).c_str(), Bench::MinMedianMax(firstCpu).c_str(),
                        Bench::MinMedianMax(raw).c_str(), Bench::MinMedianMax(Bench::Summarise(firstRatios), 2).c_str(),
                        Bench::Judge("a first open against the raw parse, in processor time" + at, CpuOf(firsts),
                                     CpuOf(raws),
                                     kFirstOpenToParseBound)
                            .text.c_str(),
                        kFirstOpenToParseBound);
        }
    }
    if (systems.count(16) && systems.count(64))
        MeasureGrowth(document, frame, systems[16], systems[64], repetitions);
    if (!std::getenv("PROFILE_SIZE")) {
        const Bench::SavedSystem idle = Bench::SaveLargestSystem(app, sandbox, kIdleSize, "bench_program");
        if (idle.file.empty())
            return 2;
        MeasureIdle(document, frame, idle, repetitions);
        if (std::getenv("PROFILE_IDLE"))
            return 0;
    }
    if (!systems.count(1)) {
        Bench::PrintMachine();
        return 0;
    }
    // The smallest system again for the save and the page switches.
    const Util::String smallest((sandbox / "Largest-1x.ovl").string());
    document.OnOpenDocument(smallest);
    Bench::Idle(frame);
    std::vector<double> saves;
    for (int i = 0; i < repetitions; ++i)
        saves.push_back(Bench::Milliseconds([&] { document.OnSaveDocument(Util::String(copy.string())); }));

    // Each page after the one before it, the first time (a product's page made
    // then, in its stand-in's place) and again, a round each from the
    // document opened anew.
    const std::size_t pages = frame.GetListedPages().size();
    std::vector<std::vector<double>> firstSwitches(pages), switches(pages);
    for (int round = 0; round < repetitions; ++round) {
        document.OnOpenDocument(smallest);
        Bench::Idle(frame);
        for (std::vector<std::vector<double>>* times : {&firstSwitches, &switches})
            for (std::size_t index = 0; index < pages && index < frame.GetListedPages().size(); ++index)
                (*times)[index].push_back(Bench::CpuMilliseconds([&] {
                    frame.ShowPage(frame.GetListedPages()[index], true);
                    Bench::Idle(frame);
                }));
    }
    const auto every = [](const std::vector<std::vector<double>>& each) {
        std::vector<double> all;
        for (const std::vector<double>& page : each)
            all.insert(all.end(), page.begin(), page.end());
        return Bench::MinMedianMax(Bench::Summarise(all));
    };
    std::printf("save %s ms: %s (bound %.0f)\n", Bench::MinMedianMax(Bench::Summarise(saves)).c_str(),
                Bench::Judge("the save at 1x", saves, kSaveBoundMs).text.c_str(), kSaveBoundMs);
    std::printf("%zu pages, a switch the first time %s ms processor time, again %s ms; the slowest page's fastest "
                "switch the first "
                "time: %s, again: %s (bound %.0f)\n",
                pages, every(firstSwitches).c_str(), every(switches).c_str(),
                Bench::JudgeEach("each page's switch the first time", firstSwitches, kSwitchBoundMs).text.c_str(),
                Bench::JudgeEach("each page's switch again", switches, kSwitchBoundMs).text.c_str(), kSwitchBoundMs);
    std::printf("(fastest / median / slowest of %d)\n", repetitions);
    Bench::PrintMachine();
    return 0;
}

}  // namespace ProgramBenchmark
