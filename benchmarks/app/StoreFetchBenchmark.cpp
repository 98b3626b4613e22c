// A controller's settings stored from a document and fetched back through the
// whole program: Sysloom started in this process, offscreen, with a Tavin
// and its cards in a saved document opened again; the Store and then the
// Fetch toolbar buttons clicked, each dialog run with its own Start button and
// every other question given its default answer; the controller a simulated
// product on a pseudo-terminal named as the program's serial port, paced in
// real time at 38,400 baud. Each command, from the click to its dialog's
// close, is timed against the bound of what its transfers put on the line
// (the blocks of every read and write the product's boot loader received,
// counted as the link's own benchmark counts them, with their pauses). Each
// must reach 90% of its bound in its fastest round (a store and a fetch each
// round). Also printed: the reads and writes alone,
// timed from the program's serial log, against the same bound, and the
// command's status lines as they came, which show where the rest goes (the
// product's resets into and out of maintenance mode, its erase, the wait for
// it to settle before a fetch reads its card list).
//
//   bench_store_fetch [rounds]

#include "ControllerOnLine.h"
#include "LinkBound.h"
#include "ProgramSandbox.h"
#include "Timing.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "catalogues/Roles.h"
#include "foundation/SerialLog.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "model/system/SpeakerWiring.h"
#include "platform/SerialPortNames.h"
#include "ui/operations/OrletDialog.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace StoreFetchBenchmark {

namespace {

constexpr int kRate = 38400;
constexpr double kTarget = 0.9;
constexpr int kReadCommand = 8;
constexpr int kWriteCommand = 9;

// What one command did on the line: its transfers and their bound.
struct Transfers {
    int reads = 0, writes = 0;
    long readBytes = 0, writtenBytes = 0;
    double bound = 0.0;
};

Transfers CountTransfers(const std::vector<TestSupport::BootLoader::Command>& commands, std::size_t from)
{
    Transfers counted;
    for (std::size_t index = from; index < commands.size(); ++index) {
        const TestSupport::BootLoader::Command& command = commands[index];
        if ((command.number != kReadCommand && command.number != kWriteCommand) || command.arguments.size() < 10)
            continue;
        const auto& a = command.arguments;
        const int bytes = static_cast<int>(a[6] | a[7] << 8 | a[8] << 16 | std::uint32_t{a[9]} << 24);
        if (command.number == kReadCommand) {
            ++counted.reads;
            counted.readBytes += bytes;
            counted.bound += Bench::ReadBound(bytes, kRate);
        } else {
            ++counted.writes;
            counted.writtenBytes += bytes;
            counted.bound += Bench::StoreBound(bytes, kRate);
        }
    }
    return counted;
}

// The operation dialog as a user runs it: Start, its end awaited, closed.
// Each status line is kept with the time it was first seen after the click.
struct Run {
    int completedRuns = -1;
    std::vector<std::pair<qint64, std::string>> status;
    // The longest time nothing in the dialog moved (its bar, its status
    // lines), when it began and the last status line then.
    qint64 longestStill = 0;
    qint64 stillFrom = 0;
    std::string stillAfter;
};

// A wait longer than this shows a moving progress.
constexpr qint64 kStillBoundMs = 2000;

void RunOperation(QWidget& dialog, Run& run)
{
    auto& operation = dynamic_cast<COrletDialog&>(dialog);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::CAsyncOpDialog::IDC_START)),
                      Qt::LeftButton);
    const auto takeStatus = [&] {
        if (const MFCUtil::CScrollableStatic* pane = operation.GetStatusPane())
            for (int index = static_cast<int>(run.status.size()); index < pane->GetStatusList().GetLineCount(); ++index)
                run.status.emplace_back(clock.elapsed(), pane->GetStatusList().GetLine(index).text.c_str());
    };
    // What the user sees move: the bar's position and the status lines' text.
    std::string shown;
    qint64 movedAt = 0;
    std::string lineWhenMoved;
    const auto watchStill = [&] {
        const MFCUtil::CScrollableStatic* pane = operation.GetStatusPane();
        if (!pane)
            return;
        const auto& list = pane->GetStatusList();
        const int lines = list.GetLineCount();
        std::string now = std::to_string(pane->GetProgress()) + "/" + std::to_string(lines);
        if (lines > 0)
            now += list.GetLine(lines - 1).text.c_str();
        const qint64 at = clock.elapsed();
        if (now == shown)
            return;
        if (at - movedAt > run.longestStill) {
            run.longestStill = at - movedAt;
            run.stillFrom = movedAt;
            run.stillAfter = lineWhenMoved;
        }
        shown = std::move(now);
        movedAt = at;
        lineWhenMoved = lines > 0 ? list.GetLine(lines - 1).text.c_str() : "";
    };
    if (!QTest::qWaitFor([&] {
            takeStatus();
            watchStill();
            return !operation.IsRunning() && !operation.HasWorker();
        }, 600000))
        std::fprintf(stderr, "bench_store_fetch: the operation did not end\n");
    takeStatus();
    run.completedRuns = operation.GetCompletedRuns();
    if (dialog.isVisible())
        QTest::keyClick(&dialog, Qt::Key_Escape);
}

