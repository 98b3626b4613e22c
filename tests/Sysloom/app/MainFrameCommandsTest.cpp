// The main window's own commands: when each is enabled, the questions after a
// fetch and a store, Identify over a pseudo-terminal, the maker's tools and
// the update check started with their argument vectors, the units and help.

#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/FindDialog.h"
#include "app/HelpViewer.h"
#include "app/MainFrame.h"
#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "foundation/Exception.h"
#include "model/products/ProductClass.h"
#include "foundation/RegistryKey.h"
#include "foundation/Settings.h"
#include "model/ModelTest.h"
#include "model/products/families/Falvo.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "platform/Clock.h"
#include "ui/properties/ExplorerRightList.h"
#include "ui/properties/ExplorerView.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "support/serial/SimulatedProduct.h"
#include "uiframework/app/Commands.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/printing/PrintView.h"
#include "ui/operations/OrletDialog.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WaitUntil.h"
#include "uicheck/WindowCheck.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace MFCUtil;

void RegisterProgram(const char* program, const std::filesystem::path& path)
{
    WinUtil::CRegistryKey key(HKEY_LOCAL_MACHINE,
                              Util::String("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program);
    if (path.empty())
        key.DeleteTree();
    else
        key.WriteString("", path.string().c_str());
}

class MainFrameCommandsTest : public ModelTest {
protected:
    void SetUp() override
    {
        AppTest::App();
        ModelTest::SetUp();
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
        CMainFrame::SetUrlOpener([this](const Util::String& url) {
            opened.emplace_back(url.c_str());
            return true;
        });
    }
    void TearDown() override
    {
        frame.reset();
        CMainFrame::SetUrlOpener(nullptr);
        for (const char* program : {"Palquin.exe", "Vorrim.exe", "OrvaneSetup.exe"})
            RegisterProgram(program, {});
        CResponder::Instance().Reset();
        ModelTest::TearDown();
    }

    bool Enabled(int command) const
    {
        CCmdUI state(command);
        if (!CCommands::Instance().Update(state, frame.get()))
            return CCommands::Instance().HasHandler(command, frame.get());
        return state.enabled.value_or(true);
    }

    // The texts of the message boxes asked since the last look, in order.
    std::vector<std::string> Asked(Question::Kind kind = Question::Kind::MessageBox)
    {
        std::vector<std::string> texts;
        for (const Question& question : CResponder::Instance().Asked())
            if (question.kind == kind)
                texts.push_back((question.caption + ": " + question.text).toStdString());
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        return texts;
    }

    // The questions that offer a further product's fetch, since the last look.
    std::vector<std::string> AskedToFetch()
    {
        std::vector<std::string> offers;
        for (const std::string& text : Asked())
            if (text.rfind("Fetch from Product: ", 0) == 0)
                offers.push_back(text);
        return offers;
    }
    // The product on the link answers a fetch of its current settings: a
    // controller without user types in use, which holds no cards.
    void ProductAnswersAFetch()
    {
        WinUtil::_CStatic<bool>::Get("FetchStore", "Advanced", false) = false;
        link.identity = Util::ProductID(ProductRoles::Mirta()->GetCode());
        link.areas[0] = Util::Buffer(0x100000);
        std::memset(link.areas[0].data(), 0xFF, link.areas[0].size());
        link.areas[2] = Util::Buffer(0x10000);
    }
    // What a whole fetch of that product asks it and the user, answered.
    void ExpectAWholeFetch()
    {
        serial.Expect("%%\r", "TEST MODE\r");
        serial.Expect("%C\r", "");
        prompt.Expect("No IR Controller", IDNO);
    }
    // File > Fetch's window, as the user sees it open: `use` acts in it
    // before it is closed.
    void ScriptFetch(std::function<void(COrletDialog&)> use)
    {
        CResponder::Instance().ScriptDialog(IDCANCEL, [use](QWidget* window) {
            auto* fetch = qobject_cast<COrletDialog*>(window);
            ASSERT_NE(fetch, nullptr);
            use(*fetch);
        });
    }
    // Start pressed and the run to its end, without loudspeakers connected
    // after it.
    static void RunFetch(COrletDialog& fetch)
    {
        // The pause a product takes to settle passes at once.
        Platform::ManualClock clock;
        const Platform::ScopedClock scoped{clock};
        CMessageBoxNoRemind::RememberAnswer("Connect Speakers", IDNO);
        EXPECT_TRUE(fetch.Start(0));
        EXPECT_TRUE(UiCheck::WaitUntil([&] { return !fetch.IsRunning() && !fetch.HasWorker(); }, 60000));
        CMessageBoxNoRemind::RememberAnswer("Connect Speakers", -1);
    }

    // A stand-in program that notes the arguments of each run, one a line and
    // "---" after them, in a record of that run's own: runs that overlap (the
    // programs are started and left to run) never mix their lines.
    std::filesystem::path StandIn(const char* program)
    {
        const std::filesystem::path folder = TestSupport::MakeScratchFolder(program);
        const std::filesystem::path script = folder / "program";
        records[program] = folder / "runs";
        std::filesystem::create_directories(records[program]);
        const std::string runs = records[program].string();
        TestSupport::WriteFile(script, "#!/bin/sh\nrecord=$(mktemp '" + runs + "/run.XXXXXX')\n"
                                       "printf '%s\\n' \"$@\" --- > \"$record\"\n"
                                       "mv \"$record\" \"$record.done\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        RegisterProgram(program, script);
        return script;
    }
    // The records of the stand-in's runs, once it has finished the expected
    // runs, in a steady order.
    std::string Log(const char* program, int runs)
    {
        // A ceiling for a program that never runs, not a wait for one that does.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::vector<std::string> finished;
        for (;;) {
            finished.clear();
            for (const auto& entry : std::filesystem::directory_iterator(records[program]))
                if (entry.path().extension() == ".done")
                    finished.push_back(TestSupport::ReadFile(entry.path()));
            if (static_cast<int>(finished.size()) >= runs || std::chrono::steady_clock::now() > giveUp)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::sort(finished.begin(), finished.end());
        std::string text;
        for (const std::string& record : finished)
            text += record;
        return text;
    }

    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> opened;
    std::map<std::string, std::filesystem::path> records;
};

}  // namespace

TEST_F(MainFrameCommandsTest, EachCommandIsEnabledByItsRuleInEverySystemState)
{
    enum State { Empty, ControllerOnly, ControllerAndTwo, SpeakerOnly, ToolsRegistered, NoPrinter };
    const auto build = [](State state) {
        DestroySystem();
        MFCUtil::CPrintView::SetPrinterSource(nullptr);
        for (const char* program : {"Palquin.exe", "Vorrim.exe", "OrvaneSetup.exe"})
            RegisterProgram(program, {});
        switch (state) {
        case Empty:
            break;
        case ControllerOnly:
            Make(ProductRoles::TavinV4());
            break;
        case ControllerAndTwo:
            Make(ProductRoles::TavinV4());
            Make(CProductType::Find("CND473"));
            Make(CProductType::Find("GRL3"));
            break;
        case SpeakerOnly:
            CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), CSpeakerType::FrontLeft);
            break;
        case ToolsRegistered:
            for (const char* program : {"Palquin.exe", "Vorrim.exe", "OrvaneSetup.exe"})
                RegisterProgram(program, "/bin/true");
            break;
        case NoPrinter:
            Make(ProductRoles::TavinV4());
            MFCUtil::CPrintView::SetPrinterSource([] { return std::unique_ptr<QPrinter>(); });
            break;
        }
    };
    const struct {
        int command;
        bool enabled[6];  // Empty, ControllerOnly, ControllerAndTwo, SpeakerOnly, ToolsRegistered, NoPrinter
    } table[] = {
        {AppCommand::Print, {false, true, true, false, false, false}},
        {AppCommand::PrintDirect, {false, true, true, false, false, false}},
        {AppCommand::PrintPreview, {false, true, true, false, false, false}},
        {AppCommand::PrintSetup, {true, true, true, true, true, false}},
        {AppCommand::Identify, {true, true, true, true, true, true}},
        {AppCommand::Fetch, {true, true, true, true, true, true}},
        {AppCommand::Store, {false, true, true, false, false, true}},
        {AppCommand::UpdateFirmware, {false, false, false, false, true, false}},
        {AppCommand::ControlWindow, {false, false, false, false, true, false}},
        {AppCommand::CheckForUpdates, {false, false, false, false, true, false}},
        {AppCommand::Metric, {true, true, true, true, true, true}},
        {AppCommand::Imperial, {true, true, true, true, true, true}},
        {AppCommand::Options, {true, true, true, true, true, true}},
        {AppCommand::Help, {true, true, true, true, true, true}},
        {AppCommand::HomePage, {true, true, true, true, true, true}},
    };
    for (State state : {Empty, ControllerOnly, ControllerAndTwo, SpeakerOnly, ToolsRegistered, NoPrinter}) {
        build(state);
        for (const auto& row : table)
            EXPECT_EQ(Enabled(row.command), row.enabled[state]) << "command " << row.command << ", state " << state;
    }
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    // The developer's views exist in developer mode only.
    EXPECT_FALSE(CCommands::Instance().HasHandler(AppCommand::Advanced, frame.get()));
    AppTest::App().developerMode = true;
    CMainFrame developer(AppTest::App(), [] { return nullptr; });
    AppTest::App().developerMode = false;
    EXPECT_TRUE(CCommands::Instance().HasHandler(AppCommand::Advanced, &developer));
    // The console is left out: the output goes to the terminal or the trace file.
    EXPECT_FALSE(CCommands::Instance().HasHandler(AppCommand::Console, &developer));
}

// A loudspeaker that nothing can feed: the status bar says so with the
// warning icon, whatever the page would say; developer mode adds the bass
// configurations of a Tavin.
TEST_F(MainFrameCommandsTest, TheStatusBarWarnsOfLoudspeakersThatCannotBeWired)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    ASSERT_NE(controller, nullptr);
    frame->OnIdleUpdate();
    auto* icon = frame->findChild<QLabel*>(QStringLiteral("StatusIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(frame->GetStatusText()->text().toStdString().find("Not all speakers"), std::string::npos);

    CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), CSpeakerType::FrontLeft);
    ASSERT_NE(speaker, nullptr);
    frame->OnIdleUpdate();
    ASSERT_FALSE(CanWireAllSpeakers(false, nullptr)) << "the idle pass wired the loudspeaker after all";
    const std::string warning = "Not all speakers can be connected to the " + controller->GetDefaultName() + ".";
    EXPECT_EQ(frame->GetStatusText()->text().toStdString(), warning);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(icon->pixmap().toImage(), AppTest::App().GetStandardIcon(1).Pixmap(16).toImage());
    // A pass that finds the same warning leaves the icon as it is; one that
    // finds none takes it away, and the next warning brings it back.
    const qint64 drawn = icon->pixmap().cacheKey();
    frame->OnIdleUpdate();
    EXPECT_EQ(icon->pixmap().cacheKey(), drawn) << "the same icon drawn again";
    CProduct::Destroy(speaker);
    frame->OnIdleUpdate();
    EXPECT_TRUE(icon->pixmap().isNull());
    CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), CSpeakerType::FrontLeft);
    frame->OnIdleUpdate();
    EXPECT_EQ(icon->pixmap().toImage(), AppTest::App().GetStandardIcon(1).Pixmap(16).toImage());

    MFCUtil::CAppBase& app = AppTest::App();
    const bool developer = app.developerMode;
    app.developerMode = true;
    frame->OnIdleUpdate();
    app.developerMode = developer;
    std::string names;
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        names += (layout ? "/" : "") + std::string(CBassConfig::Get(layout).GetName().c_str());
    EXPECT_EQ(frame->GetStatusText()->text().toStdString(), warning + " [" + names + "]");
}

