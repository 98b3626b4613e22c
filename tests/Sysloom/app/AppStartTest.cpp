// The program's start, case by case, each in a process of its own: what the
// command line and the machine lead to, what is asked and what is shown.

#include "app/AppDocument.h"
#include "BootLoader.h"
#include "ControllerOnLine.h"
#include "VirtualDisplay.h"
#include "app/ConfigApp.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "app/MainFrame.h"
#include "app/PortScan.h"
#include "app/StartOptions.h"
#include "app/AppCommands.h"
#include "app/PageStandIn.h"
#include "comms/ProductCommands.h"
#include "app/TopBar.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "ui/properties/ExplorerRightList.h"
#include "ui/properties/ExplorerView.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/ProductPropertyList.h"
#include "ui/properties/PropertyTree.h"
#include "foundation/RegistryKey.h"
#include "foundation/Settings.h"
#include "model/items/DefinitionFiles.h"
#include "platform/SerialPortNames.h"
#include "model/products/ModelShell.h"
#include "model/products/ProgramSettings.h"
#include "ui/options/GeneralOptions.h"
#include "ui/options/OptionsDialog.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ProductView.h"
#include "ui/productspage/ResourceBar.h"
#include "uiframework/controls/TooltipBase.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/Framework.h"

#include "platform/AtomicFile.h"
#include "support/ChildRun.h"
#include "support/HostileXml.h"
#include "support/Sanitizers.h"
#include "support/TestFiles.h"
#include "uicheck/AccessibleActions.h"
#include "uicheck/AccessibleWalk.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QScreen>
#include <QTest>
#include <QTreeWidgetItem>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <typeindex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using TestSupport::kAddressSanitizer;

struct Outcome {
    bool started = false;
    int status = 0;
    bool mainWindowShown = false;
    bool scanStarted = false;
    Util::String port;
    Util::String documentPath;
    std::vector<std::string> questions;
};

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process holds one application object: a case makes the program's
        // own, so it cannot run after another suite made the tests' one (ctest
        // runs each case in a process of its own).
        if (QCoreApplication::instance())
            GTEST_SKIP() << "needs a process without an application object; run it on its own";
        sandbox = std::getenv("ORVANE_SANDBOX");
        // A machine without serial ports, unless a test gives it some.
        fs::create_directories(sandbox / "dev");
        fs::create_directories(sandbox / "sys");
        Platform::SetSerialRoots({(sandbox / "dev").string(), (sandbox / "sys").string()});
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        MFCUtil::CResponder::Instance().SetUnattended(true);
    }
    // Each start makes the program's own application object, not the tests'
    // one: what a start asked and set is undone here.
    void TearDown() override
    {
        Platform::SetSerialRoots({});
        MFCUtil::CResponder::Instance().Restore();
        WinUtil::CStaticObject::ResetAll();
    }

    // An installed setup that only writes each start's arguments as a line of
    // the log it answers.
    fs::path InstallSetupThatLogsItsArguments()
    {
        const fs::path log = sandbox / "setup-calls.log";
        const fs::path setup = sandbox / "OrvaneSetup";
        {
            std::ofstream(setup) << "#!/bin/sh\necho \"$@\" >> '" << log.string() << "'\n";
        }
        fs::permissions(setup, fs::perms::owner_all);
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OrvaneSetup.exe")
            .WriteString("", setup.c_str());
        return log;
    }

    // Starts the program with the arguments as far as the event loop, looks,
    // and ends it.
    Outcome Start(std::vector<std::string> arguments, const std::function<void(CConfigApp&)>& look = {})
    {
        arguments.insert(arguments.begin(), "Sysloom");
        std::vector<const char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        const StartOptions options = ParseStartOptions(static_cast<int>(argv.size()), argv.data());
        std::vector<Util::String> kept = RewrittenArguments(argv[0], options);
        std::vector<char*> rewritten;
        for (Util::String& argument : kept)
            rewritten.push_back(argument.data());
        rewritten.push_back(nullptr);
        int count = static_cast<int>(kept.size());

        Outcome outcome;
        CConfigApp app(count, rewritten.data(), options);
        outcome.started = app.InitInstance();
        outcome.mainWindowShown = app.GetMainFrame() && app.GetMainFrame()->isVisible();
        outcome.scanStarted = app.GetMainFrame() && app.GetPortScan().HasStarted();
        outcome.port = app.GetCommPort();
        if (app.GetDocument())
            outcome.documentPath = app.GetDocument()->GetPathName();
        if (look)
            look(app);
        for (const MFCUtil::Question& question : MFCUtil::CResponder::Instance().Asked())
            outcome.questions.push_back(question.text.toStdString());
        outcome.status = app.ExitInstance();
        return outcome;
    }

    // Waits for a program the test started to end; kills it and answers
    // false when it does not end within a generous while.
    static bool Ends(QProcess& program)
    {
        if (program.waitForFinished(300000))
            return true;
        program.kill();
        program.waitForFinished();
        return false;
    }

    fs::path Sample()
    {
        const fs::path copy = sandbox / "lounge.ovl";
        fs::copy_file(DOCUMENT_SAMPLE, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    fs::path sandbox;
};

TEST_F(AppStartTest, NoArgumentsShowsTheStartPageAndScansThePorts)
{
    const Outcome outcome = Start({}, [](CConfigApp& app) {
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_EQ(app.GetMainFrame()->GetCurrentPage(), reinterpret_cast<CPropertyPageInfo*>(
                                                            app.GetMainFrame()->GetPages().front()));
        EXPECT_EQ(app.GetMainFrame()->GetCurrentPage()->GetTitle(), "Start");
    });
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.mainWindowShown);
    EXPECT_TRUE(outcome.scanStarted);
    EXPECT_EQ(outcome.port, "COM1");  // no port at all
    EXPECT_TRUE(outcome.questions.empty());
    EXPECT_EQ(outcome.status, 0);
}

// How often the program's event loop wakes in the time given, nothing
// happening meanwhile but the timer that ends the wait.
int WakesWithin(int milliseconds)
{
    QEventLoop loop;
    int wakes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&wakes] { ++wakes; });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    return wakes;
}

// Started and left alone, the program sleeps until something happens; the
// main window's idle pass still follows a change another thread hands to the
// window, as the port scan hands its finds.
TEST_F(AppStartTest, LeftAloneTheProgramSleepsAndWakesForWhatHappens)
{
    int wakesLeftAlone = -1;
    std::string titleAfterTheChange;
    Start({Sample().string()}, [&](CConfigApp& app) {
        WakesWithin(300);  // the window's first paint and idle pass
        wakesLeftAlone = WakesWithin(1000);
        std::thread([&app] {
            QMetaObject::invokeMethod(
                app.GetMainFrame(),
                [&app] {
                    GetFirstProduct()->SetName("Den");
                    app.GetDocument()->SetModifiedFlag(true);
                },
                Qt::QueuedConnection);
        }).join();
        WakesWithin(200);
        titleAfterTheChange = app.GetMainFrame()->windowTitle().toStdString();
    });
    // A few: the timers of the wait and the one idle pass they bring with
    // their repaint; not the idle pass coming back every 40 ms after its
    // own repaint (25 times a second).
    EXPECT_LE(wakesLeftAlone, 6);
    EXPECT_TRUE(titleAfterTheChange.ends_with("*]")) << titleAfterTheChange;
}

// The program runs Qt's own event loop, which wakes once for many posted
// events where GLib's makes a system call for each; the environment it
// chose the loop by is left as it was, for the programs it starts.
TEST_F(AppStartTest, TheProgramRunsQtsOwnEventLoopAndLeavesTheEnvironmentAsItWas)
{
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        GTEST_SKIP() << "the environment chooses the event loop already";
    std::string loop;
    bool choiceLeftSet = true;
    Start({}, [&](CConfigApp&) {
        loop = QAbstractEventDispatcher::instance()->metaObject()->className();
        choiceLeftSet = qEnvironmentVariableIsSet("QT_NO_GLIB");
    });
    EXPECT_EQ(loop, "QUnixEventDispatcherQPA");
    EXPECT_FALSE(choiceLeftSet);
}

// What the loop deletes after a layout (the style's animations) brings no
// idle pass: the start's pass was run twice, the second 40 ms after the first.
// A window deleted later still brings one, through the events of its going.
TEST_F(AppStartTest, WhatTheLoopDeletesBringsAnIdlePassOnlyWhenItIsAWindow)
{
    bool pendingAfterAnObject = true;
    bool pendingAfterAWindow = false;
    Start({}, [&](CConfigApp& app) {
        CMainFrame* frame = app.GetMainFrame();
        const auto* idleUpdate = frame->findChild<QTimer*>(QStringLiteral("idleUpdate"));
        ASSERT_NE(idleUpdate, nullptr);
        auto* window = new QWidget;
        ASSERT_TRUE(QTest::qWaitFor([idleUpdate] { return !idleUpdate->isActive(); }, 30000));

        (new QObject)->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pendingAfterAnObject = idleUpdate->isActive();

        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pendingAfterAWindow = idleUpdate->isActive();
    });
    EXPECT_FALSE(pendingAfterAnObject);
    EXPECT_TRUE(pendingAfterAWindow);
}

TEST_F(AppStartTest, EveryDialogAProductWindowStartsHasItsProvider)
{
    std::vector<std::string> missing = {"not looked at"};
    const Outcome outcome = Start({}, [&missing](CConfigApp&) {
        missing.clear();
        for (const char* name : UnregisteredProductWindowDialogs())
            missing.emplace_back(name);
    });
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST_F(AppStartTest, ADocumentIsOpenedAndNoPortIsScanned)
{
    const fs::path document = Sample();
    const Outcome outcome = Start({document.string()});
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.mainWindowShown);
    EXPECT_FALSE(outcome.scanStarted);
    EXPECT_EQ(outcome.documentPath, document.string());
}

TEST_F(AppStartTest, TheDocumentsProductsStandOnTheProductsPageDiagram)
{
    const fs::path document = Sample();
    size_t products = 0;
    const Outcome outcome = Start({document.string()}, [&products](CConfigApp& app) {
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        auto* part = dynamic_cast<CProductsPagePart*>(&frame->GetProductsPart());
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(frame->ShowPage(&part->GetPage(), true));
        products = SystemProducts().size();
        for (const CProduct* product : SystemProducts()) {
            const CWndProduct* window = part->GetCanvas().GetProductWindow(product);
            ASSERT_NE(window, nullptr) << product->GetDefaultName().c_str();
            EXPECT_EQ(window->isVisible(), !product->IsSubUnit()) << product->GetDefaultName().c_str();
        }
        EXPECT_TRUE(frame->GetProductsPart().HasDiagram());
    });
    EXPECT_TRUE(outcome.started);
    EXPECT_GT(products, 2u);
}

// A document opened onto the shown diagram leaves every window sized and every
// loudspeaker's window placed as they size and place themselves once its links
// are read, and the diagram places and shows the window of a product made
// after it at once.
TEST_F(AppStartTest, AnOpenLeavesTheWindowsAsTheySizeThemselvesAndPlacesTheNextAtOnce)
{
    const fs::path document = Sample();
    const Outcome outcome = Start({document.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        auto& part = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart());
        CProductCtrl& canvas = part.GetCanvas();
        ASSERT_TRUE(frame.ShowPage(&part.GetPage(), true));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        ASSERT_TRUE(app.GetDocument()->OnOpenDocument(document.string()));
        std::map<const CWndProduct*, QRect> opened;
        for (CWndProduct* window : canvas.GetProductWindows())
            opened[window] = window->geometry();
        ASSERT_GT(opened.size(), 2u);
        for (CWndProduct* window : canvas.GetProductWindows())
            window->CalcSize();
        canvas.PlaceSpeakerWindows();
        for (const CWndProduct* window : canvas.GetProductWindows())
            EXPECT_EQ(window->geometry(), opened[window]) << window->GetProduct().GetDefaultName().c_str();
        const auto source = std::find_if(SystemProducts().begin(), SystemProducts().end(), [](const CProduct* product) {
            return product && product->HasTypeFlag(TypeFlags::Source) && !product->IsSpeaker();
        });
        ASSERT_NE(source, SystemProducts().end());
        CProduct* next = CProduct::Create((*source)->GetProductType(), false, true);
        ASSERT_NE(next, nullptr);
        const CWndProduct* window = canvas.GetProductWindow(next);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(canvas.rect().contains(window->geometry()));
    });
    EXPECT_TRUE(outcome.started);
}