void PrintStatus(const Run& run, FILE* out)
{
    for (const auto& [ms, line] : run.status)
        std::fprintf(out, "  %7.2f s  %.100s\n", static_cast<double>(ms) / 1000.0, line.c_str());
}

void ClickTool(CMainFrame& frame, int command)
{
    QWidget* button = frame.GetToolBar()->widgetForAction(MFCUtil::CCommands::Instance().Action(command));
    if (!button || !button->isEnabled()) {
        std::fprintf(stderr, "bench_store_fetch: the toolbar button %d is not there to click\n", command);
        std::exit(2);
    }
    QTest::mouseClick(button, Qt::LeftButton);
    Bench::Idle(frame);
}

// The time the link spent on its reads and writes, from the program's serial
// log (its text past `from`): each read or write command to the next command
// it issued, within one logging session. What is left out is the rest of the
// command's time: the product's resets into and out of maintenance mode, its
// erases, and the waits before and after.
double TransferSecondsFromLog(const std::filesystem::path& log, std::uintmax_t from)
{
    std::ifstream in(log);
    in.seekg(static_cast<std::streamoff>(from));
    double seconds = 0.0;
    double transferStart = -1.0;  // none running
    for (std::string line; std::getline(in, line);) {
        if (line.find("*** Logging started") != std::string::npos) {
            transferStart = -1.0;
            continue;
        }
        const std::size_t issuing = line.find(" Issuing command ");
        if (issuing == std::string::npos)
            continue;
        const double at = std::strtod(line.c_str(), nullptr);
        if (transferStart >= 0.0)
            seconds += at - transferStart;
        const int command = std::atoi(line.c_str() + issuing + 17);
        transferStart = command == kReadCommand || command == kWriteCommand ? at : -1.0;
    }
    return seconds;
}

// One command's rounds: each round's time against the bound of what its
// transfers put on the line, judged on the fastest; and its longest still
// wait.
struct Command {
    std::vector<double> shares;      // seconds over the bound
    std::vector<double> linkShares;  // the reads and writes alone over the bound
    std::vector<double> stillMs;
    Run slowestStill;
};

void Note(const char* what, Command& command, double seconds, double linkSeconds, const Transfers& transfers,
          const Run& run)
{
    command.shares.push_back(seconds / transfers.bound);
    if (linkSeconds > 0.0)
        command.linkShares.push_back(linkSeconds / transfers.bound);
    command.stillMs.push_back(static_cast<double>(run.longestStill));
    if (run.longestStill >= command.slowestStill.longestStill)
        command.slowestStill = run;
    std::printf("%-5s %d reads (%ld bytes), %d writes (%ld bytes) at %d baud: %.2f s, bound %.2f s: %.1f%% of the "
                "bound; its reads and writes alone (the program's serial log) %.2f s\n",
                what, transfers.reads, transfers.readBytes, transfers.writes,
                transfers.writtenBytes, kRate, seconds, transfers.bound, 100.0 * transfers.bound / seconds,
                linkSeconds);
}