TEST_F(MainFrameCommandsTest, MetricAndImperialEachSetTheirOwnUnit)
{
    frame->SetMetric(false);
    for (int repeat = 0; repeat < 2; ++repeat) {
        frame->RunCommand(AppCommand::Metric);
        EXPECT_TRUE(frame->UseMetricUnits());
    }
    for (int repeat = 0; repeat < 2; ++repeat) {
        frame->RunCommand(AppCommand::Imperial);
        EXPECT_FALSE(frame->UseMetricUnits());
    }
}

TEST_F(MainFrameCommandsTest, FetchAsksAboutTheFurtherProductsLastFirstAndGivesAnUnfetchedFalvoItsTuner)
{
    Make(ProductRoles::TavinV4());
    CProduct* falvo = nullptr;
    CProduct* player = nullptr;
    // The fetch runs whole; it brings the products the controller's stored
    // system names, as a real first fetch does.
    ProductAnswersAFetch();
    ScriptFetch([&](COrletDialog& fetch) {
        ExpectAWholeFetch();
        RunFetch(fetch);
        EXPECT_EQ(fetch.GetCompletedRuns(), 1);
        falvo = Make(ProductRoles::Falvo());
        player = Make(CProductType::Find("CND473"));
    });
    CResponder::Instance().ScriptResult(IDNO);   // the player
    CResponder::Instance().ScriptResult(IDYES);  // the Falvo: its fetch (cancelled)
    frame->RunCommand(AppCommand::Fetch);
    ASSERT_NE(falvo, nullptr);
    const std::vector<std::string> asked = AskedToFetch();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find(player->GetDefaultName().c_str()), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find(falvo->GetDefaultName().c_str()), std::string::npos) << asked[1];

    // No to the Falvo, remembered: nothing is asked and the Falvo, left
    // without its tuner by the fetch, gets one.
    DestroySystem();
    Make(ProductRoles::TavinV4());
    CFalvo* bare = nullptr;
    ProductAnswersAFetch();
    ScriptFetch([&](COrletDialog& fetch) {
        ExpectAWholeFetch();
        RunFetch(fetch);
        bare = dynamic_cast<CFalvo*>(Make(ProductRoles::Falvo()));
        if (CProduct* tuner = bare ? bare->GetTunerProduct() : nullptr) {
            bare->SetTunerProduct(nullptr, false);
            CProduct::Destroy(tuner);
        }
    });
    CMessageBoxNoRemind::RememberAnswer("Fetch from Product", IDNO);
    frame->RunCommand(AppCommand::Fetch);
    CMessageBoxNoRemind::RememberAnswer("Fetch from Product", -1);
    EXPECT_EQ(AskedToFetch(), std::vector<std::string>{});
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->GetTunerProduct(), nullptr);
    EXPECT_EQ(bare->GetTunerProduct()->GetProductType(), ProductRoles::FalvoTuner());
}