TEST_F(AppStartTest, ADocumentOpenedAtStartKeepsItsProductsPlaces)
{
    const fs::path document = Sample();  // the controller stands at 25 %, 0 %
    double left = -1;
    double top = -1;
    QPoint shown;
    Start({document.string()}, [&](CConfigApp& app) {
        QApplication::processEvents();
        const CProduct* controller = SystemProducts().front();
        ASSERT_TRUE(GetModelShell().GetProductWindowPlace(*controller, left, top));
        auto& part = dynamic_cast<CProductsPagePart&>(app.GetMainFrame()->GetProductsPart());
        ASSERT_TRUE(part.GetCanvas().isVisible());
        const Diagram::Box equipment = part.GetCanvas().GetEquipmentRect();
        shown = part.GetCanvas().GetProductWindow(controller)->pos() - QPoint(equipment.left, equipment.top);
        EXPECT_NEAR(shown.x(), equipment.Width() / 4, 1) << "the window stands where the file put it";
    });
    EXPECT_NEAR(left, 0.25, 0.01);
    EXPECT_NEAR(top, 0.0, 0.01);
}

TEST_F(AppStartTest, AutoWritesTheDocumentAgainWithItsPlacesAsTheyWere)
{
    const fs::path document = Sample();
    const auto placeOfController = [&] {
        std::ifstream in(document);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find("type=\"9TV40\"");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('>', at) - at);
    };
    ASSERT_EQ(placeOfController(), "type=\"9TV40\" x=\"25\" y=\"0\"");
    const auto before = fs::last_write_time(document);
    Start({"-auto", document.string()}, [](CConfigApp&) { QApplication::processEvents(); });
    EXPECT_NE(fs::last_write_time(document), before) << "the file was written again";
    EXPECT_EQ(placeOfController(), "type=\"9TV40\" x=\"25\" y=\"0\"");
}

// "-auto" on a document that lost a loudspeaker while it was read does not
// write the rest over the file: it ends with a failing status, after naming
// what it could not read, and the file keeps every byte.
TEST_F(AppStartTest, AutoOnADocumentThatLostALoudspeakerLeavesTheFileAndFails)
{
    const std::string golden = TestSupport::ReadFile(Sample());
    const std::string frontRight = "angle=\"5.49779\"";
    ASSERT_NE(golden.find(frontRight), std::string::npos);
    const auto withAngle = [&](const std::string& angle, bool everyOne) {
        std::string text = golden;
        if (!everyOne)
            return text.replace(text.find(frontRight), frontRight.size(), "angle=\"" + angle + "\"");
        return std::regex_replace(text, std::regex("angle=\"[^\"]*\""), "angle=\"" + angle + "\"");
    };
    const struct {
        const char* angle;
        bool everyOne;
    } cases[] = {{"nan", false}, {"inf", false}, {"-inf", false}, {"left", false}, {"nan", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.angle) + (c.everyOne ? " on every loudspeaker" : " on one loudspeaker"));
        const fs::path document = sandbox / "lost.ovl";
        const std::string damaged = withAngle(c.angle, c.everyOne);
        {
            std::ofstream(document, std::ios::binary) << damaged;
        }
        MFCUtil::CResponder::Instance().Reset();
        const Outcome outcome = Start({"-auto", document.string()}, [](CConfigApp&) { QApplication::processEvents(); });
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(TestSupport::ReadFile(document) == damaged) << "the file is as it was";
        const bool named = std::any_of(outcome.questions.begin(), outcome.questions.end(), [](const std::string& text) {
            return text.find("was not saved again") != std::string::npos &&
                   text.find("Illegal \"angle\" attribute for product") != std::string::npos;
        });
        EXPECT_TRUE(named) << ::testing::PrintToString(outcome.questions);
    }
}

// "-auto" whose save fails ends, after saying why, with a failing status the
// calling script sees, the document as it was and nothing left beside it. The
// program runs as a user runs it, offscreen, where it answers its messages
// itself.
class AutoWhoseSaveFailsTest : public AppStartTest {
protected:
    // Whether this process may mount a file system of its own (a tmpfs in a
    // private mount namespace) at `folder`.
    static bool MayMountAt(const fs::path& folder)
    {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                                QStringLiteral("private"), QStringLiteral("mount"), QStringLiteral("-t"),
                                                QStringLiteral("tmpfs"), QStringLiteral("tmpfs"),
                                                QString::fromStdString(folder.string())});
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    // Runs "-auto" on the program set up in `program`; false when it did not end.
    static bool RunsToItsEnd(QProcess& program)
    {
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start();
        if (!program.waitForStarted())
            return false;
        if (program.waitForFinished(120000))
            return true;
        program.kill();
        program.waitForFinished();
        return false;
    }
};

// On a full file system of its own: the document copied onto a small tmpfs,
// which a filler then fills.
TEST_F(AutoWhoseSaveFailsTest, OnAFullFileSystem)
{
    const fs::path document = Sample();
    const fs::path small = sandbox / "small";
    fs::create_directories(small);
    if (!MayMountAt(small))
        GTEST_SKIP() << "no file system may be mounted here (unshare --mount was refused)";
    QProcess program;
    program.setProgram(QStringLiteral("unshare"));
    program.setArguments({QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$1\" && cp \"$2\" \"$1/lounge.ovl\" && "
                                         "{ cat /dev/zero > \"$1/filler\" 2>/dev/null; exec \"$3\" -auto \"$1/lounge.ovl\"; }"),
                          QStringLiteral("sh"), QString::fromStdString(small.string()),
                          QString::fromStdString(document.string()), QStringLiteral(SYSLOOM_PROGRAM)});
    ASSERT_TRUE(RunsToItsEnd(program)) << "the program does not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
}

// Under a file size limit the document's text passes.
TEST_F(AutoWhoseSaveFailsTest, UnderAFileSizeLimit)
{
    const fs::path document = Sample();
    const std::string original = TestSupport::ReadFile(document);
    QProcess program;
    program.setProgram(QStringLiteral(SYSLOOM_PROGRAM));
    program.setArguments({QStringLiteral("-auto"), QString::fromStdString(document.string())});
    const rlim_t below = static_cast<rlim_t>(original.size() / 2);
    program.setChildProcessModifier([below] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{below, below};
        setrlimit(RLIMIT_FSIZE, &bound);
    });
    ASSERT_TRUE(RunsToItsEnd(program)) << "the program does not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_EQ(TestSupport::ReadFile(document), original) << "the document is as it was";
    for (const auto& entry : fs::directory_iterator(document.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".lounge.ovl.")) << entry.path();
}

TEST_F(AppStartTest, TheHoverHelpChoiceIsKeptForTheNextStart)
{
    // The switch is the help pop-up's; the options page changes it.
    const auto hoverHelp = [] { return MFCUtil::CTooltipBase::Instance().automaticHoverTips; };
    const auto choose = [](bool on) { CGeneralOptions(MFCUtil::CTooltipBase::Instance().automaticHoverTips).SetHoverHelp(on); };
    Start({}, [&](CConfigApp&) {
        EXPECT_FALSE(hoverHelp()) << "off until the user turns it on";
        choose(true);
    });
    Start({}, [&](CConfigApp&) {
        EXPECT_TRUE(hoverHelp());
        EXPECT_TRUE(ProgramSettings::AutoToolTip());
        choose(false);
    });
    Start({}, [&](CConfigApp&) {
        EXPECT_FALSE(hoverHelp());
        EXPECT_FALSE(ProgramSettings::AutoToolTip());
    });
}

TEST_F(AppStartTest, TheExplorerShowsTheDocumentsSettingsTreeAndAFoldersItems)
{
    const Outcome outcome = Start({Sample().string()}, [](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        frame.SetDisplayMode(1);
        auto& explorer = dynamic_cast<CExplorerView&>(frame.GetExplorer());
        ASSERT_TRUE(explorer.GetWindow()->isVisible());
        CPropertyTree& tree = explorer.GetTree();
        CExplorerRightList& list = explorer.GetList();
        ASSERT_FALSE(SystemProducts().empty());
        CProduct* product = SystemProducts().front();
        CItem* productRoot = product->GetRootItem();
        ASSERT_NE(productRoot, nullptr);
        QTreeWidgetItem* top = tree.FindTreeItem(productRoot);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->text(0).toStdString(), productRoot->GetName());
        // A screen reader has a name for each pane.
        EXPECT_EQ(UiCheck::UnnamedFocusable(*explorer.GetWindow()), std::vector<std::string>{});

        // The user opens the product's folder and clicks two of its folders in turn.
        std::vector<CItem*> folders;
        for (CItem* child = productRoot->GetFirstChild(); child; child = child->GetNextSibling())
            if (child->IsFolder() && tree.FindTreeItem(child))
                folders.push_back(child);
        ASSERT_GE(folders.size(), 2u);
        top->setExpanded(true);
        auto click = [&](CItem* folder) {
            const QRect cell = tree.visualItemRect(tree.FindTreeItem(folder));
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
        };
        auto rowsOf = [](CItem* folder) {
            int count = 0;
            for (CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling())
                ++count;
            return count;
        };
        click(folders[0]);
        EXPECT_EQ(list.GetFolder(), folders[0]);
        EXPECT_EQ(list.GetRowCount(), rowsOf(folders[0]));
        click(folders[1]);
        EXPECT_EQ(list.GetFolder(), folders[1]);
        EXPECT_EQ(list.GetItemObject(0), folders[1]->GetFirstChild());

        // Back and Forward walk the folders visited.
        EXPECT_TRUE(frame.RunCommand(AppCommand::PreviousPage));
        EXPECT_EQ(list.GetFolder(), folders[0]);
        EXPECT_TRUE(frame.RunCommand(AppCommand::NextPage));
        EXPECT_EQ(list.GetFolder(), folders[1]);

        // A product that goes takes its folders with it, and the list lets go of them.
        const Util::String name = productRoot->GetName();
        CProduct::Destroy(product);
        EXPECT_EQ(list.GetFolder(), nullptr);
        EXPECT_EQ(list.GetRowCount(), 0);
        EXPECT_TRUE(tree.findItems(QString::fromStdString(name), Qt::MatchExactly).isEmpty());
    });
    EXPECT_TRUE(outcome.started);
}

TEST_F(AppStartTest, TheExplorerIsMadeWhenFirstShownWithTheSettingsTreeAsItIsThen)
{
    // A developer's start has the explorer's column switches in the View menu,
    // which the idle pass updates: they wait for the explorer too.
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer's start" : "ordinary start");
        std::vector<std::string> arguments{Sample().string()};
        if (developer)
            arguments.insert(arguments.begin(), "-m");
        const Outcome outcome = Start(arguments, [](CConfigApp& app) {
            CMainFrame& frame = *app.GetMainFrame();
            frame.OnIdleUpdate();
            for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
                emit menu->aboutToShow();  // each menu opened, as a user looks through them
            EXPECT_EQ(frame.GetExplorerIfMade(), nullptr) << "the wizard view shown since the start";
            CProduct* product = nullptr;
            for (CProduct* candidate : SystemProducts())
                if (candidate->GetRootItem())
                    product = candidate;
            ASSERT_NE(product, nullptr);
            const QString name = QString::fromStdString(product->GetRootItem()->GetName());

            frame.SetDisplayMode(1);
            auto& explorer = dynamic_cast<CExplorerView&>(frame.GetExplorer());
            ASSERT_TRUE(explorer.GetWindow()->isVisible());
            EXPECT_NE(explorer.GetTree().FindTreeItem(product->GetRootItem()), nullptr);
            EXPECT_FALSE(explorer.GetTree().findItems(name, Qt::MatchExactly).isEmpty());
        });
        EXPECT_TRUE(outcome.started);
    }
}

TEST_F(AppStartTest, AProductsCategoriesArePropertyListPagesOfTheMainWindow)
{
    const Outcome outcome = Start({Sample().string()}, [](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        std::vector<CListPropertiesView*> views;
        for (CPropertyPageInfo* page : frame.GetPages())
            if (auto* view = dynamic_cast<CListPropertiesView*>(page))
                views.push_back(view);
        ASSERT_FALSE(views.empty());
        CListPropertiesView& view = *views.front();
        CItem* folder = view.GetProduct()->GetRootItem()->Find(view.GetCategory().c_str());
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(view.GetTitle(), view.GetProduct()->GetDefaultName() + " " + view.GetCategoryWord() + " properties");
        ASSERT_TRUE(frame.ShowPage(&view, true));
        EXPECT_TRUE(view.isVisible());
        EXPECT_EQ(view.GetList()->GetFolder(), folder);
        EXPECT_GT(view.GetList()->GetRowCount(), 0);
        EXPECT_TRUE(view.GetList()->isVisible());
        EXPECT_LE(view.GetList()->width(), CListPropertiesView::MAX_LIST_WIDTH);
    });
    EXPECT_TRUE(outcome.started);
}