void Report(const char* what, const Command& command)
{
    const Bench::Spread share = Bench::Summarise(command.shares);
    std::printf("%-5s the bound's share of its time %.1f%% in its fastest round, %.1f%% in its median: %s (target "
                "90%%)\n",
                what, 100.0 / share.fastest, 100.0 / share.median,
                Bench::Judge(std::string("the ") + what + ", its time over its bound", command.shares, 1.0 / kTarget)
                    .text.c_str());
    if (!command.linkShares.empty())
        std::printf("      its reads and writes alone: %.1f%% of the bound in the fastest round\n",
                    100.0 / Bench::Summarise(command.linkShares).fastest);
    const Run& run = command.slowestStill;
    std::printf("%-5s longest wait with nothing moving: %s ms (the slowest %.2f s from %.2f s, after \"%.60s\"); bound "
                "%.1f s: %s\n",
                what, Bench::MinMedianMax(Bench::Summarise(command.stillMs), 0).c_str(),
                static_cast<double>(run.longestStill) / 1000.0, static_cast<double>(run.stillFrom) / 1000.0,
                run.stillAfter.c_str(), static_cast<double>(kStillBoundMs) / 1000.0,
                Bench::Judge(std::string("the ") + what + ", its longest still wait in milliseconds", command.stillMs,
                             static_cast<double>(kStillBoundMs))
                    .text.c_str());
}

}  // namespace