// A first fetch that did not complete (it failed, was stopped, or was never
// started) brought no system: nothing is offered after it, whatever products
// its run brought meanwhile. A further product's fetch that did not complete
// ends the offers too.
TEST_F(MainFrameCommandsTest, AFetchThatDidNotCompleteOffersNoFurtherFetch)
{
    const struct {
        const char* name;
        std::function<void(COrletDialog&)> run;
    } cases[] = {
        {"failed",
         [&](COrletDialog& fetch) {
             document.connectError = "No product was detected.";
             RunFetch(fetch);
             document.connectError.clear();
         }},
        {"stopped",
         [&](COrletDialog& fetch) {
             link.nextFault = FakeLink::Fault::Cancel;
             RunFetch(fetch);
         }},
        {"never started", [](COrletDialog&) {}},
    };
    for (const auto& fetch : cases) {
        SCOPED_TRACE(fetch.name);
        DestroySystem();
        Make(ProductRoles::TavinV4());
        ProductAnswersAFetch();
        bool ran = false;
        ScriptFetch([&](COrletDialog& dialog) {
            fetch.run(dialog);
            EXPECT_EQ(dialog.GetCompletedRuns(), 0);
            Make(ProductRoles::Falvo());
            Make(CProductType::Find("CND473"));
            ran = true;
        });
        frame->RunCommand(AppCommand::Fetch);
        EXPECT_TRUE(ran);
        EXPECT_EQ(AskedToFetch(), std::vector<std::string>{});
        link.nextFault = FakeLink::Fault::None;
    }

    // Yes to the first product offered; its fetch is closed unstarted.
    DestroySystem();
    Make(ProductRoles::TavinV4());
    ProductAnswersAFetch();
    ScriptFetch([&](COrletDialog& fetch) {
        ExpectAWholeFetch();
        RunFetch(fetch);
        Make(ProductRoles::Falvo());
        Make(CProductType::Find("CND473"));
    });
    CResponder::Instance().ScriptResult(IDYES);
    frame->RunCommand(AppCommand::Fetch);
    EXPECT_EQ(AskedToFetch().size(), 1u);
}