// What a product's page answers the top bar and the page steps, whether it is
// made yet or not.
struct PageAnswers {
    std::string title, info;
    bool available, ready, done;
    int sortOrder;
    bool operator==(const PageAnswers&) const = default;
};

std::vector<PageAnswers> AnswersOf(const std::vector<CPropertyPageInfo*>& pages)
{
    std::vector<PageAnswers> answers;
    for (const CPropertyPageInfo* page : pages)
        answers.push_back({page->GetTitle().c_str(), page->GetInfoText().c_str(), page->IsAvailable(),
                           page->IsReady(), page->IsDone(), page->GetSortOrder()});
    return answers;
}

// A document's products bring dozens of pages; each is made when the user
// first goes to it, and until then answers the top bar, the page steps and
// the breadcrumb trail as the made page does, in each state of the View
// menu's review and property pages.
TEST_F(AppStartTest, AProductsPagesAreMadeWhenFirstNeededAndAnswerAsTheMadePageDoes)
{
    const Outcome outcome = Start({Sample().string()}, [](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        const std::vector<CPropertyPageInfo*> listed = frame.GetListedPages();
        std::size_t productPages = 0;
        std::set<std::type_index> kinds;
        for (CPropertyPageInfo* page : listed)
            if (page->GetOwner()) {
                ++productPages;
                EXPECT_NE(dynamic_cast<CPageStandIn*>(page), nullptr) << page->GetTitle().c_str();
            }
        ASSERT_GE(productPages, 8u);
        EXPECT_TRUE(frame.findChildren<CListPropertiesView*>().isEmpty());
        // Visited so far, as a document records it: some of the pages done.
        frame.SetPagesDone(static_cast<int>(listed.size() / 2));
        ASSERT_TRUE(dynamic_cast<CPageStandIn*>(listed[listed.size() / 2]) &&
                    dynamic_cast<CPageStandIn*>(listed[listed.size() / 2 + 1]));

        // The View menu's two switches, each way.
        const std::vector<std::pair<int, int>> states{{0, 0}, {AppCommand::ReviewPages, 0},
                                                      {AppCommand::ReviewPages, AppCommand::PropertyPages},
                                                      {0, AppCommand::PropertyPages}};
        std::vector<std::vector<PageAnswers>> before;
        std::vector<Util::String> trails;
        for (const auto& [first, second] : states) {
            for (const int command : {first, second}) {
                if (command) {
                    ASSERT_TRUE(frame.RunCommand(command));
                }
            }
            before.push_back(AnswersOf(frame.GetListedPages()));
            trails.push_back(CBreadcrumbTrail::BuildMarkup(frame.GetListedPages(), nullptr));
            for (const int command : {first, second})
                if (command)
                    frame.RunCommand(command);
        }
        std::vector<int> ids;
        for (CPropertyPageInfo* page : listed)
            ids.push_back(MFCUtil::GetControlId(page->GetWnd()));

        const std::vector<CPropertyPageInfo*> made = frame.GetPages();
        ASSERT_EQ(made.size(), listed.size());
        for (std::size_t index = 0; index < made.size(); ++index) {
            EXPECT_EQ(dynamic_cast<CPageStandIn*>(made[index]), nullptr);
            EXPECT_EQ(MFCUtil::GetControlId(made[index]->GetWnd()), ids[index]) << made[index]->GetTitle().c_str();
            if (made[index]->GetOwner())
                kinds.insert(typeid(*made[index]));
        }
        EXPECT_GE(kinds.size(), 5u);
        for (std::size_t state = 0; state < states.size(); ++state) {
            SCOPED_TRACE(state);
            for (const int command : {states[state].first, states[state].second})
                if (command)
                    frame.RunCommand(command);
            const std::vector<PageAnswers> after = AnswersOf(frame.GetListedPages());
            ASSERT_EQ(after.size(), before[state].size());
            for (std::size_t index = 0; index < after.size(); ++index)
                EXPECT_EQ(after[index], before[state][index]) << after[index].title;
            EXPECT_EQ(CBreadcrumbTrail::BuildMarkup(frame.GetListedPages(), nullptr), trails[state]);
            for (const int command : {states[state].first, states[state].second})
                if (command)
                    frame.RunCommand(command);
        }
    });
    EXPECT_TRUE(outcome.started);
}

// The next page from the Products page is made as the user goes there, and
// that page only, in its stand-in's place: the same place in the sequence, the
// same number (the trail's links and the page commands find it), the page
// area's size.
TEST_F(AppStartTest, ThePageTheUserGoesToIsMadeInItsStandInsPlaceAndNoOther)
{
    const Outcome outcome = Start({Sample().string()}, [](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        ASSERT_TRUE(frame.ShowPage(&frame.GetProductsPart().GetPage(), true));
        CPropertyPageInfo* next = frame.GetNextPage();
        ASSERT_NE(dynamic_cast<CPageStandIn*>(next), nullptr);
        const int index = frame.IndexOfPage(next);
        const int id = MFCUtil::GetControlId(next->GetWnd());
        const QPointer<QWidget> standIn = next->GetWnd();
        const std::size_t standIns = std::count_if(
            frame.GetListedPages().begin(), frame.GetListedPages().end(),
            [](CPropertyPageInfo* page) { return dynamic_cast<CPageStandIn*>(page) != nullptr; });

        // As the information bar's "next page" link goes on.
        ASSERT_TRUE(frame.RunCommand(AppCommand::NextPageNoCheck));
        QApplication::processEvents();
        CPropertyPageInfo* shown = frame.GetCurrentPage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(dynamic_cast<CPageStandIn*>(shown), nullptr);
        EXPECT_TRUE(standIn.isNull());
        EXPECT_EQ(frame.IndexOfPage(shown), index);
        EXPECT_EQ(MFCUtil::GetControlId(shown->GetWnd()), id);
        EXPECT_EQ(frame.FindPageByWindowId(id), shown);
        EXPECT_TRUE(shown->GetWnd()->isVisible());
        EXPECT_TRUE(shown->IsDone());
        EXPECT_EQ(shown->GetWnd()->size(), frame.GetPageAreaSize());
        EXPECT_EQ(std::count_if(frame.GetListedPages().begin(), frame.GetListedPages().end(),
                                [](CPropertyPageInfo* page) { return dynamic_cast<CPageStandIn*>(page) != nullptr; }),
                  static_cast<std::ptrdiff_t>(standIns - 1));

        // Back and forth: the made page is kept, not made again.
        ASSERT_TRUE(frame.RunCommand(AppCommand::PreviousPage));
        ASSERT_TRUE(frame.RunCommand(AppCommand::NextPageNoCheck));
        EXPECT_EQ(frame.GetCurrentPage(), shown);
    });
    EXPECT_TRUE(outcome.started);
}

// The File menu's recent files, as the user opens them: the File menu shows
// them, the current document's own entry offers to revert to its saved
// version, and a file that is gone says so and leaves the list.
TEST_F(AppStartTest, RecentFilesReopenRevertAndForgetAFileThatIsGone)
{
    const fs::path lounge = Sample();
    const fs::path den = sandbox / "den.ovl";
    fs::copy_file(lounge, den, fs::copy_options::overwrite_existing);
    const Outcome outcome = Start({lounge.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        CAppDocument& document = *app.GetDocument();
        ASSERT_TRUE(document.OnOpenDocument(den.string()));
        auto* file = frame.findChild<QMenu*>(QStringLiteral("FileMenu"));
        auto* recent = frame.findChild<QMenu*>(QStringLiteral("RecentFilesMenu"));
        ASSERT_TRUE(file && recent);
        auto entries = [&] {
            emit file->aboutToShow();
            std::vector<std::string> texts;
            for (QAction* item : recent->actions())
                texts.push_back(item->text().toStdString());
            return texts;
        };
        auto choose = [&](int index) {
            emit file->aboutToShow();
            ASSERT_LT(index, recent->actions().size());
            ASSERT_TRUE(recent->menuAction()->isEnabled() && recent->actions()[index]->isEnabled());
            recent->actions()[index]->trigger();
        };
        EXPECT_EQ(entries(), (std::vector<std::string>{"&1 " + den.string(), "&2 " + lounge.string()}));

        // The current document's entry: No keeps the changes, Yes reverts
        // without asking to save them.
        MFCUtil::CResponder& responder = MFCUtil::CResponder::Instance();
        const std::string revert = "Do you wish to revert to the saved version of\n" + den.string() + "?";
        GetFirstProduct()->SetName("Den");
        document.SetModifiedFlag(true);
        responder.Reset();
        responder.SetUnattended(true);
        responder.ScriptResult(MFCUtil::IDNO);
        choose(0);
        ASSERT_EQ(responder.Asked().size(), 1u);
        EXPECT_EQ(responder.Asked()[0].text.toStdString(), revert);
        EXPECT_TRUE(document.IsModified());
        responder.ScriptResult(MFCUtil::IDYES);
        choose(0);
        ASSERT_EQ(responder.Asked().size(), 2u);
        EXPECT_EQ(responder.Asked()[1].text.toStdString(), revert);
        EXPECT_FALSE(document.IsModified());
        EXPECT_EQ(document.GetPathName(), den.string());

        // Another entry opens that document, which moves to the top.
        choose(1);
        EXPECT_EQ(document.GetPathName(), lounge.string());
        EXPECT_EQ(entries(), (std::vector<std::string>{"&1 " + lounge.string(), "&2 " + den.string()}));

        // A file that is gone, with unsaved work open: nothing is closed
        // and no save is asked for; the user is told and chooses whether
        // the entry goes.
        fs::remove(den);
        GetFirstProduct()->SetName("Den");
        document.SetModifiedFlag(true);
        const CProduct* controller = GetFirstProduct();
        ASSERT_NE(controller, nullptr);
        const auto workKept = [&] {
            EXPECT_TRUE(document.IsModified());
            EXPECT_EQ(document.GetPathName(), lounge.string());
            EXPECT_EQ(GetFirstProduct(), controller);
        };
        const std::string gone = "Could not load \"" + den.string() +
                                 "\".\nThe file no longer exists.\n\nDo you want to remove it from the recent files?";
        for (const int answer : {MFCUtil::IDNO, MFCUtil::IDYES}) {
            const size_t askedBefore = responder.Asked().size();
            responder.ScriptResult(answer);
            choose(1);
            ASSERT_EQ(responder.Asked().size(), askedBefore + 1);
            EXPECT_EQ(responder.Asked().back().text.toStdString(), gone);
            workKept();
        }
        EXPECT_EQ(responder.Asked().size(), 4u) << "no question but the missing file's";
        EXPECT_EQ(entries(), (std::vector<std::string>{"&1 " + lounge.string()}));

        // The current document's own file gone: no revert empties the work.
        fs::copy_file(lounge, den);
        ASSERT_TRUE(document.OnOpenDocument(den.string()));
        GetFirstProduct()->SetName("Den");
        document.SetModifiedFlag(true);
        fs::remove(den);
        responder.ScriptResult(MFCUtil::IDNO);
        choose(0);
        EXPECT_EQ(responder.Asked().back().text.toStdString(), gone);
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(document.GetPathName(), den.string());
        EXPECT_NE(GetFirstProduct(), nullptr);
        responder.ScriptResult(MFCUtil::IDYES);
        choose(0);
        EXPECT_EQ(entries(), (std::vector<std::string>{"&1 " + lounge.string()}));
        document.SetModifiedFlag(false);
    });
    EXPECT_TRUE(outcome.started);
    // The list is the program's setting: the next run offers it again.
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    EXPECT_EQ(WinUtil::_CStatic<Util::String>::Get("Recent File List", "File1", ""), lounge.string());
    EXPECT_EQ(WinUtil::_CStatic<Util::String>::Get("Recent File List", "File2", ""), "");
}