int Main(int argc, char** argv)
{
    const int rounds = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path sandbox = Bench::MakeProgramSandbox("bench_store_fetch");
    if (sandbox.empty())
        return 2;
    WinUtil::_CStatic<int>::Get("Options", "Transfer rate", kRate) = kRate;
    WinUtil::CStaticObject::SaveAll();

    // The controller stands on the first USB adapter, the only port there is.
    TestSupport::ControllerOnLine controller("9TV40");
    controller.Simulated().RunInRealTime();
    std::filesystem::create_directories(sandbox / "dev");
    std::filesystem::create_directories(sandbox / "sys");
    std::filesystem::create_symlink(controller.Path(), sandbox / "dev" / "ttyUSB0");
    Platform::SetSerialRoots({(sandbox / "dev").string(), (sandbox / "sys").string()});

    // The store's and the fetch's dialogs are run; every other question gets its default.
    Run run;
    MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
    responder.SetUnattended(true);
    responder.SetHook([&run](const MFCUtil::Question& question) -> std::optional<MFCUtil::Answer> {
        if (question.kind != MFCUtil::Question::Kind::Dialog)
            return std::nullopt;
        if (question.text != QLatin1String("CStoreDialog") && question.text != QLatin1String("CFetchDialog")) {
            std::fprintf(stderr, "bench_store_fetch: the dialog %s was cancelled\n", qPrintable(question.text));
            return MFCUtil::Answer{MFCUtil::IDCANCEL, {}, {}};
        }
        return MFCUtil::Answer{MFCUtil::IDCANCEL, {}, [&run](QWidget* dialog) { RunOperation(*dialog, run); }};
    });

    Bench::SysloomProgram program(argv[0], false);
    CConfigApp& app = program.App();
    if (!app.InitInstance())
        return 2;
    CMainFrame& frame = *app.GetMainFrame();
    frame.resize(1280, 860);
    QApplication::setActiveWindow(&frame);
    Bench::Idle(frame);
    std::printf("port %s\n", app.GetCommPort().c_str());

    // The document: the controller with its cards, saved and opened again.
    CProduct* tavin = CProduct::Create(CProductType::Find("9TV40"), false, false);
    if (!tavin) {
        std::fprintf(stderr, "bench_store_fetch: the controller could not be made\n");
        return 2;
    }
    // The digital theatre's cards, and active loudspeakers at the front
    // wired to them, which a store needs.
    if (CCardContainer* container = tavin->GetCardContainer())
        for (const auto& [type, instance] : CardRoles::TavinConfigurationCards(2))
            container->AddCard(type, instance);
    for (int position : {CSpeakerType::FrontLeft, CSpeakerType::FrontRight})
        CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
    RewireAllSpeakers();
    std::vector<std::string> cards;
    if (CCardContainer* container = tavin->GetCardContainer())
        for (const CCardContainer::CardInfo& info : container->GetCards())
            cards.push_back(Util::String::Format("%s  %d", CCard::GetCodeOf(info.card).c_str(),
                                                 info.card->GetInstance() + 1).c_str());
    controller.SetCards(cards);
    const std::filesystem::path file = sandbox / "Controller.ovl";
    CAppDocument& document = *app.GetDocument();
    if (!document.OnSaveDocument(Util::String(file.string())) || !document.OnOpenDocument(Util::String(file.string()))) {
        std::fprintf(stderr, "bench_store_fetch: the document could not be saved and opened\n");
        return 2;
    }
    Bench::Idle(frame);
    std::printf("document: %zu products, the controller with %zu cards and a front pair, a settings image of %zu bytes\n",
                SystemProducts().size(), cards.size(), SystemProducts().front()->GetImage().size());

    // The program logs what it says to the product in the documents folder.
    const std::filesystem::path log = sandbox / "documents" / "bench_store_fetchLog.txt";
    const auto logSize = [&log] {
        std::error_code missing;
        const std::uintmax_t size = std::filesystem::file_size(log, missing);
        return missing ? std::uintmax_t{0} : size;
    };
    // Each round a store of the document, then a fetch of it into an empty
    // document, which the next round stores.
    Command store, fetch;
    for (int round = 0; round < rounds; ++round) {
        run = {};
        std::uintmax_t logBefore = logSize();
        std::size_t before = controller.Loader().Commands().size();
        const double storeSeconds = Bench::Milliseconds([&] { ClickTool(frame, AppCommand::Store); }) / 1000.0;
        const Run stored = run;
        const Transfers storeTransfers = CountTransfers(controller.Loader().Commands(), before);
        WinUtil::CSerial::GetLog().Close();  // written out; the next link opens it again
        const double storeLinkSeconds = TransferSecondsFromLog(log, logBefore);
        controller.TakeUpSettings();

        // The fetch into an empty document brings the system back from the controller.
        run = {};
        MFCUtil::CCommands::Instance().Action(MFCUtil::ID_FILE_NEW)->trigger();
        Bench::Idle(frame);
        before = controller.Loader().Commands().size();
        logBefore = logSize();
        const double fetchSeconds = Bench::Milliseconds([&] { ClickTool(frame, AppCommand::Fetch); }) / 1000.0;
        const Run fetched = run;
        const Transfers fetchTransfers = CountTransfers(controller.Loader().Commands(), before);
        WinUtil::CSerial::GetLog().Close();
        const double fetchLinkSeconds = TransferSecondsFromLog(log, logBefore);

        if (stored.completedRuns != 1 || fetched.completedRuns != 1 || SystemProducts().empty()) {
            std::fprintf(stderr, "bench_store_fetch: the store (%d) or the fetch (%d) did not complete, %zu products\n",
                         stored.completedRuns, fetched.completedRuns, SystemProducts().size());
            for (const Run* failed : {&stored, &fetched})
                PrintStatus(*failed, stderr);
            return 2;
        }
        std::printf("round %d:\n", round + 1);
        Note("store", store, storeSeconds, storeLinkSeconds, storeTransfers, stored);
        if (round == 0)
            PrintStatus(stored, stdout);
        Note("fetch", fetch, fetchSeconds, fetchLinkSeconds, fetchTransfers, fetched);
        if (round == 0)
            PrintStatus(fetched, stdout);
        std::fflush(stdout);
        // The fetched system saved under the document's name, as the store asks.
        if (!document.DoSave(Util::String(file.string()), true)) {
            std::fprintf(stderr, "bench_store_fetch: the fetched system could not be saved\n");
            return 2;
        }
        Bench::Idle(frame);
    }
    Report("store", store);
    Report("fetch", fetch);
    std::printf("(each from the click on its toolbar button to its dialog's close, with its status lines as they "
                "appeared after its Start button in the first round; bound: blocks, acknowledgements, "
                "command pauses, the 55 ms packet delay between stored blocks and the product's 50 ms turn)\n");
    Bench::PrintMachine();

    app.ExitInstance();
    WinUtil::CSerial::GetLog().Close();
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return 0;
}

}  // namespace StoreFetchBenchmark