TEST_F(MainFrameCommandsTest, FetchForASystemOfSeveralControlBusProductsAsksNothingAfter)
{
    Make(ProductRoles::TavinV4());
    Make(CProductType::Find("CND473"));
    Make(CProductType::Find("GRL3"));
    frame->RunCommand(AppCommand::Fetch);  // not a first-product fetch
    EXPECT_EQ(Asked(), std::vector<std::string>{});
}

TEST_F(MainFrameCommandsTest, IdentifyTellsWhatAnswersAndAlwaysClosesItsLink)
{
    {
        TestSupport::SimulatedProduct product("9TV40\rS/N 4711");
        Platform::ScopedClock clock{product.Clock()};
        document.port = product.SlavePath().c_str();
        frame->RunCommand(AppCommand::Identify);
        const std::vector<std::string> asked = Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Connected Product: The product connected to " + product.SlavePath() +
                                " is an Orvane 9TV40.\n\n    Serial number: 4711\n");
        // The link was closed: the port opens again at once.
        frame->RunCommand(AppCommand::Identify);
        EXPECT_EQ(Asked().size(), 1u);
    }
    {
        TestSupport::SimulatedProduct silent("");
        Platform::ScopedClock clock{silent.Clock()};
        document.port = silent.SlavePath().c_str();
        frame->RunCommand(AppCommand::Identify);
        const std::vector<std::string> asked = Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].rfind("Connected Product: No product connected to ", 0), 0u) << asked[0];
        EXPECT_EQ(CResponder::Instance().Asked().size(), 0u);
    }
    document.port = "/nonexistent/serial-port";
    frame->RunCommand(AppCommand::Identify);
    const std::vector<std::string> asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Open Error: ", 0), 0u) << asked[0];
}