// What a window shows of an open: its file's name and a bar that moves as
// the products are made.
struct OpenProgressSeen {
    std::vector<std::string> labels;
    std::vector<int> values;
    // The window's paints, and those after which its bar on the screen was
    // not what a fresh drawing of the bar shows.
    int paints = 0;
    std::vector<int> unlikeAFreshBar;
};

// Records what the open's progress window painted.
class OpenProgressWatch : public QObject {
public:
    explicit OpenProgressWatch(OpenProgressSeen& seen) : seen(seen) { qApp->installEventFilter(this); }
    ~OpenProgressWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->window()->objectName() != "openProgress")
            return false;
        if (event->type() == QEvent::UpdateRequest && widget->isWindow() && !painting) {
            // The window paints what it was asked to, then its bar is looked at.
            painting = true;
            QCoreApplication::sendEvent(widget, event);
            painting = false;
            auto* bar = widget->findChild<QProgressBar*>();
            // Before the window system shows the window, nothing is painted.
            if (bar && widget->windowHandle() && widget->windowHandle()->isExposed()) {
                ++seen.paints;
                const QImage screen = widget->screen()->grabWindow(widget->winId()).toImage();
                const QImage shown = screen.copy(QRect(bar->mapTo(widget, QPoint(0, 0)), bar->size()));
                if (shown.convertToFormat(QImage::Format_RGB32) !=
                    bar->grab().toImage().convertToFormat(QImage::Format_RGB32))
                    seen.unlikeAFreshBar.push_back(bar->value());
            }
            return true;
        }
        if (event->type() != QEvent::Paint)
            return false;
        if (auto* bar = qobject_cast<QProgressBar*>(widget))
            seen.values.push_back(bar->value());
        else if (auto* label = qobject_cast<QLabel*>(widget))
            seen.labels.push_back(label->text().toStdString());
        return false;
    }

private:
    OpenProgressSeen& seen;
    bool painting = false;
};

// The sample with sources added after its controller, each a product of its own.
fs::path WithSources(const fs::path& sample, const fs::path& file, int sources)
{
    std::ifstream in(sample, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string added;
    for (int source = 0; source < sources; ++source)
        added += "    <source id=\"" + std::to_string(100000 + source) + "\" name=\"DRV2\" type=\"DRV2\" />\n";
    text.insert(text.find("    <source id=\"0x1b\""), added);
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// A large document opens with a window that names it and whose bar follows
// the products as they are made, and the window is gone when the open ends;
// a small one opens without it, and so does a large one read without the
// main window's shell (as the conversion run reads it).
TEST_F(AppStartTest, ALargeDocumentOpensWithItsProgressShown)
{
    const fs::path lounge = Sample();
    const fs::path large = WithSources(lounge, sandbox / "large.ovl", 400);
    const Outcome outcome = Start({lounge.string()}, [&](CConfigApp& app) {
        CAppDocument& document = *app.GetDocument();
        const auto progressWindows = [&] {
            int shown = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                shown += window->objectName() == "openProgress" && window->isVisible();
            return shown;
        };
        struct Case {
            fs::path file;
            bool shown;
            bool headless = false;
        };
        IModelShell& windows = GetModelShell();
        for (const Case& open : {Case{large, true}, Case{lounge, false}, Case{large, false, true}}) {
            SCOPED_TRACE(open.file.string() + (open.headless ? " headless" : ""));
            OpenProgressSeen seen;
            {
                OpenProgressWatch watch(seen);
                if (open.headless) {
                    // The windows of the products before go with the windows' shell.
                    document.OnNewDocument();
                    SetModelShell(nullptr);
                }
                const bool opened = document.OnOpenDocument(open.file.string());
                if (open.headless) {
                    // Its products have no windows: they go before the windows' shell is back.
                    document.OnNewDocument();
                    SetModelShell(&windows);
                }
                ASSERT_TRUE(opened);
            }
            EXPECT_EQ(progressWindows(), 0);
            if (!open.shown) {
                EXPECT_TRUE(seen.values.empty());
                EXPECT_TRUE(seen.labels.empty());
                continue;
            }
            EXPECT_GT(SystemProducts().size(), 400u);
            ASSERT_FALSE(seen.labels.empty());
            EXPECT_EQ(seen.labels.front(), "Opening \"large.ovl\"...");
            ASSERT_GE(seen.values.size(), 10u);
            EXPECT_TRUE(std::is_sorted(seen.values.begin(), seen.values.end()));
            EXPECT_LE(seen.values.front(), 10);
            int largestStep = 0;
            for (std::size_t step = 1; step < seen.values.size(); ++step)
                largestStep = std::max(largestStep, seen.values[step] - seen.values[step - 1]);
            EXPECT_LE(largestStep, 10) << "the bar jumps by more than a tenth";
            EXPECT_GE(seen.values.back(), 95);
            EXPECT_EQ(seen.values.back(), 100) << "the bar ends full";
            EXPECT_GE(seen.paints, 10);
            EXPECT_EQ(seen.unlikeAFreshBar, std::vector<int>()) << "the bar's values shown unlike a fresh drawing";
        }
    });
    EXPECT_TRUE(outcome.started);
}

// Showing a large open's window paints that window alone: the main window
// keeps what it showed until the open has ended, whether the document opened
// or was refused, and then shows what the open left.
TEST_F(AppStartTest, TheMainWindowPaintsOnceALargeOpenHasEnded)
{
    const fs::path lounge = Sample();
    const fs::path large = WithSources(lounge, sandbox / "large.ovl", 400);
    // The same, with an identity that is no number after most of its products.
    const fs::path damaged = sandbox / "damaged.ovl";
    {
        std::ifstream in(large, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string last = "<source id=\"100399\"";
        ASSERT_NE(text.find(last), std::string::npos);
        text.replace(text.find(last), last.size(), "<source id=\"1003x9\"");
        std::ofstream(damaged, std::ios::binary) << text;
    }
    const Outcome outcome = Start({lounge.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        CAppDocument& document = *app.GetDocument();
        // Paints of the main window's widgets, and of the open's window.
        struct PaintWatch : QObject {
            const QWidget* mainWindow = nullptr;
            int mainWindowPaints = 0;
            int progressPaints = 0;
            bool eventFilter(QObject* object, QEvent* event) override
            {
                auto* widget = qobject_cast<QWidget*>(object);
                if (event->type() != QEvent::Paint || !widget)
                    return false;
                mainWindowPaints += widget->window() == mainWindow;
                progressPaints += widget->window()->objectName() == "openProgress";
                return false;
            }
        };
        const auto settled = [&] {
            auto* idleTimer = frame.findChild<QTimer*>(QStringLiteral("idleUpdate"));
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(QTest::qWaitFor([idleTimer] { return !idleTimer->isActive(); }, 30000));
                QApplication::processEvents();
            }
        };
        const auto onScreen = [&] {
            return frame.screen()->grabWindow(frame.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto afresh = [&] { return frame.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        for (const bool opens : {true, false}) {
            SCOPED_TRACE(opens ? "opened" : "refused");
            ASSERT_TRUE(document.OnOpenDocument(lounge.string()));
            settled();
            ASSERT_TRUE(onScreen() == afresh());
            const std::size_t asked = MFCUtil::CResponder::Instance().Asked().size();
            PaintWatch paints;
            paints.mainWindow = &frame;
            qApp->installEventFilter(&paints);
            EXPECT_EQ(document.OnOpenDocument((opens ? large : damaged).string()), opens);
            qApp->removeEventFilter(&paints);
            EXPECT_GT(paints.progressPaints, 0) << "the open's window was not shown";
            EXPECT_EQ(paints.mainWindowPaints, 0) << "the main window painted during the open";
            EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().size(), asked + (opens ? 0 : 1));
            EXPECT_EQ(SystemProducts().size() > 400, opens);
            settled();
            EXPECT_TRUE(onScreen() == afresh()) << "the main window does not show what the open left";
        }
    });
    EXPECT_TRUE(outcome.started);
}

// A large open shows its window without a word on the program's output: the
// window has its size before the window system makes it.
TEST_F(AppStartTest, ALargeOpenShowsItsWindowWithoutMessages)
{
    const fs::path lounge = Sample();
    const fs::path large = WithSources(lounge, sandbox / "large.ovl", 400);
    const Outcome outcome = Start({lounge.string()}, [&](CConfigApp& app) {
        static std::vector<std::string> messages;
        messages.clear();
        OpenProgressSeen seen;
        bool opened = false;
        {
            OpenProgressWatch watch(seen);
            const QtMessageHandler before =
                qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                    messages.push_back(text.toStdString());
                });
            opened = app.GetDocument()->OnOpenDocument(large.string());
            qInstallMessageHandler(before);
        }
        EXPECT_TRUE(opened);
        EXPECT_GT(seen.paints, 0) << "the open's window was not shown";
        EXPECT_EQ(messages, std::vector<std::string>());
    });
    EXPECT_TRUE(outcome.started);
}

// Showing the open's window lets the window system paint it, but an idle pass
// that fell due before the open waits for its end: it would otherwise work on
// a document read up to its first products.
TEST_F(AppStartTest, AnIdlePassDueAsALargeOpenStartsSeesTheWholeDocument)
{
    const fs::path lounge = Sample();
    const fs::path large = WithSources(lounge, sandbox / "large.ovl", 400);
    const Outcome outcome = Start({lounge.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        auto* idleTimer = frame.findChild<QTimer*>(QStringLiteral("idleUpdate"));
        ASSERT_NE(idleTimer, nullptr);
        // The products each idle pass found when it began.
        struct PassWatch : QObject {
            std::vector<std::size_t> productsSeen;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Timer)
                    productsSeen.push_back(SystemProducts().size());
                return false;
            }
        } passes;
        idleTimer->installEventFilter(&passes);
        frame.RequestIdleUpdate();
        QThread::msleep(static_cast<unsigned long>(idleTimer->interval()) + 20);
        ASSERT_TRUE(app.GetDocument()->OnOpenDocument(large.string()));
        const std::size_t opened = SystemProducts().size();
        ASSERT_GT(opened, 400u);
        EXPECT_TRUE(passes.productsSeen.empty()) << "a pass ran during the open";
        ASSERT_TRUE(QTest::qWaitFor([idleTimer] { return !idleTimer->isActive(); }, 30000));
        idleTimer->removeEventFilter(&passes);
        ASSERT_FALSE(passes.productsSeen.empty()) << "the pass asked for before the open never ran";
        for (const std::size_t seen : passes.productsSeen)
            EXPECT_EQ(seen, opened);
    });
    EXPECT_TRUE(outcome.started);
}

namespace {

// Counts the paints each product window of the diagram gets.
// Counts the events of one type that the objects it watches receive.
class EventCount : public QObject {
public:
    explicit EventCount(QEvent::Type type) : type(type) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type;
        return false;
    }

    int count = 0;

private:
    QEvent::Type type;
};

class WindowPaints : public QObject {
public:
    explicit WindowPaints(const CProductCtrl& canvas)
    {
        for (CWndProduct* window : canvas.GetProductWindows()) {
            window->installEventFilter(this);
            painted[window] = 0;
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted[watched];
        return false;
    }
    int Painted() const
    {
        return static_cast<int>(
            std::count_if(painted.begin(), painted.end(), [](const auto& window) { return window.second > 0; }));
    }

    std::map<const QObject*, int> painted;
};

// The canvas as the screen shows it once the events due are handled.
QImage CanvasOnScreen(CMainFrame& frame, const CProductCtrl& canvas)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    return frame.screen()
        ->grabWindow(frame.winId())
        .toImage()
        .copy(QRect(canvas.mapTo(&frame, QPoint(0, 0)), canvas.size()))
        .convertToFormat(QImage::Format_RGB32);
}

// The canvas drawn afresh, its windows with it.
QImage CanvasAfresh(CProductCtrl& canvas)
{
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The idle pass after an open wires the system automatically, taking links
// away and making them again: a document saved as the wiring leaves it is
// opened, painted, wired and shown without any window painted again.
TEST_F(AppStartTest, TheWiringAfterAnOpenPaintsNoWindowItLeavesAsItWas)
{
    const fs::path sample = Sample();
    const fs::path wired = sandbox / "wired.ovl";
    const Outcome outcome = Start({sample.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        CAppDocument& document = *app.GetDocument();
        auto& part = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart());
        CProductCtrl& canvas = part.GetCanvas();
        // The test runs each idle pass itself, once the screen is painted.
        auto* idleUpdate = frame.findChild<QTimer*>(QStringLiteral("idleUpdate"));
        ASSERT_NE(idleUpdate, nullptr);
        const QSignalBlocker noTimedPass(idleUpdate);
        ASSERT_TRUE(frame.ShowPage(&part.GetPage(), true));
        // The window in front, as the window manager puts it.
        QApplication::setActiveWindow(&frame);
        frame.OnIdleUpdate();
        ASSERT_TRUE(document.IsAutoWiringDone());
        // The document as the wiring leaves it, opened again.
        ASSERT_TRUE(document.OnSaveDocument(wired.string()));
        ASSERT_TRUE(document.OnOpenDocument(wired.string()));
        ASSERT_FALSE(document.IsAutoWiringDone());
        CanvasOnScreen(frame, canvas);
        WindowPaints paints(canvas);
        frame.OnIdleUpdate();
        ASSERT_TRUE(document.IsAutoWiringDone());
        const QImage shown = CanvasOnScreen(frame, canvas);
        EXPECT_EQ(paints.Painted(), 0) << "of " << paints.painted.size() << " windows";
        EXPECT_TRUE(shown == CanvasAfresh(canvas));
    });
    EXPECT_TRUE(outcome.started);
}

// An open whose automatic wiring changes the diagram (a document saved with
// its comms bus undone, the comms links shown) shows the wired system in its
// first picture: the idle pass due as the window is about to paint runs
// first, so no product window is painted twice and the screen equals the
// window drawn afresh. This holds whichever comes first: the repaints the
// open's shown windows ask for, or the main window's paint (with the idle
// pass it brings forward) that was pending already.
TEST_F(AppStartTest, TheFirstPictureAfterAnOpenShowsTheSystemWired)
{
    const fs::path sample = Sample();
    const fs::path unwiredFile = sandbox / "unwired.ovl";
    const Outcome outcome = Start({sample.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        CAppDocument& document = *app.GetDocument();
        auto& part = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart());
        CProductCtrl& canvas = part.GetCanvas();
        auto* idleTimer = frame.findChild<QTimer*>(QStringLiteral("idleUpdate"));
        ASSERT_NE(idleTimer, nullptr);
        const auto passDone = [&] { return document.IsAutoWiringDone() && !idleTimer->isActive(); };
        ASSERT_TRUE(frame.ShowPage(&part.GetPage(), true));
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(QTest::qWaitFor(passDone, 30000));
        if (!canvas.IsShowingCommsConnections()) {
            ASSERT_TRUE(frame.RunCommand(CProductCtrl::ID_VIEW_COMMS));
        }
        for (CProduct* product : SystemProducts())
            for (CConnection* connector : product->GetConnections())
                if (connector->IsComms() && connector->IsConnected() &&
                    !connector->GetConnections().front()->GetProduct()->IsSpeaker())
                    connector->Disconnect();
        ASSERT_TRUE(document.OnSaveDocument(unwiredFile.string()));
        for (const bool mainWindowFirst : {false, true}) {
            SCOPED_TRACE(mainWindowFirst ? "the main window's paint first" : "events in the order they come");
            ASSERT_TRUE(document.OnOpenDocument(unwiredFile.string()));
            ASSERT_FALSE(document.IsAutoWiringDone());
            const QImage unwired = CanvasAfresh(canvas);
            WindowPaints paints(canvas);
            if (mainWindowFirst) {
                EventCount requests(QEvent::UpdateRequest);
                frame.installEventFilter(&requests);
                QCoreApplication::sendPostedEvents(&frame, QEvent::UpdateRequest);
                frame.removeEventFilter(&requests);
                ASSERT_GT(requests.count, 0) << "the open left the main window no paint to deliver first";
            }
            ASSERT_TRUE(QTest::qWaitFor(passDone, 30000));
            const QImage shown = CanvasOnScreen(frame, canvas);
            // Drawing afresh paints the windows too.
            const std::map<const QObject*, int> painted = paints.painted;
            const int windowsPainted = paints.Painted();
            ASSERT_FALSE(unwired == CanvasAfresh(canvas)) << "the wiring after this open changes nothing the diagram shows";
            EXPECT_TRUE(shown == CanvasAfresh(canvas));
            EXPECT_GT(windowsPainted, 0);
            for (const auto& [window, count] : painted)
                EXPECT_LE(count, 1) << static_cast<const QWidget*>(window)->windowTitle().toStdString();
        }
    });
    EXPECT_TRUE(outcome.started);
}

// Opening a document again while its page shows paints only what the open
// changed: the toolbars, the status bar, the menu bar and the resource bar
// whose tabs stay are not painted again, and the screen equals the window
// drawn afresh; the bar is painted again once its tabs change.
TEST_F(AppStartTest, AnOpenOntoThePageShownLeavesTheWindowsFrameUnpainted)
{
    const fs::path sample = Sample();
    const Outcome outcome = Start({sample.string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        CAppDocument& document = *app.GetDocument();
        auto& part = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart());
        CResourceBar& bar = part.GetView().GetResourceBar();
        auto* idleUpdate = frame.findChild<QTimer*>(QStringLiteral("idleUpdate"));
        ASSERT_NE(idleUpdate, nullptr);
        const QSignalBlocker noTimedPass(idleUpdate);
        ASSERT_TRUE(frame.ShowPage(&part.GetPage(), true));
        QApplication::setActiveWindow(&frame);
        const auto settle = [&] {
            frame.OnIdleUpdate();
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
        };
        const auto tabs = [&] {
            QStringList texts;
            for (int index = 0; index < bar.count(); ++index)
                texts << bar.tabText(index);
            return texts;
        };
        const auto onScreen = [&] {
            return frame.screen()->grabWindow(frame.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto afresh = [&] { return frame.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        settle();
        const QStringList withController = tabs();
        EventCount paints(QEvent::Paint);
        std::vector<QWidget*> frameParts;
        for (QToolBar* toolBar : frame.findChildren<QToolBar*>())
            frameParts.push_back(toolBar);
        frameParts.push_back(frame.statusBar());
        frameParts.push_back(frame.menuBar());
        for (QWidget* watched : frameParts)
            watched->installEventFilter(&paints);
        EventCount barPaints(QEvent::Paint);
        bar.installEventFilter(&barPaints);

        ASSERT_TRUE(document.OnOpenDocument(sample.string()));
        settle();
        EXPECT_EQ(tabs(), withController);
        EXPECT_EQ(paints.count, 0);
        EXPECT_EQ(barPaints.count, 0);
        EXPECT_TRUE(onScreen() == afresh());

        document.OnNewDocument();
        settle();
        EXPECT_NE(tabs(), withController);
        EXPECT_GT(barPaints.count, 0);
        EXPECT_TRUE(onScreen() == afresh());
        for (QWidget* watched : frameParts)
            watched->removeEventFilter(&paints);
        bar.removeEventFilter(&barPaints);
    });
    EXPECT_TRUE(outcome.started);
}

// With hover help on, a menu opened from the menu bar lies over the resource
// bar: the bar's tip goes, none shows while the menu is open, and the tips
// come back once it is closed.
TEST_F(AppStartTest, NoHoverTipWhileAMenuOfTheMenuBarIsOpen)
{
    const Outcome outcome = Start({Sample().string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        auto& part = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart());
        ASSERT_TRUE(frame.ShowPage(&part.GetPage(), true));
        QApplication::setActiveWindow(&frame);
        QApplication::processEvents();
        CResourceBar& bar = part.GetView().GetResourceBar();
        MFCUtil::CTooltipBase& tip = MFCUtil::CTooltipBase::Instance();
        tip.automaticHoverTips = true;
        QMenuBar* menuBar = frame.menuBar();
        auto* view = frame.findChild<QMenu*>(QStringLiteral("ViewMenu"));
        ASSERT_NE(view, nullptr);
        const auto open = [&] {
            QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(view->menuAction()).center());
            return view->isVisible();
        };
        // A point of the open menu over the bar.
        ASSERT_TRUE(open());
        const QRect covered = view->geometry() & QRect(bar.mapToGlobal(QPoint(0, 0)), bar.size());
        view->hide();
        QApplication::processEvents();
        ASSERT_FALSE(covered.isEmpty()) << "the menu opens over the bar";
        const QPoint point = covered.center();

        QCursor::setPos(point);
        ASSERT_TRUE(tip.UpdateFromCursor());
        ASSERT_TRUE(tip.isVisible());
        ASSERT_TRUE(open());
        for (const QPoint step : {QPoint(0, 0), QPoint(3, 2), QPoint(-3, 4)}) {
            QCursor::setPos(point + step);
            EXPECT_FALSE(tip.UpdateFromCursor());
            EXPECT_FALSE(tip.isVisible());
        }
        view->hide();
        QApplication::processEvents();
        QCursor::setPos(point);
        EXPECT_TRUE(tip.UpdateFromCursor());
        EXPECT_TRUE(tip.isVisible());
        tip.Hide();
    });
    EXPECT_TRUE(outcome.started);
}

// The window first shows with the page as it stays: the idle passes after it
// would otherwise lay the diagram out again and paint it all again.
TEST_F(AppStartTest, AStartWithADocumentLeavesTheDiagramAsItWasLaidOutForTheFirstPaint)
{
    const Outcome outcome = Start({Sample().string()}, [&](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        CProductCtrl& canvas = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart()).GetCanvas();
        EventCount resizes(QEvent::Resize);
        canvas.installEventFilter(&resizes);
        auto* idleTimer = frame.findChild<QTimer*>(QStringLiteral("idleUpdate"));
        ASSERT_NE(idleTimer, nullptr);
        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_TRUE(QTest::qWaitFor([idleTimer] { return !idleTimer->isActive(); }, 30000));
            QApplication::processEvents();
        }
        canvas.removeEventFilter(&resizes);
        ASSERT_TRUE(canvas.isVisible());
        EXPECT_EQ(resizes.count, 0) << "the diagram was laid out again after the window showed";
    });
    EXPECT_TRUE(outcome.started);
}

TEST_F(AppStartTest, CheckPortOffStartsNoScan)
{
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = false;
    WinUtil::CStaticObject::SaveAll();
    const Outcome outcome = Start({});
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.scanStarted);
}

// With setup installed and the update-check question never answered, the
// program neither asks nor starts setup: a check at start-up would hold the
// files setup is to replace. Updates are checked from the Help menu.
// The start-up scan counts as an operation: while its question waits for the
// user, File > New pressed as a screen reader presses it (past the box) is
// refused with a word. Once answered Yes, the scan, still on a silent port,
// gives way to the fetch it offered.
TEST_F(AppStartTest, ThePortScanHoldsCommandsUnderItsQuestionAndGivesWayToItsFetch)
{
    TestSupport::SimulatedProduct product("9TV40\rS/N 1");
    TestSupport::BootLoader::Options options;
    options.idAnswer = "9TV40";
    TestSupport::BootLoader loader(product, options);
    product.RunInRealTime();
    TestSupport::SimulatedProduct silent;
    silent.RunInRealTime();
    silent.InjectFault(TestSupport::SimulatedProduct::Fault::Silence, 0);
    // COM9, then COM10.
    fs::create_symlink(product.SlavePath(), sandbox / "dev" / "ttyUSB0");
    fs::create_symlink(silent.SlavePath(), sandbox / "dev" / "ttyUSB1");
    const std::string refusal = "The port scan is in progress.\nWait until it has ended, or stop it, and try again.";
    const struct {
        int answer;
        bool refused;  // File > New, pressed under the question
        bool fetched;  // the fetch dialog opened
    } cases[] = {
        {MFCUtil::IDNO, true, false},
        {MFCUtil::IDYES, true, true},
    };
    for (const auto& scan : cases) {
        SCOPED_TRACE(scan.answer);
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        bool asked = false;
        bool fetched = false;
        const Outcome outcome = Start({}, [&](CConfigApp& app) {
            MFCUtil::CResponder::Instance().SetHook(
                [&](const MFCUtil::Question& question) -> std::optional<MFCUtil::Answer> {
                    if (question.dialogClass && QString::fromLatin1(question.dialogClass->className()) ==
                                                    QStringLiteral("CFetchDialog"))
                        fetched = true;
                    if (asked || question.caption != QStringLiteral("Fetch from Product"))
                        return std::nullopt;
                    asked = true;
                    auto* file = app.GetMainFrame()->findChild<QMenu*>(QStringLiteral("FileMenu"));
                    QAccessibleInterface* menu = file ? QAccessible::queryAccessibleInterface(file) : nullptr;
                    for (int at = 0; menu && at < menu->childCount(); ++at) {
                        QAccessibleInterface* item = menu->child(at);
                        if (item && item->text(QAccessible::Name).startsWith(QStringLiteral("New")) &&
                            item->actionInterface())
                            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    }
                    QApplication::processEvents();
                    return MFCUtil::Answer{scan.answer, {}, {}};
                });
            EXPECT_TRUE(QTest::qWaitFor([&] { return asked && (fetched || !scan.fetched); }, 60000));
            MFCUtil::CResponder::Instance().SetHook({});
            app.GetPortScan().Stop(60000);
        });
        EXPECT_TRUE(asked);
        EXPECT_EQ(fetched, scan.fetched);
        EXPECT_EQ(std::count(outcome.questions.begin(), outcome.questions.end(), refusal), scan.refused ? 1 : 0)
            << ::testing::PrintToString(outcome.questions);
    }
}