TEST_F(MainFrameCommandsTest, ToolsAndTheUpdateCheckStartWithTheirArgumentVectors)
{
    StandIn("Palquin.exe");
    StandIn("Vorrim.exe");
    StandIn("OrvaneSetup.exe");
    for (const char* port : {"COM1", "USB1", "COM1;touch /tmp/x"}) {
        document.port = port;
        frame->RunCommand(AppCommand::UpdateFirmware);
        frame->RunCommand(AppCommand::ControlWindow);
    }
    EXPECT_EQ(Log("Palquin.exe", 3), "-noupdatechecks\n-c\n1\n---\n-noupdatechecks\n-c\n1\n---\n"
                                     "-noupdatechecks\n-c\n1\n---\n");
    EXPECT_EQ(Log("Vorrim.exe", 3), "-noupdatechecks\n-c1\n---\n-noupdatechecks\n-c1\n---\n-noupdatechecks\n-c1\n---\n");
    frame->RunCommand(AppCommand::CheckForUpdates);
    frame->RunCommand(AppCommand::CheckForUpdatesFromPeer);
    EXPECT_EQ(Log("OrvaneSetup.exe", 2), "-c\n---\n-c\n---\n");
}

// One of the maker's tools, running: this test program started again by the
// test below, holding the tool's mark, answering whether its link is busy
// and ending when it is sent a command, which it prints.
const char* const kToolRole = "ORVANE_TOOL_STAND_IN";

TEST(ToolStandInChild, HoldsTheToolsMarkUntilItIsSentACommand)
{
    const char* role = std::getenv(kToolRole);
    if (!role)
        GTEST_SKIP() << "runs only as a tool started by the test below";
    // The first test's sandbox, the tool's row, whether its link is busy.
    const QStringList parts = QString::fromLocal8Bit(role).split(QLatin1Char('\t'));
    ASSERT_EQ(parts.size(), 3);
    setenv("ORVANE_SANDBOX", parts[0].toLocal8Bit().constData(), 1);
    setenv("ORVANE_TEST_PROCESS_SANDBOX", parts[0].toLocal8Bit().constData(), 1);
    AppTest::App();
    const CAppBase::AppInfo& tool = CAppBase::s_appInfo[parts[1].toInt()];
    CInstanceMark mark(tool.GetMutexName());
    ASSERT_TRUE(mark.IsFirst());
    const bool busy = parts[2] == QLatin1String("1");
    mark.SetLinkState({[] { return 1; }, [busy] { return busy; }});
    QEventLoop loop;
    QObject::connect(&mark, &CInstanceMark::CommandReceived, &loop, [&loop](int command) { loop.exit(command); });
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(-1); });  // never left running
    mark.SetInstanceNumber(tool.instanceNumber);
    std::printf("tool took command %d\n", loop.exec());
}