TEST_F(AppStartTest, TheFirstStartOfTheInstalledProgramChecksNoUpdates)
{
    const fs::path log = InstallSetupThatLogsItsArguments();
    bool chooserShown = false;
    // Were the chooser shown: automatic checks, check now.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&chooserShown](QWidget*) { chooserShown = true; });
    const Outcome outcome = Start({});
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.mainWindowShown);
    EXPECT_FALSE(chooserShown);
    EXPECT_FALSE(fs::exists(log));
    MFCUtil::CResponder::Instance().Reset();
}

TEST_F(AppStartTest, StoreOrResaveWithoutADocumentEndsWithItsMessageAndNoWindow)
{
    for (const char* flag : {"-d", "-auto"}) {
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        const Outcome outcome = Start({flag});
        EXPECT_FALSE(outcome.started) << flag;
        EXPECT_NE(outcome.status, 0) << flag;
        EXPECT_FALSE(outcome.mainWindowShown) << flag;
        ASSERT_EQ(outcome.questions.size(), 1u) << flag;
        EXPECT_EQ(outcome.questions[0].rfind("You must specify a document in conjunction with the " +
                                                 std::string(flag) + " switch",
                                             0),
                  0u)
            << outcome.questions[0];
    }
}

// "-d" with no one to see the window: a store that did not happen (no product
// answers, or the document holds no controller) ends the program with a
// failing status after saying so, rather than leaving it waiting for ever.
TEST_F(AppStartTest, AnUnattendedStoreThatDidNotHappenEndsUnsuccessfully)
{
    const fs::path empty = sandbox / "empty.ovl";
    std::ofstream(empty) << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\"/>\n";
    const struct {
        fs::path document;
        std::string said;
    } cases[] = {
        {Sample(), "\"" + Sample().string() + "\" was not stored into the controller."},
        {empty, "\"" + empty.string() + "\" was not stored: it holds no controller."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document.string());
        MFCUtil::CResponder::Instance().Reset();
        const Outcome outcome =
            Start({"-d", c.document.string()}, [](CConfigApp&) { QApplication::processEvents(); });
        EXPECT_EQ(outcome.status, 1);
        // Followed by the errors of the run, when it ran.
        EXPECT_TRUE(std::any_of(outcome.questions.begin(), outcome.questions.end(),
                                [&](const std::string& question) { return question.rfind(c.said, 0) == 0; }))
            << ::testing::PrintToString(outcome.questions);

        // The program itself, offscreen, as a script starts it.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(SYSLOOM_PROGRAM), {QStringLiteral("-d"), QString::fromStdString(c.document.string())});
        const bool ended = Ends(program);
        EXPECT_TRUE(ended) << "the program waits for ever";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
    }
}

// "-d" before a user: a store that could not start is said, and once that is
// answered the program ends by itself, unsuccessfully, without waiting for
// the window to be closed.
TEST_F(AppStartTest, AnAttendedStoreThatDidNotHappenEndsByItselfOnceSaid)
{
    const fs::path empty = sandbox / "empty.ovl";
    std::ofstream(empty) << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\"/>\n";
    MFCUtil::CResponder::Instance().SetUnattended(false);
    MFCUtil::CResponder::Instance().SetHook([](const MFCUtil::Question& question) -> std::optional<MFCUtil::Answer> {
        if (question.kind != MFCUtil::Question::Kind::MessageBox)
            return std::nullopt;
        MFCUtil::Answer answer;
        answer.result = MFCUtil::IDOK;
        return answer;
    });
    // The event loop as the program runs it, left after a generous while
    // with a status of its own when nothing ends it.
    constexpr int kLeftWaiting = 99;
    int loopEnded = -1;
    const Outcome outcome = Start({"-d", empty.string()}, [&](CConfigApp&) {
        QObject guard;
        QTimer::singleShot(120000, &guard, [] { QCoreApplication::exit(kLeftWaiting); });
        loopEnded = QApplication::exec();
    });
    EXPECT_EQ(loopEnded, 1) << "the program waits for its window to be closed";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.questions, std::vector<std::string>{"\"" + empty.string() + "\" was not stored: it holds no controller."});
}

// "-d" as a user runs it on a desktop: the program on a display of the test's
// own, the controller on a pseudo-terminal chosen as the port. A store ends
// the program by itself with 0; a store that does not happen (a document not
// read whole or without a controller, another product on the port) is said,
// and once that is answered the program ends by itself with 1, the product
// not written to. The program is a process of its own, so the controller
// answers in real time: the user's settings of the line are its fastest (no
// pause between blocks) and the controller erases its memory at once, so
// that the store takes seconds, not the minutes of the default's pauses on a
// busy machine.
TEST_F(AppStartTest, StoreOnADisplayEndsByItselfAndRefusesADocumentNotReadWhole)
{
    if (const std::string missing = SetupTest::VirtualDisplay::Missing(); !missing.empty())
        GTEST_SKIP() << missing;
    SetupTest::VirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "the virtual display did not start";
    const std::string golden = TestSupport::ReadFile(Sample());
    const std::string frontRight = "angle=\"5.49779\"";
    ASSERT_NE(golden.find(frontRight), std::string::npos);
    std::string damaged = golden;
    damaged.replace(damaged.find(frontRight), frontRight.size(), "angle=\"nan\"");
    const std::string empty = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\"/>\n";
    const struct {
        const char* name;
        const std::string& text;
        int status;
        bool stored;
        const char* answering = "9TV40";
    } cases[] = {
        {"whole", golden, 0, true},
        {"lost a loudspeaker", damaged, 1, false},
        {"no controller", empty, 1, false},
        {"another product answers", golden, 1, false, "JLT11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::BootLoader::Options quick = TestSupport::BootLoader::ForModel(c.answering);
        quick.eraseSeconds = 0;
        TestSupport::ControllerOnLine controller(c.answering, quick);
        controller.Simulated().RunInRealTime();
        WinUtil::CStaticObject::SetProgramName("Configuration Program");
        WinUtil::CStaticObject::ResetAll();
        ProgramSettings::CommsPort() = controller.Path();
        ProgramSettings::CommsPortPicked() = true;
        ProgramSettings::TransferRate() = 115200;
        ProgramSettings::PacketDelay() = 0;
        WinUtil::CStaticObject::SaveAll();
        const fs::path document = sandbox / "lounge.ovl";
        {
            std::ofstream(document, std::ios::binary) << c.text;
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("DISPLAY"), display.Name());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SYSLOOM_PROGRAM), {QStringLiteral("-d"), QString::fromStdString(document.string())});
        ASSERT_TRUE(program.waitForStarted());
        // The refusal waits for its OK, as the user gives it (and any
        // question of the run its default): the program's end and status say
        // whether it was answered.
        const bool ended = c.stored ? Ends(program)
                                    : display.TypeIntoUntilItEnds(program, QStringLiteral("^Configuration Program$"),
                                                                  QStringLiteral("Return"));
        if (!ended && program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        const std::string errors = program.readAllStandardError().toStdString();
        EXPECT_TRUE(ended) << "the program waits for ever";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), c.status) << errors;
        bool written = false;
        for (const TestSupport::BootLoader::Command& command : controller.Loader().Commands())
            written = written || command.number == ProductCommands::eraseCommand ||
                      command.number == ProductCommands::writeCommand;
        EXPECT_EQ(written, c.stored) << "the product's memory written";
        EXPECT_TRUE(TestSupport::ReadFile(document) == c.text) << "the document is as it was";
    }
}

// Each command line of the program as a script or a terminal starts it: with
// no one to see a window (offscreen) or with no display at all. What needs no
// window runs without one; what needs one says so; each ends with the status
// that tells how it went.
TEST_F(AppStartTest, EachCommandLineEndsWithTheStatusThatSaysHowItWent)
{
    const fs::path empty = sandbox / "empty.ovl";
    std::ofstream(empty) << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\"/>\n";
    const fs::path document = Sample();
    // A document that lost a loudspeaker while it was read.
    const fs::path lost = sandbox / "lost.ovl";
    {
        std::string text = TestSupport::ReadFile(document);
        const std::string frontRight = "angle=\"5.49779\"";
        ASSERT_NE(text.find(frontRight), std::string::npos);
        TestSupport::WriteFile(lost, text.replace(text.find(frontRight), frontRight.size(), "angle=\"nan\""));
    }
    // A document whose parameter files cannot be written: their names are
    // folders already.
    const fs::path blocked = sandbox / "blocked" / "lounge.ovl";
    fs::create_directories(blocked.parent_path());
    fs::copy_file(document, blocked);
    for (int layout = 0; layout < 3; ++layout)
        fs::create_directories(blocked.string() + std::to_string(layout));
    // Documents that name the version that wrote them otherwise: a newer
    // one, and versions that are not four numbers.
    const auto writtenBy = [&](const char* name, const std::string& version) {
        const fs::path file = sandbox / name;
        std::string text = TestSupport::ReadFile(document);
        const std::size_t at = text.find("configversion=\"");
        const std::size_t end = text.find('"', at + 15);
        TestSupport::WriteFile(file, text.replace(at, end + 1 - at, "configversion=\"" + version + "\""));
        return file;
    };
    const fs::path newer = writtenBy("newer.ovl", "9.0.0.0");
    const std::string notUnderstood = "is not a version this program understands";
    // And one whose only product is no controller.
    const fs::path cdOnly = sandbox / "cd-only.ovl";
    TestSupport::WriteFile(cdOnly, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<document schema=\"5\">\n"
                                   "<source Pexil=\"CD\" id=\"0x1\" name=\"CD\" type=\"CDP10\" />\n</document>\n");
    // No display, or one named that does not answer (a stale DISPLAY).
    enum class Screen { Offscreen, None, Unanswered };
    // What a run that went well has written: the document again, or the
    // conversion's parameter texts beside it.
    enum class Writes { Nothing, Document, Parameters };
    const std::string noDisplay = "Sysloom: no display to show a window on (DISPLAY is not set); nothing was done.\n";
    const std::string unanswered = TestSupport::UnansweredDisplay();
    const std::string notAnswering =
        "Sysloom: no display to show a window on (DISPLAY " + unanswered + " does not answer); nothing was done.\n";
    const struct {
        std::vector<std::string> arguments;
        Screen screen;
        int status;
        std::string onStandardError;
        Writes writes = Writes::Nothing;
    } cases[] = {
        {{"--help"}, Screen::None, 0, ""},
        {{"--help"}, Screen::Unanswered, 0, ""},
        {{"--bogus"}, Screen::None, 2, "unknown option --bogus"},
        {{"-auto", empty.string()}, Screen::Offscreen, 1, "was not saved again: it holds no controller."},
        {{"-auto", empty.string()}, Screen::None, 1, "was not saved again: it holds no controller."},
        {{"-auto", document.string()}, Screen::None, 0, "", Writes::Document},
        {{"-auto", newer.string()}, Screen::None, 1,
         "was not saved again.\nIt was written by a newer version of the program (9.0.0.0)"},
        {{"-auto", writtenBy("three.ovl", "9.0.0").string()}, Screen::None, 1, notUnderstood},
        {{"-auto", writtenBy("lettered.ovl", "v9.0.0.0").string()}, Screen::None, 1, notUnderstood},
        {{"-auto", writtenBy("empty-version.ovl", "").string()}, Screen::None, 1, notUnderstood},
        {{"-auto", cdOnly.string()}, Screen::None, 1, "was not saved again: it holds no controller."},
        {{"-convert-OVL", document.string()}, Screen::None, 0, "", Writes::Parameters},
        {{"-convert-OVL"}, Screen::None, 1, "You must specify a document in conjunction with the -convert-OVL switch"},
        {{"-convert-OVL", empty.string()}, Screen::None, 1,
         "was not converted: it holds no controller whose parameters can be written."},
        {{"-convert-OVL", lost.string()}, Screen::None, 1,
         "was not converted.\nThese parts of the document could not be read and were left out:"},
        {{"-convert-OVL", blocked.string()}, Screen::None, 1, "Could not write the file " + blocked.string() + "0"},
        {{"-d", empty.string()}, Screen::Offscreen, 1, "was not stored: it holds no controller."},
        {{"-d", document.string()}, Screen::None, 1, noDisplay},
        {{document.string()}, Screen::None, 1, noDisplay},
        {{"-d", document.string()}, Screen::Unanswered, 1, notAnswering},
        {{document.string()}, Screen::Unanswered, 1, notAnswering},
        {{}, Screen::Unanswered, 1, notAnswering},
    };
    auto parameterText = [](const fs::path& beside, int layout) { return fs::path(beside.string() + std::to_string(layout)); };
    // A time long past, that a document written again no longer has.
    const fs::file_time_type longAgo = fs::last_write_time(document) - std::chrono::hours(24);
    for (const auto& c : cases) {
        std::string line = c.screen == Screen::None       ? "no display:"
                           : c.screen == Screen::Offscreen ? "offscreen:"
                                                           : "display not answering:";
        QStringList arguments;
        for (const std::string& argument : c.arguments) {
            line += " " + argument;
            arguments << QString::fromStdString(argument);
        }
        SCOPED_TRACE(line);
        // The document the run is about, whose parameter texts it may write.
        const fs::path target =
            !c.arguments.empty() && c.arguments.back().ends_with(".ovl") ? fs::path(c.arguments.back()) : document;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        if (c.screen == Screen::Offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (c.screen == Screen::Unanswered)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(unanswered));
        program.setProcessEnvironment(environment);
        fs::last_write_time(document, longAgo);
        const std::string bytes = fs::is_regular_file(target) ? TestSupport::ReadFile(target) : std::string();
        for (int layout = 0; layout < 3; ++layout)
            if (fs::is_regular_file(parameterText(target, layout)))
                fs::remove(parameterText(target, layout));
        program.start(QStringLiteral(SYSLOOM_PROGRAM), arguments);
        const bool ended = Ends(program);
        EXPECT_TRUE(ended) << "the program waits for ever";
        const std::string errors = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), c.status) << errors;
        EXPECT_NE(errors.find(c.onStandardError), std::string::npos) << errors;
        if (c.onStandardError == noDisplay || c.onStandardError == notAnswering) {
            EXPECT_EQ(errors, c.onStandardError) << "one line";
        }
        if (c.arguments == std::vector<std::string>{"--help"}) {
            EXPECT_EQ(program.readAllStandardOutput().toStdString().rfind("Usage: Sysloom", 0), 0u);
        }
        EXPECT_EQ(fs::last_write_time(document) != longAgo, c.writes == Writes::Document) << "the document saved again";
        if (c.writes != Writes::Document && fs::is_regular_file(target)) {
            EXPECT_TRUE(TestSupport::ReadFile(target) == bytes) << "the document as it was";
        }
        for (int layout = 0; layout < 3; ++layout)
            EXPECT_EQ(fs::is_regular_file(parameterText(target, layout)), c.writes == Writes::Parameters)
                << "parameter text " << layout;
    }
}