TEST_F(MainFrameCommandsTest, ClosingOffersToCloseTheToolsItStartedThatRunIdle)
{
    StandIn("Palquin.exe");
    StandIn("Vorrim.exe");
    const struct {
        int row;
        int startCommand;  // 0: the tool runs, but was not started from this window
        bool busy;
        int answer;
        std::vector<std::string> asked;
        const char* took;
    } cases[] = {
        {CAppBase::ROW_CONSOLE_TOOL, AppCommand::ControlWindow, false, IDYES,
         {"Close Command Console: The Orvane Command Console is still running.\nDo you wish to close it now?"},
         "tool took command 2"},
        {CAppBase::ROW_FIRMWARE_TOOL, AppCommand::UpdateFirmware, false, IDNO,
         {"Close Firmware Updater: The Orvane Firmware Updater is still running.\nDo you wish to close it now?"},
         nullptr},
        {CAppBase::ROW_FIRMWARE_TOOL, AppCommand::UpdateFirmware, true, IDYES, {}, nullptr},
        {CAppBase::ROW_CONSOLE_TOOL, 0, false, IDYES, {}, nullptr},
    };
    for (const auto& tool : cases) {
        SCOPED_TRACE(tool.row);
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
        frame->show();
        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kToolRole, QString::fromLocal8Bit(std::getenv("ORVANE_SANDBOX")) + '\t' +
                                          QString::number(tool.row) + '\t' + QString::number(tool.busy));
        running.setProcessEnvironment(environment);
        running.setProcessChannelMode(QProcess::SeparateChannels);
        running.start("/proc/self/exe", {"--gtest_filter=ToolStandInChild.*"});
        bool found = false;
        for (int tries = 0; tries < 600 && !found; ++tries) {
            found = CAppBase::s_appInfo[tool.row].FindRunningInstance() != nullptr;
            if (!found)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(found);
        if (tool.startCommand)
            frame->RunCommand(tool.startCommand);
        Asked();
        CResponder::Instance().ScriptResult(tool.answer);
        EXPECT_TRUE(frame->close());
        EXPECT_EQ(Asked(), tool.asked);
        const bool ended = running.waitForFinished(tool.took ? 30000 : 500);
        EXPECT_EQ(ended, tool.took != nullptr);
        if (!ended) {
            running.kill();
            running.waitForFinished();
        }
        if (tool.took) {
            EXPECT_NE(running.readAllStandardOutput().indexOf(tool.took), -1);
        }
    }
}

// A product whose defaults cannot be applied.
class FailingDefaults : public CProduct {
public:
    explicit FailingDefaults(const CProductType* type) : CProduct(type, 0) {}
    void ApplyDefaults(bool, bool) override { throw Util::Exception("The defaults could not be applied."); }
};

// The idle pass settles the products' values; a settling that fails is told
// as a failed save is, once, and the program goes on.
TEST_F(MainFrameCommandsTest, AnIdleSettlingThatFailsIsToldOnceAndTheProgramGoesOn)
{
    SetProductMaker(ProductClass::Plain, [](const CProductType* type) { return new FailingDefaults(type); });
    frame.reset();
    {
        CConfigDoc configDoc;
        frame = std::make_unique<CMainFrame>(AppTest::App(), [&configDoc] { return &configDoc; });
        ASSERT_NE(Make(CProductType::GetDefault()), nullptr);
        Asked();
        frame->OnIdleUpdate();
        frame->OnIdleUpdate();
        EXPECT_EQ(Asked(), std::vector<std::string>{
                               ": Error updating the products' settings: The defaults could not be applied."});
        frame.reset();
    }
    SetModelDocument(&document);
    SetProductMaker(ProductClass::Plain, {});
    frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
}

// A screen reader presses a toolbar button: its call returns before the
// command runs, so that a command that opens a modal dialog (Options, Fetch)
// does not hold the reader until the dialog closes. The command then runs
// from the event loop, as a click's does; a view the reader toggles is
// switched by its command.
TEST_F(MainFrameCommandsTest, AToolbarButtonPressedByAScreenReaderReturnsBeforeItsCommandRuns)
{
    // With a controller every button but the tools' is enabled.
    Make(ProductRoles::TavinV4());
    frame->show();
    std::vector<std::string> events;
    CResponder::Instance().SetHook([&](const Question& question) -> std::optional<Answer> {
        if (question.kind == Question::Kind::Dialog && question.dialogClass)
            events.push_back(std::string("asked ") + question.dialogClass->className());
        return std::nullopt;
    });
    std::map<int, std::vector<std::string>> seen;
    // Each enabled button of the toolbar the page shows, once. A command may
    // step to another page, which takes the page's own buttons (between
    // Options and context help) away: they go first.
    const auto pressEach = [&](CPropertyPageInfo* page) {
        frame->ShowPage(page);
        CCommands::Instance().UpdateActions();
        std::vector<QPointer<QAction>> pageOwn;
        std::vector<QPointer<QAction>> common;
        bool between = false;
        for (QAction* action : frame->GetToolBar()->actions()) {
            const int id = action->data().toInt();
            between = between && id != AppCommand::ContextHelp;
            (between ? pageOwn : common).emplace_back(action);
            between = between || id == AppCommand::Options;
        }
        pageOwn.insert(pageOwn.end(), common.begin(), common.end());
        for (const QPointer<QAction>& action : pageOwn) {
            QWidget* button = action ? frame->GetToolBar()->widgetForAction(action) : nullptr;
            if (!button || action->isSeparator() || !action->isEnabled() || seen.count(action->data().toInt()))
                continue;
            const int id = action->data().toInt();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
            const QStringList names = actions ? actions->actionNames() : QStringList();
            if (names.isEmpty()) {
                ADD_FAILURE() << "command " << id << " cannot be pressed by a screen reader";
                seen[id] = {"returned", "ran"};
                continue;
            }
            const bool wasChecked = action->isChecked();
            events.clear();
            const QMetaObject::Connection ran =
                QObject::connect(action, &QAction::triggered, [&] { events.push_back("ran"); });
            actions->doAction(names.front());
            events.push_back("returned");
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            QObject::disconnect(ran);
            seen[id] = events;
            // Help on an item waits for a click with its own cursor.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            CCommands::Instance().UpdateActions();
            if (action && action->isCheckable()) {
                EXPECT_NE(action->isChecked(), wasChecked) << "the toggle of " << id << " did not switch its view";
            }
        }
    };
    pressEach(frame->GetPages().front());  // the start page
    pressEach(&frame->GetProductsPart().GetPage());
    for (const auto& [id, order] : seen) {
        ASSERT_FALSE(order.empty()) << id;
        EXPECT_EQ(order.front(), "returned") << "command " << id << ": " << ::testing::PrintToString(order);
        EXPECT_EQ(std::count(order.begin(), order.end(), "ran"), 1) << "command " << id;
    }
    // The two that open a modal dialog, which a reader's call once waited for.
    EXPECT_EQ(seen[AppCommand::Options], (std::vector<std::string>{"returned", "asked COptionsDialog", "ran"}));
    EXPECT_EQ(seen[AppCommand::Fetch], (std::vector<std::string>{"returned", "asked CFetchDialog", "ran"}));
    EXPECT_TRUE(seen.count(AppCommand::ControlBusView)) << "the Products page's views were pressed";
}

TEST_F(MainFrameCommandsTest, HelpOpensTheHelpPagesAndWebCommandsTheMakersSite)
{
    // The help folder found in the start folder (none lies beside the test).
    const std::filesystem::path savedStart = AppTest::App().startDirectory;
    const std::filesystem::path start = TestSupport::MakeScratchFolder("help-start");
    AppTest::App().startDirectory = start;
    frame->RunCommand(AppCommand::Help);
    std::vector<std::string> asked = Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Failed to load the help file \"help/index.html\""), std::string::npos) << asked[0];
    EXPECT_TRUE(opened.empty());

    // The program's own viewer shows the page (no web browser is needed),
    // opened by F1 as by the menu.
    std::filesystem::create_directories(start / "help");
    TestSupport::WriteFile(start / "help" / "index.html", "<html><body><h1>Help contents</h1><p><a href=\"pages.html\">The pages</a></p></body></html>");
    frame->show();
    QApplication::setActiveWindow(frame.get());
    frame->OnIdleUpdate();
    QTest::keyClick(frame.get(), Qt::Key_F1);
    EXPECT_EQ(Asked(), std::vector<std::string>{});
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(frame->GetHelpViewer(), nullptr);
    EXPECT_TRUE(frame->GetHelpViewer()->isVisible());
    EXPECT_NE(frame->GetHelpViewer()->GetBrowser()->toPlainText().toStdString().find("Help contents"),
              std::string::npos);
    EXPECT_TRUE(UiCheck::LooksRight(*frame->GetHelpViewer()));
    EXPECT_EQ(UiCheck::UnnamedFocusable(*frame->GetHelpViewer()), std::vector<std::string>{});
    // Escape closes it, from the text as from the buttons.
    for (const bool fromText : {true, false}) {
        CHelpViewer& help = *frame->GetHelpViewer();
        QApplication::setActiveWindow(frame.get());
        QTest::keyClick(frame.get(), Qt::Key_F1);
        QApplication::setActiveWindow(&help);
        QWidget* focus = fromText ? static_cast<QWidget*>(help.GetBrowser()) : help.findChild<QPushButton*>();
        focus->setFocus(Qt::TabFocusReason);
        if (fromText)
            QTest::keyClick(focus, Qt::Key_Tab);  // to the link in the text
        ASSERT_TRUE(help.isVisible());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->window(), &help);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(help.isVisible()) << (fromText ? "from the text" : "from a button");
        help.close();
    }
    AppTest::App().startDirectory = savedStart;

    opened.clear();
    for (int command : {AppCommand::HomePage, AppCommand::FaqPage, AppCommand::ToolsPage})
        frame->RunCommand(command);
    ASSERT_EQ(opened.size(), 3u);
    for (const std::string& url : opened)
        EXPECT_EQ(url.rfind("https://www.orvane.example/", 0), 0u) << url;
}