// A runtime folder this user cannot write in ("su" without "-" keeps another
// user's): the program goes on with its folder for temporary files, and ends
// with the status of what it was asked, never an abort.
TEST_F(AppStartTest, ARuntimeFolderThatCannotBeWrittenGivesWayToTheTemporaryFolder)
{
    const fs::path document = Sample();
    const fs::path own = TestSupport::SandboxWithoutRuntimeFolder(sandbox / "su");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORVANE_SANDBOX"), QString::fromStdString(own.string()));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        if (!TestSupport::KeepToPermissionsInProgram())
            std::_Exit(99);
    });
    program.start(QStringLiteral(SYSLOOM_PROGRAM), {QStringLiteral("-auto"), QString::fromStdString(document.string())});
    const bool ended = Ends(program);
    ASSERT_TRUE(ended) << "the program waits for ever";
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_FALSE(fs::exists(own / "runtime"));
}

// A sandbox this user cannot write in at all: the program cannot keep its
// settings or files, says so and ends with a failure, the document untouched;
// never an abort.
TEST_F(AppStartTest, ASandboxThatCannotBeWrittenIsToldAndEndsTheRun)
{
    const fs::path document = Sample();
    const std::string bytes = TestSupport::ReadFile(document);
    const fs::path closed = sandbox / "closed";
    fs::create_directories(closed);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORVANE_SANDBOX"), QString::fromStdString(closed.string()));
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        if (!TestSupport::KeepToPermissionsInProgram())
            std::_Exit(99);
    });
    program.start(QStringLiteral(SYSLOOM_PROGRAM), {QStringLiteral("-auto"), QString::fromStdString(document.string())});
    ASSERT_TRUE(Ends(program)) << "the program waits for ever";
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("Sysloom: the folders for its settings and files cannot be made ("), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(closed.string()), std::string::npos) << errors;
    EXPECT_TRUE(TestSupport::ReadFile(document) == bytes) << "the document as it was";
}

TEST_F(AppStartTest, RefusedCommandLinesEndWithTheirMessage)
{
    const Outcome two = Start({"a.ovl", "b.ovl"});
    EXPECT_FALSE(two.started);
    EXPECT_NE(two.status, 0);
    EXPECT_EQ(two.questions, std::vector<std::string>{"Failed to parse command line"});

    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    const Outcome unknown = Start({"-frobnicate"});
    EXPECT_FALSE(unknown.started);
    ASSERT_EQ(unknown.questions.size(), 1u);
    EXPECT_NE(unknown.questions[0].find("frobnicate"), std::string::npos);
}

// The port the user chose stays, also while its device is unplugged (the
// options page and a connection attempt say it is not present), COM1 as any
// other; with none chosen the start takes a port that exists, and a start
// stores no port the user did not choose. A "COM1" saved by an earlier
// version, which stored that fallback at every first start, is not a choice.
TEST_F(AppStartTest, TheUsersPortStaysWhileItIsAbsentAndOnlyAnUnchosenPortGivesWay)
{
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    // ttyUSB0 is COM9; COM1 and COM3 do not exist here.
    std::ofstream(sandbox / "dev" / "ttyUSB0").put('\n');
    const std::string device = (sandbox / "dev" / "ttyUSB0").string();
    const struct {
        const char* saved;  // null: nothing stored, as before a first start
        bool picked;        // false: stored by an earlier version
        std::string port;
    } cases[] = {
        {nullptr, false, "COM9"},
        {"COM1", true, "COM1"},
        {"COM1", false, "COM9"},
        {"COM3", true, "COM3"},
        {"COM3", false, "COM3"},
        {"COM10", true, "COM10"},
        {"COM9", true, "COM9"},
        {"com9", true, "COM9"},
        {"ttyUSB0", true, device},
        {"/dev/serial/by-id/usb-FTDI_unplugged-if00-port0", true, "/dev/serial/by-id/usb-FTDI_unplugged-if00-port0"},
        {"/dev/pts/7", true, "/dev/pts/7"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.saved ? entry.saved : "(nothing stored)") + (entry.picked ? " picked" : ""));
        // As the last run left it in the user's settings.
        WinUtil::CStaticObject::ResetAll();
        const Util::String saved = entry.saved ? entry.saved : "";
        ProgramSettings::CommsPort() = saved;
        ProgramSettings::CommsPortPicked() = entry.picked;
        WinUtil::CStaticObject::SaveAll();
        WinUtil::CRegistryKey options(HKEY_CURRENT_USER,
                                      WinUtil::CStaticObject::Find("Options", "Comms Port")->GetKeyName());
        if (!entry.saved)
            options.DeleteValue("Comms Port");
        if (!entry.picked)
            options.DeleteValue("Comms Port Picked");
        const Outcome outcome = Start({"-nocheck"});
        EXPECT_EQ(outcome.port, entry.port.c_str());
        WinUtil::CStaticObject::LoadAll();
        EXPECT_EQ(ProgramSettings::CommsPort(), saved) << "the setting is the user's";
    }
}

// COM1 chosen, no serial chip behind it and a USB adapter present: the
// program keeps COM1, and its options say that the port is not there. The
// COM1 an earlier version saved as its fallback gives way to the adapter and
// is not told as absent.
TEST_F(AppStartTest, AnAbsentPortTheUserChoseIsKeptAndTheOptionsSayItIsNotPresent)
{
    WinUtil::CStaticObject::SetProgramName("Configuration Program");
    std::ofstream(sandbox / "dev" / "ttyUSB0").put('\n');
    for (const bool picked : {true, false}) {
        SCOPED_TRACE(picked ? "COM1 picked" : "COM1 saved by an earlier version");
        WinUtil::CStaticObject::ResetAll();
        ProgramSettings::CommsPort() = "COM1";
        ProgramSettings::CommsPortPicked() = picked;
        WinUtil::CStaticObject::SaveAll();
        if (!picked)
            WinUtil::CRegistryKey(HKEY_CURRENT_USER, WinUtil::CStaticObject::Find("Options", "Comms Port")->GetKeyName())
                .DeleteValue("Comms Port Picked");
        QString told;
        bool shown = false;
        const Outcome outcome = Start({"-nocheck"}, [&](CConfigApp& app) {
            ASSERT_NE(app.GetMainFrame(), nullptr);
            MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* dialog) {
                auto* sheet = qobject_cast<COptionsDialog*>(dialog);
                ASSERT_NE(sheet, nullptr);
                sheet->SetActivePage(COptionsDialog::SerialPort);
                QApplication::processEvents();
                if (auto* state = sheet->findChild<QLabel*>(QStringLiteral("PortState"))) {
                    shown = state->isVisibleTo(sheet);
                    told = state->text();
                }
            });
            app.GetMainFrame()->RunCommand(AppCommand::Options);
        });
        if (!picked) {
            EXPECT_EQ(outcome.port, "COM9");
            EXPECT_FALSE(shown && told.contains(QStringLiteral("COM1"))) << told.toStdString();
            continue;
        }
        EXPECT_EQ(outcome.port, "COM1");
        EXPECT_TRUE(shown);
        EXPECT_TRUE(told.startsWith(QStringLiteral("COM1 (%1) cannot be opened now: ")
                                        .arg(QString::fromStdString((sandbox / "dev" / "ttyS0").string()))))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("The device is not present"))) << told.toStdString();
    }
}

TEST_F(AppStartTest, TheConversionWritesTheParameterTextWithoutAWindow)
{
    const fs::path document = Sample();
    const Outcome outcome = Start({"-convert-OVL", document.string()});
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.mainWindowShown);
    for (int layout = 0; layout < 3; ++layout)
        EXPECT_TRUE(fs::exists(document.string() + std::to_string(layout))) << layout;
}

TEST_F(AppStartTest, ABrokenDocumentOnTheCommandLineSaysThatTheProgramWillClose)
{
    const fs::path broken = sandbox / "broken.ovl";
    std::ofstream(broken) << "<document schema=\"5\">\n<source id=\"1\" ty";
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{broken.string()},
                                                      std::vector<std::string>{"-convert-OVL", broken.string()}}) {
        SCOPED_TRACE(arguments.front());
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        const Outcome outcome = Start(arguments);
        EXPECT_FALSE(outcome.started);
        EXPECT_NE(outcome.status, 0);
        EXPECT_FALSE(outcome.mainWindowShown);
        ASSERT_EQ(outcome.questions.size(), 1u);
        EXPECT_EQ(outcome.questions[0].rfind("Could not load \"" + broken.string() + "\".\n", 0), 0u)
            << outcome.questions[0];
        EXPECT_TRUE(outcome.questions[0].ends_with("\nThe Orvane Configuration Program will now close."))
            << outcome.questions[0];
    }
}

// A document that hides deep nesting or piles of attributes behind any
// construct is refused with its reason, opened or converted: never a crash.
TEST_F(AppStartTest, ADocumentHidingDeepNestingOrManyAttributesIsRefusedWithItsReason)
{
    const fs::path hostile = sandbox / "hostile.ovl";
    for (const HostileXml::Construct& construct : HostileXml::Constructs()) {
        std::ofstream(hostile, std::ios::binary | std::ios::trunc) << HostileXml::TextOfSize(construct, 300 << 10);
        for (const bool conversion : {false, true}) {
            SCOPED_TRACE(std::string(construct.name) + (conversion ? " converted" : " opened"));
            MFCUtil::CResponder::Instance().Reset();
            MFCUtil::CResponder::Instance().SetUnattended(true);
            std::vector<std::string> arguments{hostile.string()};
            if (conversion)
                arguments.insert(arguments.begin(), "-convert-OVL");
            const Outcome outcome = Start(arguments);
            EXPECT_NE(outcome.status, 0);
            ASSERT_EQ(outcome.questions.size(), 1u);
            EXPECT_NE(outcome.questions[0].find(construct.reason), std::string::npos) << outcome.questions[0];
        }
    }
}

// Files a user keeps beside a document under names like a temporary file's
// stay through its opening, saving and conversion; what a save killed part
// way through left beside it goes with the next opening.
TEST_F(AppStartTest, FilesBesideTheDocumentStayAndOnlyAKilledSavesOwnFileGoes)
{
    const fs::path document = Sample();
    const std::string name = document.filename().string();
    const std::vector<fs::path> foreign = {sandbox / ("." + name + ".backup"), sandbox / ("." + name + ".old123"),
                                           sandbox / ("." + name + ".Ab12Cd")};
    for (const fs::path& file : foreign)
        std::ofstream(file) << file.filename().string();
    const auto hiddenCount = [&] {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(sandbox))
            count += entry.path().filename().string().starts_with(".") ? 1 : 0;
        return count;
    };
    const pid_t save = ::fork();
    ASSERT_GE(save, 0);
    if (save == 0) {
        Platform::AtomicFile file(document);
        file.Write("part of a save");
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(save, &status, 0), save);
    ASSERT_EQ(hiddenCount(), foreign.size() + 1) << "the killed save's file stays until the document is opened";

    MFCUtil::CResponder::Instance().SetUnattended(true);
    const Outcome opened = Start({document.string()}, [&](CConfigApp& app) {
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_TRUE(app.GetDocument()->OnSaveDocument(document.string()));
    });
    EXPECT_TRUE(opened.questions.empty()) << testing::PrintToString(opened.questions);
    EXPECT_EQ(hiddenCount(), foreign.size()) << "the killed save's file went with the opening";
    const Outcome converted = Start({"-convert-OVL", document.string()});
    EXPECT_EQ(converted.status, 0);
    for (const fs::path& file : foreign) {
        std::ifstream in(file);
        std::string text;
        in >> text;
        EXPECT_EQ(text, file.filename().string());
    }
    EXPECT_EQ(hiddenCount(), foreign.size());
}

TEST_F(AppStartTest, APipeOrADeviceGivenAsTheDocumentIsRefusedAtOnceWithoutReadingIt)
{
    const fs::path pipe = sandbox / "pipe.ovl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path device = sandbox / "zero.ovl";
    fs::create_symlink("/dev/zero", device);
    for (const fs::path& document : {pipe, device}) {
        for (const bool conversion : {false, true}) {
            SCOPED_TRACE(document.string() + (conversion ? " converted" : " opened"));
            QProcess program;
            program.setProgram(QStringLiteral(SYSLOOM_PROGRAM));
            QStringList arguments{QString::fromStdString(document.string())};
            if (conversion)
                arguments.prepend(QStringLiteral("-convert-OVL"));
            program.setArguments(arguments);
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            // The program's memory is bounded: one that reads the device runs
            // out of it long before the machine does.
            program.setChildProcessModifier([] {
                if (kAddressSanitizer)
                    return;  // it reserves far more address space than it uses
                const rlimit bound{rlim_t{4} << 30, rlim_t{4} << 30};
                setrlimit(RLIMIT_AS, &bound);
            });
            program.start();
            ASSERT_TRUE(program.waitForStarted());
            if (!program.waitForFinished(30000)) {
                program.kill();
                program.waitForFinished();
                ADD_FAILURE() << "the program waits on the document";
                continue;
            }
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.exitCode(), 1);
        }
    }
    rusage children {};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 1024L * 1024) << "kB at most in one program: the device was read";
}

// A first instance of the program, started as its own process, with a
// document (so that it asks nothing and scans no port).
class FirstInstance {
public:
    explicit FirstInstance(const fs::path& document)
    {
        process.setProgram(QStringLiteral(SYSLOOM_PROGRAM));
        process.setArguments({QString::fromStdString(document.string())});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    ~FirstInstance()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    bool WaitUntilRunning()
    {
        for (int tries = 0; tries < 1200; ++tries) {
            if (MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_SYSLOOM].FindRunningInstance())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    QProcess process;
};

TEST_F(AppStartTest, ASecondInstanceWithoutADocumentAsksFirst)
{
    FirstInstance first(Sample());
    ASSERT_TRUE(first.WaitUntilRunning());

    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    const Outcome refused = Start({"-nocheck"});
    EXPECT_FALSE(refused.started);
    EXPECT_FALSE(refused.mainWindowShown);
    EXPECT_EQ(refused.questions, std::vector<std::string>{
                                     "The Orvane Configuration Program is already running.\nDo you wish to create "
                                     "a new instance?"});
}

TEST_F(AppStartTest, ASecondInstanceWithADocumentStartsWithoutAsking)
{
    const fs::path document = Sample();
    FirstInstance first(document);
    ASSERT_TRUE(first.WaitUntilRunning());
    const Outcome outcome = Start({document.string()});
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.mainWindowShown);
    EXPECT_TRUE(outcome.questions.empty());
}

// The program's windows carry its own icon, and About shows it, not the
// desktop's generic program icon.
TEST_F(AppStartTest, AboutShowsTheProgramsOwnIcon)
{
    QImage shown;
    const Outcome outcome = Start({}, [&shown](CConfigApp& app) {
        auto* help = app.GetMainFrame()->findChild<QMenu*>(QStringLiteral("HelpMenu"));
        ASSERT_TRUE(help);
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&shown](QWidget* about) {
            if (auto* icon = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(about, MFCUtil::IDC_ABOUT_ICON)))
                shown = icon->pixmap().toImage();
        });
        emit help->aboutToShow();
        const QList<QAction*> items = help->actions();
        const auto about = std::find_if(items.begin(), items.end(), [](const QAction* item) {
            return item->text() == QLatin1String("&About the Orvane Configuration Program...");
        });
        ASSERT_NE(about, items.end());
        (*about)->trigger();
        ASSERT_FALSE(shown.isNull());
        EXPECT_NE(shown, MFCUtil::GetSystemIcon(MFCUtil::SystemIcon::Application).GetHandle().pixmap(32, 32).toImage());
        EXPECT_FALSE(app.GetMainFrame()->windowIcon().isNull());
        EXPECT_EQ(shown, app.GetMainFrame()->windowIcon().pixmap(32, 32).toImage());
    });
    EXPECT_TRUE(outcome.started);
}

// The maker's other programs send the running program commands through its
// mark: the update check is run; the port's release and Exit are not acted on.
TEST_F(AppStartTest, TheRunningProgramChecksForUpdatesWhenAnotherProgramAsks)
{
    const fs::path log = InstallSetupThatLogsItsArguments();
    FirstInstance first(Sample());
    ASSERT_TRUE(first.WaitUntilRunning());
    const std::unique_ptr<MFCUtil::CRunningInstance> running =
        MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_SYSLOOM].FindRunningInstance();
    ASSERT_TRUE(running);
    for (const int command : {20045, static_cast<int>(MFCUtil::ID_APP_EXIT), AppCommand::CheckForUpdatesFromPeer})
        EXPECT_TRUE(running->SendCommand(command)) << command;
    for (int tries = 0; tries < 1200 && !fs::exists(log); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a second start would have come by now
    std::ifstream calls(log);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(calls), {}), "-c\n");
    EXPECT_TRUE(MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_SYSLOOM].FindRunningInstance());
}

// What a screen reader finds in the main window on the start page and on the
// Products page with a system: every control it can press under a name, shown
// or not, and every visible control under a name (the
// toolbar's buttons, the trail's and information bar's links, the start
// page's text and links, the palettes and their rows, the diagram and its
// product windows, each named as its title reads and told apart, the one the
// keys chose focused).
// Every page of the Options sheet as the program builds it (developer mode,
// so with the developer page): every visible control under a name.
TEST_F(AppStartTest, AScreenReaderFindsANameOnEveryControlOfTheOptionsSheet)
{
    const fs::path document = Sample();
    const Outcome outcome = Start({"-m", document.string()}, [](CConfigApp&) {
        COptionsDialog options(COptionsDialog::General, nullptr);
        options.show();
        std::vector<std::string> titles;
        for (int page = 0; page < options.GetPageCount(); ++page) {
            options.SetActivePage(page);
            QCoreApplication::processEvents();
            titles.emplace_back(options.GetActivePage()->GetTitle().c_str());
            SCOPED_TRACE(titles.back());
            EXPECT_EQ(UiCheck::AccessibleWalk(options).unnamed, std::vector<std::string>{});
        }
        EXPECT_GE(titles.size(), 4u);
    });
    EXPECT_TRUE(outcome.started);
}

TEST_F(AppStartTest, AScreenReaderFindsANameOnEveryVisibleControlOfTheMainWindow)
{
    const fs::path document = Sample();
    const Outcome outcome = Start({document.string()}, [](CConfigApp& app) {
        CMainFrame& frame = *app.GetMainFrame();
        auto& part = dynamic_cast<CProductsPagePart&>(frame.GetProductsPart());
        for (const bool productsPage : {false, true}) {
            SCOPED_TRACE(productsPage ? "Products page" : "start page");
            if (productsPage) {
                ASSERT_TRUE(frame.ShowPage(&part.GetPage(), true));
            }
            frame.OnIdleUpdate();
            QCoreApplication::processEvents();
            UiCheck::AccessibleWalk walk(frame);
            EXPECT_EQ(walk.unnamed, std::vector<std::string>{});
            EXPECT_GE(walk.named[QAccessible::PushButton] + walk.named[QAccessible::CheckBox], 10)
                << "the toolbar's buttons and toggles";
            // What a reader can press has a name, shown or not.
            for (const UiCheck::ActionNode& control : UiCheck::ActionNodes({QAccessible::queryAccessibleInterface(&frame)}))
                if (!UiCheck::ActionsTaken(*control.node).isEmpty()) {
                    EXPECT_FALSE(control.node->text(QAccessible::Name).trimmed().isEmpty()) << control.key;
                }
            if (!productsPage) {
                EXPECT_GE(walk.named[QAccessible::Link], 2 + 4) << "the trail's, the information bar's and the page's";
                continue;
            }
            EXPECT_GE(walk.named[QAccessible::Link], 2) << "the trail's and the information bar's links";
            EXPECT_EQ(walk.named[QAccessible::Chart], 1);
            EXPECT_GE(walk.named[QAccessible::Grouping], 3) << "the product windows";
            std::string roles;
            for (const auto& [role, count] : walk.named)
                roles += std::to_string(role) + ":" + std::to_string(count) + " ";
            EXPECT_GE(walk.named[QAccessible::ListItem] + walk.named[QAccessible::TreeItem] +
                          walk.named[QAccessible::Cell],
                      1)
                << "the palette's rows; named " << roles;
            // The product windows: each named apart from the others, the one
            // the keys chose (and only it) focused.
            CProductCtrl& canvas = part.GetCanvas();
            canvas.setFocus();
            canvas.SetKeyboardWindow(canvas.GetProductWindows().back());
            std::set<QString> names;
            int windows = 0;
            for (QAccessibleInterface* node : UiCheck::AccessibleWalk(frame).nodes) {
                if (node->role() == QAccessible::PageTabList) {
                    EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << "the resource bar's tabs";
                }
                auto* window = qobject_cast<CWndProduct*>(node->object());
                if (!window)
                    continue;
                ++windows;
                EXPECT_TRUE(names.insert(node->text(QAccessible::Name)).second)
                    << node->text(QAccessible::Name).toStdString() << " twice";
                EXPECT_EQ(node->state().focused, window == canvas.GetKeyboardWindow())
                    << node->text(QAccessible::Name).toStdString();
                EXPECT_TRUE(node->state().focusable);
            }
            EXPECT_GE(windows, 3);
        }
    });
    EXPECT_TRUE(outcome.started);
}

}  // namespace