TEST_F(MainFrameCommandsTest, TheColumnCommandsSwitchTheExplorerListsColumnsInTheAdvancedView)
{
    WinUtil::CStaticObject::ResetSection("View");
    frame.reset();
    AppTest::App().developerMode = true;
    frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
    AppTest::App().developerMode = false;
    auto* explorer = dynamic_cast<CExplorerView*>(&frame->GetExplorer());
    ASSERT_NE(explorer, nullptr);
    CExplorerRightList& list = explorer->GetList();
    const auto headers = [&list] {
        std::vector<std::string> texts;
        for (int column = 0; column < list.GetColumnCount(); ++column)
            texts.push_back(list.GetFieldName(list.GetColumnField(column)));
        return texts;
    };
    const auto checked = [this](int command) {
        CCmdUI state(command);
        CCommands::Instance().Update(state, frame.get());
        return state.checked.value_or(false);
    };
    const std::vector<std::string> plain = headers();
    for (int command = AppCommand::ExplorerColumnFirst; command <= AppCommand::ExplorerColumnLast; ++command) {
        const int column = command - 417;
        const std::string name = CExplorerRightList::GetFieldName(column);
        SCOPED_TRACE(name);
        // The wizard view has no explorer: greyed, and nothing happens.
        frame->SetDisplayMode(0);
        EXPECT_FALSE(Enabled(command));
        frame->RunCommand(command);
        EXPECT_FALSE(list.IsColumnVisible(column));

        frame->SetDisplayMode(1);
        ASSERT_TRUE(Enabled(command));
        EXPECT_FALSE(checked(command));
        frame->RunCommand(command);
        EXPECT_TRUE(list.IsColumnVisible(column));
        EXPECT_TRUE(checked(command));
        std::vector<std::string> shown = headers();
        EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end());
        EXPECT_TRUE(WinUtil::_CStatic<bool>::Get("View", name.c_str(), false)) << "kept in the settings";
        frame->RunCommand(command);
        EXPECT_FALSE(list.IsColumnVisible(column));
        EXPECT_FALSE(checked(command));
        EXPECT_EQ(headers(), plain);
    }
    frame->SetDisplayMode(0);
    WinUtil::CStaticObject::ResetSection("View");
}

TEST_F(MainFrameCommandsTest, FindOpensOneDialogInTheAdvancedViewAndSaysWhenNothingMatches)
{
    EXPECT_FALSE(Enabled(AppCommand::Find)) << "the wizard view has no settings tree";
    frame->SetDisplayMode(1);
    ASSERT_TRUE(Enabled(AppCommand::Find));
    frame->show();
    QApplication::setActiveWindow(frame.get());
    frame->OnIdleUpdate();  // the idle pass enables the accelerator's command
    QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier);
    CFindDialog* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Enabled(AppCommand::Find)) << "one find dialog at a time";
    EXPECT_TRUE(UiCheck::LooksRight(*dialog));

    QTest::keyClicks(GetDlgItem(dialog, CFindDialog::IDC_TEXT), "Volume");
    QTest::keyClick(GetDlgItem(dialog, CFindDialog::IDC_TEXT), Qt::Key_Return);
    EXPECT_EQ(Asked(), std::vector<std::string>{"Configuration Program: Cannot find \"Volume\""});
    EXPECT_TRUE(dialog->isVisible()) << "Find Next leaves the dialog open";

    dialog->close();
    QApplication::processEvents();
    EXPECT_EQ(frame->GetFindDialog(), nullptr);
    EXPECT_TRUE(Enabled(AppCommand::Find));
    frame->SetDisplayMode(0);
}
