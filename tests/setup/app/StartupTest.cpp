#include "MenuEntries.h"
#include "SetupAppFixture.h"
#include "VirtualDisplay.h"

#include "../engine/FakeDownloadClient.h"
#include "../engine/Files.h"

#include "foundation/RegistryKey.h"
#include "platform/AdministrativeRights.h"
#include "setup/app/Elevation.h"
#include "platform/Clock.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/InstallRecord.h"
#include "setup/net/UpdateServer.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/StartWindow.h"
#include "support/ChildRun.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using SetupTest::Arguments;
using Page = CSetupApp::Page;
namespace fs = std::filesystem;

namespace {

constexpr const char* setupKey = "Software\\Orvane\\Installation Program";

class StartupTest : public SetupTest::SetupAppTest {};

// The words a shell reads in a line pasted into a terminal, one after the other.
std::vector<std::string> ShellWords(const std::string& line)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "printf '%s\\n' " + QString::fromStdString(line)});
    if (!shell.waitForFinished() || shell.exitCode() != 0)
        return {"the shell read no words in: " + line};
    std::vector<std::string> words;
    std::istringstream lines(shell.readAllStandardOutput().toStdString());
    for (std::string word; std::getline(lines, word);)
        words.push_back(word);
    return words;
}

// setup started as this user is held to the folders' permissions even when
// the tests run as root.
std::unique_ptr<QProcess> StartSetupKeepingToPermissions(const std::vector<std::string>& arguments,
                                                         const QProcessEnvironment& environment)
{
    return SetupTest::StartSetup(SETUP_EXECUTABLE, arguments, TestSupport::SandboxPath(), environment,
                                 [] {
                                     if (!TestSupport::KeepToPermissionsInProgram())
                                         std::_Exit(99);
                                 },
                                 QProcess::SeparateChannels);
}

TEST_F(StartupTest, CommandLinesChooseTheModeAndTheUpdateArea)
{
    const struct {
        std::vector<std::string> arguments;
        bool installed;
        int mode;
        const char* basePath;
        const char* localFolder;
        std::vector<std::string> remaining;
    } cases[] = {
        {{}, false, CSetupEngine::MODE_INSTALL, "download/", "", {}},
        {{}, true, CSetupEngine::MODE_MAINTENANCE, "download/", "", {}},
        {{"-U"}, true, CSetupEngine::MODE_REMOVE, "download/", "", {}},
        {{"/uninstall"}, false, CSetupEngine::MODE_REMOVE, "download/", "", {}},
        // Only the exact name h asks for the hidden check.
        {{"-hidden"}, false, CSetupEngine::MODE_INSTALL, "download/", "", {"-hidden"}},
        // u, h, c in that order: the first found wins, the others stay.
        {{"-u", "-h"}, false, CSetupEngine::MODE_REMOVE, "download/", "", {"-h"}},
        {{"-c", "-h"}, false, CSetupEngine::MODE_HIDDEN_CHECK, "download/", "", {"-c"}},
        {{"-c"}, false, CSetupEngine::MODE_CHECK_NOW, "download/", "", {}},
        {{"-d", "updates"}, false, CSetupEngine::MODE_INSTALL, "updates/", "", {}},
        {{"-dupdates"}, false, CSetupEngine::MODE_INSTALL, "updates/", "", {}},
        {{"-d", "updates/"}, false, CSetupEngine::MODE_INSTALL, "updates//", "", {}},
        {{"-d", "/x"}, false, CSetupEngine::MODE_INSTALL, "/", "", {"/x"}},
        // An absolute path is the -w folder's value, never the remove switch.
        {{"-w", "/usr/pkgs"}, false, CSetupEngine::MODE_INSTALL, "download/", "/usr/pkgs", {}},
        {{"-w/usr/pkgs", "-h"}, false, CSetupEngine::MODE_HIDDEN_CHECK, "download/", "/usr/pkgs", {}},
        // After a switch that takes a path, so is a word of one "/".
        {{"-w", "/updates"}, false, CSetupEngine::MODE_INSTALL, "download/", "/updates", {}},
        {{"-c", "-W", "/h"}, false, CSetupEngine::MODE_CHECK_NOW, "download/", "/h", {}},
    };
    for (const auto& test : cases) {
        const std::string name = testing::PrintToString(test.arguments);
        app.basePath = "download/";
        app.localFolder.clear();
        app.installFolder = test.installed ? "/opt/Orvane" : "";
        Arguments arguments(test.arguments);
        app.ReadCommandLine();
        EXPECT_EQ(app.mode, test.mode) << name;
        EXPECT_EQ(app.basePath, test.basePath) << name;
        EXPECT_EQ(app.localFolder, test.localFolder) << name;
        EXPECT_EQ(arguments.Remaining(), test.remaining) << name;
    }
}

TEST_F(StartupTest, ManifestFromTheSwitchOrBesideSetup)
{
    const auto folder = TestSupport::MakeScratchFolder("manifests");
    TestFiles::WriteText(folder / "mine.xml", "<components/>");
    {
        Arguments arguments({"-l", (folder / "mine.xml").string()});
        app.ReadCommandLine();
        app.ChooseManifest();
        EXPECT_EQ(app.manifest, (folder / "mine.xml").string());
        EXPECT_TRUE(Asked().empty());
    }
    {
        app.manifest.clear();
        Arguments arguments({"-l" + (folder / "missing.xml").string()});
        app.ReadCommandLine();
        app.ChooseManifest();
        EXPECT_TRUE(app.manifest.empty());
        EXPECT_EQ(Asked(), std::vector<std::string>{"|Cannot open \"" + (folder / "missing.xml").string() +
                                                    "\":\nNo such file or directory"});
    }
    // Started in a working folder with no "-l": what is asked.
    const auto startIn = [this](const fs::path& working) {
        const fs::path saved = fs::current_path();
        fs::current_path(working);
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        app.manifest.clear();
        Arguments arguments;
        app.ReadCommandLine();
        app.ChooseManifest();
        fs::current_path(saved);
        EXPECT_TRUE(app.manifest.ends_with("components.xml")) << app.manifest;
        return Asked();
    };
    // No list beside setup nor in the working folder: where to get one. Each
    // command stands on a line of its own, so that the box breaks none.
    EXPECT_EQ(startIn(folder), std::vector<std::string>{std::string("|") + CSetupApp::noManifestText});
    std::vector<std::string> lines;
    std::istringstream text(CSetupApp::noManifestText);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    for (const std::string command : {"./scripts/package", "setup -l build/release"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "    " + command), 1) << command;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(command) != std::string::npos; }),
                  1)
            << command << " in running text";
    }
    // In the working folder: nothing to say.
    TestFiles::WriteText(folder / "components.xml", "<components/>");
    EXPECT_TRUE(startIn(folder).empty());
}

// A list named on the command line that cannot be opened is said with the
// reason, and a run no one attends ends there unsuccessfully.
TEST_F(StartupTest, AnUnopenableListEndsAnUnattendedRunWithItsReasonAndAFailure)
{
    const auto folder = TestSupport::MakeScratchFolder("unopenable");
    fs::create_symlink(folder / "loop.xml", folder / "loop.xml");
    const struct {
        std::string list;
        std::string said;
    } cases[] = {
        {"/nonexistent/components.xml", "Cannot open \"/nonexistent/components.xml\":\nNo such file or directory"},
        {"-l/nonexistent", "Cannot open \"/nonexistent\":\nNo such file or directory"},
        {"/nonexistent", "Cannot open \"/nonexistent\":\nNo such file or directory"},
        {"-l", CSetupApp::listNotNamedText},
        {(folder / "loop.xml").string(),
         "Cannot open \"" + (folder / "loop.xml").string() + "\":\nToo many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        app.manifest.clear();
        Arguments arguments = c.list.starts_with("-l") ? Arguments({c.list}) : Arguments({"-l", c.list});
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(Asked(), std::vector<std::string>{"|" + c.said});
        EXPECT_NE(app.ExitInstance(), 0);
    }
}

// Lists that exist but are no component list setup can read, and named files
// or folders that are not there: each the command line names.
struct UnreadableLists {
    fs::path text, deep, pipe, page, list;

    UnreadableLists()
    {
        const fs::path folder = TestSupport::MakeScratchFolder("unreadable");
        text = folder / "text.xml";
        TestFiles::WriteText(text, "hello.zip, setup.zip");
        deep = folder / "deep.xml";
        std::string nested;
        for (int level = 0; level < 300; ++level)
            nested = "<n>" + nested + "</n>";
        TestFiles::WriteText(deep, "<components>" + nested + "</components>");
        pipe = folder / "pipe.xml";
        mkfifo(pipe.c_str(), 0600);
        page = folder / "page.xml";
        TestFiles::WriteText(page, "<html><body><p>Components</p></body></html>");
        // A list that installs one small file and reaches no server.
        list = folder / "release" / "components.xml";
        TestFiles::WriteText(folder / "release" / "readme.txt", "read me");
        TestFiles::WriteText(list, R"(<components><update-check>no</update-check>
            <component name="Readme" id="readme" href="readme.txt" selectifnewer="true"/></components>)");
    }
};

// Each is said with the reason, and a run no one attends ends there unsuccessfully.
TEST_F(StartupTest, AnUnreadableListOrFolderEndsAnUnattendedRunWithItsReasonAndAFailure)
{
    const UnreadableLists files;
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"-l", files.text.string()}, "Failed to load information from " + files.text.string()},
        {{"-l", files.deep.string()}, "nested more than"},
        {{"-l", files.pipe.string()}, "is a pipe, not a file."},
        {{"-l", "/dev/null"}, "is a device, not a file."},
        {{"-l", files.page.string()}, files.page.string() + " is not a component list"},
        {{"-w", "/nonexistent/x", "-l", files.list.string()}, "Cannot open \"/nonexistent/x\":\nNo such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        app.manifest.clear();
        app.localFolder.clear();
        Setup::ResetComponentTrees();
        Arguments arguments(c.arguments);
        EXPECT_FALSE(app.InitInstance());
        const std::vector<std::string> asked = Asked();
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                                [&](const std::string& text) { return text.find(c.said) != std::string::npos; }))
            << testing::PrintToString(asked);
        EXPECT_NE(app.ExitInstance(), 0);
    }
}

// A component list holding what cannot be read as written (a character
// beyond ISO-8859-1, a bare "&", a reference to NUL) is read with a word that
// names each at its place.
TEST_F(StartupTest, WhatAComponentListHoldsThatCannotBeReadIsTold)
{
    const fs::path folder = TestSupport::MakeScratchFolder("unread");
    TestFiles::WriteText(folder / "a.txt", "a");
    const fs::path list = folder / "components.xml";
    TestFiles::WriteText(list, "<components><update-check>no</update-check>\n"
                               "<component id=\"a\" name=\"Sysloom \xE2\x82\xAC\" href=\"a.txt\">\n"
                               "<summary>Fish & chips</summary>\n<description>Up to&#0;here</description>"
                               "</component></components>");
    Arguments arguments({"-l", list.string()});
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    const std::vector<std::string> asked = Asked();
    const auto told = std::find_if(asked.begin(), asked.end(), [&](const std::string& text) {
        return text.starts_with("|These texts of the component list " + list.string() +
                                " could not be read as it holds them:\n");
    });
    ASSERT_NE(told, asked.end()) << testing::PrintToString(asked);
    for (const char* place : {"U+20AC at line 2 col", "\"&\" at line 3 col", "at line 4 col"})
        EXPECT_NE(told->find(place), std::string::npos) << place << " in " << *told;
    EXPECT_NE(told->find("stands for NUL"), std::string::npos) << *told;
}

// setup as a script or a user starts it: every failure ends with a failing
// status (a command line it does not understand with 2, after naming what and
// printing its switches), a success with 0.
TEST_F(StartupTest, TheExitStatusTellsEachFailureOfTheCommandLine)
{
    const UnreadableLists files;
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string onStandardError;
    } cases[] = {
        {{"--bogus"}, 2, "unknown option --bogus\nUsage: setup "},
        {{"-l", files.list.string(), "stray"}, 2, "unknown option stray\n"},
        {{"-d", "/x"}, 2, "unknown option /x\n"},
        {{"--help"}, 0, ""},
        // No one attends: the reason is said on standard error.
        {{"-l", files.text.string()}, 1, "Failed to load information from " + files.text.string()},
        {{"-l", files.deep.string()}, 1, "nested more than"},
        {{"-l", files.pipe.string()}, 1, "is a pipe, not a file."},
        {{"-l", "/dev/null"}, 1, "is a device, not a file."},
        {{"-l", files.page.string()}, 1, files.page.string() + " is not a component list"},
        {{"-l", "/nonexistent/components.xml"}, 1, "Cannot open \"/nonexistent/components.xml\""},
        {{"-l", "/nonexistent"}, 1, "Cannot open \"/nonexistent\""},
        {{"-w", "/nonexistent/x", "-l", files.list.string()}, 1, "Cannot open \"/nonexistent/x\""},
        {{"-l", files.list.string()}, 0, ""},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const std::unique_ptr<QProcess> setup =
            SetupTest::StartSetup(SETUP_CLICKED_THROUGH, c.arguments, TestSupport::SandboxPath(),
                                  QProcessEnvironment::systemEnvironment(), {}, QProcess::SeparateChannels);
        ASSERT_TRUE(setup->waitForFinished(120000)) << "setup does not end";
        const std::string errors = setup->readAllStandardError().toStdString();
        EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup->exitCode(), c.status) << errors;
        EXPECT_NE(errors.find(c.onStandardError), std::string::npos) << errors;
        if (c.arguments.front() == "--help") {
            EXPECT_EQ(setup->readAllStandardOutput().toStdString().rfind("Usage: setup ", 0), 0u);
        }
    }
}

// "setup -h" and "setup -c" from a script, the update server refusing every
// connection: each ends by itself, unsuccessfully, and leaves the last check
// time as it was (none), so that the next start checks again.
TEST_F(StartupTest, AnUnattendedCheckThatCannotReachTheServerEndsUnsuccessfully)
{
    // A port bound and never listened on refuses every connection.
    const int refusing = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(refusing, 0);
    const auto closeRefusing = qScopeGuard([refusing] { close(refusing); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length), 0);
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey)
        .WriteString(Setup::updateServerValue, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("NO_PROXY", "127.0.0.1");
    for (const char* mode : {"-h", "-c"}) {
        SCOPED_TRACE(mode);
        const std::unique_ptr<QProcess> setup =
            SetupTest::StartSetup(SETUP_CLICKED_THROUGH, {mode}, TestSupport::SandboxPath(), environment, {},
                                  QProcess::SeparateChannels);
        const bool ended = setup->waitForFinished(120000);
        if (!ended) {
            setup->kill();
            setup->waitForFinished();
        }
        const std::string errors = setup->readAllStandardError().left(2000).toStdString();
        ASSERT_TRUE(ended) << "setup runs on: " << errors;
        EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup->exitCode(), 1) << errors;
        EXPECT_EQ(WinUtil::CRegistryKey::OpenExisting(HKEY_CURRENT_USER, setupKey).ReadString("Last Check Time"), "");
    }
}

// With no display (a console, ssh without X), or one named that does not
// answer (a stale DISPLAY under ssh, sudo or cron): what needs no window is
// answered as with one, and what needs the wizard says in one line that there
// is no display and ends unsuccessfully, having done nothing.
TEST_F(StartupTest, WithNoDisplayTheCommandLineIsAnsweredOrRefusedInOneLine)
{
    const UnreadableLists files;
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string onStandardError;  // empty: none of the refusal's line
        bool refused = false;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"--bogus"}, 2, "unknown option --bogus\nUsage: setup "},
        {{"-zz"}, 2, "unknown option -zz\nUsage: setup "},
        {{"-l", files.list.string(), "stray"}, 2, "unknown option stray\n"},
        {{"-u"}, 1, "", true},
        {{"-c"}, 1, "", true},
        {{"-l", files.list.parent_path().string()}, 1, "", true},
        {{}, 1, "", true},
    };
    const std::string unanswered = TestSupport::UnansweredDisplay();
    for (const bool named : {false, true}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(variable));
        if (named)
            environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(unanswered));
        const std::string noDisplay = "setup: no display to show a window on (" +
                                      (named ? "DISPLAY " + unanswered + " does not answer" : std::string("DISPLAY is not set")) +
                                      "); nothing was done.\n";
        for (const auto& c : cases) {
            std::string line = named ? "DISPLAY=" + unanswered + " " : "";
            for (const std::string& argument : c.arguments)
                line += argument + " ";
            SCOPED_TRACE(line);
            const std::unique_ptr<QProcess> setup = SetupTest::StartSetup(
                SETUP_EXECUTABLE, c.arguments, TestSupport::SandboxPath(), environment, {}, QProcess::SeparateChannels);
            ASSERT_TRUE(setup->waitForFinished(120000)) << "setup does not end";
            const std::string errors = setup->readAllStandardError().toStdString();
            EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit) << errors;
            EXPECT_EQ(setup->exitCode(), c.status) << errors;
            if (c.refused) {
                EXPECT_EQ(errors, noDisplay);
            } else {
                EXPECT_NE(errors.find(c.onStandardError), std::string::npos) << errors;
            }
            if (c.arguments == std::vector<std::string>{"--help"}) {
                EXPECT_EQ(setup->readAllStandardOutput().toStdString().rfind("Usage: setup ", 0), 0u);
            }
        }
    }
}

// A runtime folder this user cannot write in ("su" without "-" keeps another
// user's): setup goes on with its folder for temporary files and ends with the
// status of what it was asked, never an abort.
TEST_F(StartupTest, ARuntimeFolderThatCannotBeWrittenGivesWayToTheTemporaryFolder)
{
    const fs::path sandbox = TestSupport::SandboxWithoutRuntimeFolder(TestSupport::SandboxPath() / "su");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORVANE_SANDBOX"), QString::fromStdString(sandbox.string()));
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--help"}, 0},
        {{"-l", "/nonexistent/components.xml"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const std::unique_ptr<QProcess> setup =
            StartSetupKeepingToPermissions(c.arguments, environment);
        ASSERT_TRUE(setup->waitForFinished(120000)) << "setup does not end";
        const std::string errors = setup->readAllStandardError().toStdString();
        EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(setup->exitCode(), c.status) << errors;
        EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(sandbox / "runtime"));
}

// A sandbox this user cannot write in at all: setup cannot keep its
// settings or files, says so and ends with a failure; never an abort.
TEST_F(StartupTest, ASandboxThatCannotBeWrittenIsToldAndEndsTheRun)
{
    const fs::path closed = TestSupport::SandboxPath() / "closed";
    fs::create_directories(closed);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORVANE_SANDBOX"), QString::fromStdString(closed.string()));
    const std::unique_ptr<QProcess> setup =
        StartSetupKeepingToPermissions({"-l", "/nonexistent/components.xml"}, environment);
    ASSERT_TRUE(setup->waitForFinished(120000)) << "setup does not end";
    const std::string errors = setup->readAllStandardError().toStdString();
    EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(setup->exitCode(), 1) << errors;
    EXPECT_NE(errors.find("setup: the folders for its settings and files cannot be made ("), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(closed.string()), std::string::npos) << errors;
}

// Before a user: a list or folder that cannot be read is said and the user
// may go on, but a run that did not do what it was asked, or whose wizard was
// cancelled, ends unsuccessfully.
TEST_F(StartupTest, AnAttendedRunThatWasNotDoneEndsUnsuccessfully)
{
    const UnreadableLists files;
    const std::vector<std::string> cases[] = {
        {"-l", "/nonexistent/components.xml"},
        {"-w", "/nonexistent/x", "-l", files.list.string()},
        {"-l", files.text.string()},
        {"-l", files.list.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back());
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(false);
        bool wizardShown = false;
        // Each message read and dismissed; the wizard cancelled.
        MFCUtil::CResponder::Instance().SetHook(
            [&](const MFCUtil::Question& question) -> std::optional<MFCUtil::Answer> {
                MFCUtil::Answer answer;
                answer.result = MFCUtil::IDOK;
                if (question.dialogClass == &CSetupSheet::staticMetaObject) {
                    wizardShown = true;
                    answer.result = MFCUtil::IDCANCEL;
                }
                return answer;
            });
        app.manifest.clear();
        app.localFolder.clear();
        app.exitStatus = 0;
        Setup::ResetComponentTrees();
        Arguments arguments(c);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(wizardShown) << "the user goes on to the wizard";
        EXPECT_EQ(app.ExitInstance(), 1);
    }
}

// A second setup started while one runs brings the running one forward, but
// it reads its own command line first: what it was asked to do is not done,
// and it says so and ends unsuccessfully; a command line it does not
// understand or a request for help is answered as ever.
TEST_F(StartupTest, ASecondSetupWhileOneRunsDoesNothingAndSaysSo)
{
    if (const std::string missing = SetupTest::VirtualDisplay::Missing(); !missing.empty())
        GTEST_SKIP() << missing;
    SetupTest::VirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "the virtual display did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display.Name());
    // The first waits before its user on a message: an update check from a
    // folder that is not there needs no rights.
    const std::unique_ptr<QProcess> first = SetupTest::StartSetup(
        SETUP_EXECUTABLE, {"-c", "-w", "/nonexistent/x"}, TestSupport::SandboxPath(), environment);
    ASSERT_TRUE(display.TypeInto(first->processId(), QStringLiteral("."), QStringLiteral("shift")))
        << "the first setup shows no window";
    const struct {
        QStringList arguments;
        int status;
        std::string onStandardError;
    } cases[] = {
        {{"-u"}, 1, CSetupApp::anotherRunningText},
        {{"-l", "/nonexistent"}, 1, CSetupApp::anotherRunningText},
        {{"--bogus"}, 2, "unknown option --bogus\n"},
        {{"--help"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Started as is: the first setup's mark stays where it is.
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(QString::fromStdString(TestSupport::SandboxPath().string()));
        second.start(QStringLiteral(SETUP_EXECUTABLE), c.arguments);
        ASSERT_TRUE(second.waitForFinished(120000)) << "the second setup does not end";
        const std::string errors = second.readAllStandardError().toStdString();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(second.exitCode(), c.status) << errors;
        EXPECT_NE(errors.find(c.onStandardError), std::string::npos) << errors;
    }
    first->kill();
    first->waitForFinished();
}

// Setup's window is up and painted before the component list is read: a list
// it refuses is said over that window, and, for a user who is there, the
// wizard then takes its place.
TEST_F(StartupTest, TheWindowShowsBeforeTheComponentListIsRead)
{
    MFCUtil::CResponder::Instance().SetUnattended(false);
    const auto folder = TestSupport::MakeScratchFolder("starting");
    TestFiles::WriteText(folder / "components.xml",
                         R"(<components><component id="x" name="X" href="file:///etc/hostname"/></components>)");
    Arguments arguments({"-l", (folder / "components.xml").string()});
    const auto startWindow = []() -> Setup::CStartWindow* {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* start = qobject_cast<Setup::CStartWindow*>(window); start && start->isVisible())
                return start;
        return nullptr;
    };
    std::vector<std::string> seen;
    MFCUtil::CResponder::Instance().SetHook([&](const MFCUtil::Question& question) {
        Setup::CStartWindow* start = startWindow();
        const std::string where = !start                   ? ""
                                  : !start->WasPainted()   ? " before a paint"
                                  : UiCheck::LooksRight(*start) ? " over the start window"
                                                                : " over a faulty start window";
        seen.push_back(MFCUtil::ToLatin1(question.text).substr(0, 31) + where);
        MFCUtil::Answer answer;
        answer.result = question.defaultAnswer;
        return std::optional<MFCUtil::Answer>(answer);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(seen, (std::vector<std::string>{"Failed to load information from over the start window", "CSetupSheet"}));
    EXPECT_EQ(startWindow(), nullptr);
}

TEST_F(StartupTest, PagesPerMode)
{
    const auto folder = TestSupport::MakeScratchFolder("local");
    TestFiles::WriteText(folder / "components.xml", R"(<components><component id="a" name="A" href="a.txt"/></components>)");
    TestFiles::WriteText(folder / "a.txt", "a");
    const std::vector<Page> installTail{Page::Status, Page::Folder, Page::InstallProgress, Page::Finish};
    const auto with = [&installTail](std::vector<Page> head) {
        head.insert(head.end(), installTail.begin(), installTail.end());
        return head;
    };
    const struct {
        int mode;
        bool checkWeb;
        bool localComponents;
        const char* licence;
        std::vector<Page> pages;
        const char* installed = "/opt/Orvane";
    } cases[] = {
        {CSetupEngine::MODE_INSTALL, true, true, "", with({Page::ChooseCheck, Page::CheckProgress}), ""},
        {CSetupEngine::MODE_INSTALL, true, false, "<p>terms</p>", with({Page::CheckProgress, Page::Licence}), ""},
        {CSetupEngine::MODE_INSTALL, false, true, "", installTail, ""},
        {CSetupEngine::MODE_MAINTENANCE, false, true, "x", with({Page::Welcome, Page::Licence})},
        {CSetupEngine::MODE_REMOVE, true, true, "x", {Page::InstallProgress, Page::Finish}},
        {CSetupEngine::MODE_HIDDEN_CHECK, true, true, "x", {Page::Status, Page::InstallProgress, Page::Finish}},
        {CSetupEngine::MODE_CHECK_NOW, true, true, "x",
         {Page::CheckProgress, Page::Status, Page::InstallProgress, Page::Finish}},
        // With nothing installed a check offers a first installation, into
        // a folder chosen for it.
        {CSetupEngine::MODE_HIDDEN_CHECK, true, true, "x",
         {Page::Status, Page::Folder, Page::InstallProgress, Page::Finish}, ""},
        {CSetupEngine::MODE_CHECK_NOW, true, true, "x",
         {Page::CheckProgress, Page::Status, Page::Folder, Page::InstallProgress, Page::Finish}, ""},
    };
    for (const auto& test : cases) {
        Setup::ResetComponentTrees();
        if (test.localComponents)
            app.LoadManifest((folder / "components.xml").c_str(), true);
        app.installFolder = test.installed;
        app.mode = test.mode;
        app.checkWeb = test.checkWeb;
        app.licenceText = test.licence;
        EXPECT_EQ(app.PagesForMode(), test.pages)
            << test.mode << " " << test.checkWeb << test.localComponents << " " << test.installed;
    }
}

TEST_F(StartupTest, LastCheckTimeIsParsedAsLocalTimeAndOutOfRangeMeansNever)
{
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    const struct {
        const char* text;
        std::time_t expected;
    } cases[] = {
        {"2024-03-05", midnight},
        {"2024-03-05 14:07", midnight + 14 * 3600 + 7 * 60},
        {"2024-3-5 14:07:09", midnight + 14 * 3600 + 7 * 60 + 9},
        {"", 0},
        {"2024-03", 0},
        {"yesterday", 0},
        {"2024-13-01 10:00", 0},
        {"2024-00-10", 0},
        {"2024-03-00", 0},
        {"2024-04-31", 0},
        {"2024-03-05 25:00", 0},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CSetupApp::ParseLastCheckTime(test.text), test.expected) << test.text;
}

TEST_F(StartupTest, LastCheckTimeIsWrittenToTheMinuteAndReadBack)
{
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 10;
    local.tm_mday = 30;
    local.tm_hour = 9;
    local.tm_min = 41;
    local.tm_sec = 55;
    local.tm_isdst = -1;
    const std::time_t now = std::mktime(&local);

    // Never checked: 0; a check is written to the minute.
    EXPECT_EQ(app.ReadLastCheckTime(), 0);
    app.WriteLastCheckTime(now);
    EXPECT_EQ(WinUtil::CRegistryKey::OpenExisting(HKEY_CURRENT_USER, setupKey).ReadString("Last Check Time"),
              "2025-11-30 09:41");
    EXPECT_EQ(app.ReadLastCheckTime(), now - 55);
    WinUtil::CRegistryKey(HKEY_CURRENT_USER, setupKey).WriteString("Last Check Time", "2025-02-30");
    EXPECT_EQ(app.ReadLastCheckTime(), 0);
}

// Without an Uninstall entry only a folder that holds an installation record
// is removed from: setup's own when it does, else the default installation
// folder when an install that ended part-way left a record there.
TEST_F(StartupTest, RemovalWithoutAnEntryWorksOnlyOnAFolderWithARecord)
{
    const fs::path own = TestSupport::MakeScratchFolder("own");
    const fs::path usual = CSetupEngine::GetDefaultInstallFolder().c_str();
    const struct {
        const char* name;
        bool ownRecord;
        bool usualExists;
        bool usualRecord;
        std::string expected;  // empty: nothing is installed
        const char* ownList = "Manifest.txt";  // a list beside setup, when ownRecord
        bool ownMarked = true;
    } cases[] = {
        {"nothing anywhere", false, false, false, ""},
        {"an empty default folder", false, true, false, ""},
        {"a record in the default folder", false, true, true, usual.string()},
        {"a record beside setup", true, true, true, own.string()},
        // A list of the user's beside setup is no record.
        {"a user's manifest beside setup", true, false, false, "", "manifest.txt"},
        {"a user's Manifest.txt beside setup", true, false, false, "", "Manifest.txt", false},
    };
    const std::string mark = std::string(CInstallRecord::kMarkLine) + "\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(usual);
        for (const char* list : {"Manifest.txt", "manifest.txt"})
            fs::remove(own / list);
        TestSupport::WriteFile(own / "setup", "program");
        if (c.ownRecord)
            TestSupport::WriteFile(own / c.ownList, (c.ownMarked ? mark : "") + "setup\n");
        if (c.usualExists) {
            fs::create_directories(usual);
            TestSupport::WriteFile(usual / "Sysloom", "program");
        }
        if (c.usualRecord)
            TestSupport::WriteFile(usual / "Manifest.txt", mark + "Sysloom\n");
        Arguments arguments({"-u"});
        app.ownProgram = (own / "setup").c_str();
        app.FindInstallation();
        app.ReadCommandLine();
        app.UseOwnFolderForRemoval();
        EXPECT_EQ(app.mode, CSetupEngine::MODE_REMOVE);
        EXPECT_EQ(std::string(app.installFolder), c.expected);
    }

    // With an entry the entry's folder stays.
    app.installFolder = "/opt/Orvane";
    app.UseOwnFolderForRemoval();
    EXPECT_EQ(app.installFolder, "/opt/Orvane");
}

// "setup -u" with nothing installed (none ever, or an install that ended
// before it wrote anything): it removes nothing, beside setup or in the
// default folder, says that nothing is installed and ends unsuccessfully.
TEST_F(StartupTest, RemovalWithNothingInstalledRemovesNothingAndSaysSo)
{
    const fs::path usual = CSetupEngine::GetDefaultInstallFolder().c_str();
    const fs::path besideSetup = fs::path(SETUP_CLICKED_THROUGH).parent_path();
    const auto listing = [](const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const bool defaultFolder : {false, true}) {
        SCOPED_TRACE(defaultFolder ? "an empty default folder with a file of the user's" : "no default folder");
        if (defaultFolder) {
            fs::create_directories(usual / "empty");
            TestSupport::WriteFile(usual / "notes.txt", "mine");
        }
        const std::vector<std::string> before = listing(besideSetup);
        const std::vector<std::string> usualBefore = listing(usual);
        const std::unique_ptr<QProcess> setup =
            SetupTest::StartSetup(SETUP_CLICKED_THROUGH, {"-u"}, TestSupport::SandboxPath(), environment, {},
                                  QProcess::SeparateChannels);
        ASSERT_TRUE(setup->waitForFinished(120000)) << "setup does not end";
        const std::string errors = setup->readAllStandardError().toStdString();
        EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup->exitCode(), 1) << errors;
        EXPECT_NE(errors.find(CSetupApp::nothingInstalledText), std::string::npos) << errors;
        EXPECT_EQ(listing(besideSetup), before);
        EXPECT_EQ(listing(usual), usualBefore);
        EXPECT_EQ(fs::exists(usual), defaultFolder);
    }
}

TEST_F(StartupTest, UsersWithoutRightsAskForThemThroughPkexecExceptToCheck)
{
    Platform::ScopedAdministrativeRights user(false);
    app.ownProgram = "/opt/Orvane/setup";
    app.startArguments = {"-l/srv/release"};
    for (int mode : {CSetupEngine::MODE_HIDDEN_CHECK, CSetupEngine::MODE_CHECK_NOW}) {
        app.mode = mode;
        EXPECT_TRUE(app.CheckRights()) << "the check needs no rights";
    }
    EXPECT_TRUE(elevated.empty());

    app.mode = CSetupEngine::MODE_INSTALL;
    EXPECT_FALSE(app.CheckRights()) << "this setup ends; the elevated one goes on";
    ASSERT_EQ(elevated.size(), 1u);
    EXPECT_EQ(elevated[0].front(), "pkexec");
    const std::vector<std::string> tail(elevated[0].end() - 2, elevated[0].end());
    EXPECT_EQ(tail, (std::vector<std::string>{"/opt/Orvane/setup", "-l/srv/release"}));
    EXPECT_TRUE(Asked().empty());

    Platform::ScopedAdministrativeRights administrator(true);
    elevated.clear();
    EXPECT_TRUE(app.CheckRights());
    EXPECT_TRUE(elevated.empty());
}

// Folders given relative to where setup was started still name the same
// folders for the elevated setup and for a command pasted into a terminal.
TEST(Elevation, FolderArgumentsBecomeAbsoluteAndJoinTheirSwitch)
{
    const std::vector<std::string> given = {"-l", "build/release", "-wmirror/../net", "/c", "-d", "updates",
                                            "-W", "-l/srv/x", "-w", "/srv/y", "-l", "/x", "-u"};
    EXPECT_EQ(Setup::AbsoluteArguments(given, "/home/ana/src"),
              (std::vector<std::string>{"-l/home/ana/src/build/release", "-w/home/ana/src/net", "/c", "-d", "updates",
                                        "-W", "-l/srv/x", "-w/srv/y", "-l/x", "-u"}));
}

// A user without rights, on a machine with a fake pkexec and a fake sudo on
// PATH: each is told what works for them, and setup ends unsuccessfully when
// nothing was done.
TEST_F(StartupTest, EachUserWithoutRightsIsToldWhatWorksAndNothingDoneIsAFailure)
{
    Platform::ScopedAdministrativeRights user(false);
    const fs::path folder = TestSupport::MakeScratchFolder("rights");
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    fs::create_directories(folder / "release");
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path savedFolder = fs::current_path();
    fs::current_path(folder);
    setenv("PATH", bin.c_str(), 1);
    const auto program = [&bin](const char* name, const std::string& body) {
        const fs::path file = bin / name;
        TestFiles::WriteText(file, "#!/bin/sh\n" + body + "\n");
        fs::permissions(file, fs::perms::owner_all);
    };
    app.ownProgram = "/opt/Orvane/setup";
    app.startArguments = {"-l", "release"};
    app.mode = CSetupEngine::MODE_INSTALL;
    app.runElevated = &CSetupApp::RunAndWait;
    app.findSudoUse = [] { return Setup::FindSudoUse({}); };  // sudo itself decides
    // The elevated setup's command: whatever the folders' names hold, a
    // shell reads these words in the line the user is told to paste.
    const std::vector<std::string> command = {"/opt/Orvane/setup", "-l" + (folder / "release").string()};
    const auto withSudo = [&command] {
        std::vector<std::string> words = {"sudo"};
        words.insert(words.end(), command.begin(), command.end());
        return words;
    };

    const struct {
        const char* pkexec;  // exit code of the fake pkexec; null: none installed
        const char* sudo;    // exit code of "sudo -n true"; null: none installed
        int exitStatus;
        std::string shown;  // a line of the message; empty: no message
        const char* notShown;
        std::vector<std::string> pasted;  // the words of the message's last line
    } cases[] = {
        {"127", "0", 1, "Run this in a terminal instead:", "No program was found", withSudo()},  // no agent, or refused
        {"127", "1", 1, "Your user may not use sudo", "    sudo ", command},
        {nullptr, "0", 1, "No program was found to ask for it from here.", "as root", withSudo()},
        {nullptr, nullptr, 1, "Run this in a terminal as root (after \"su -\"):", "sudo", command},
        {"126", "0", 1, "", nullptr, {}},  // the user said no
        {"0", "0", 0, "", nullptr, {}},    // the elevated setup did the work
        {"3", "0", 3, "", nullptr, {}},    // and failed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("pkexec ") + (c.pkexec ? c.pkexec : "missing") + ", sudo " +
                     (c.sudo ? c.sudo : "missing"));
        fs::remove(bin / "pkexec");
        fs::remove(bin / "sudo");
        fs::remove(folder / "pkexec.log");
        if (c.pkexec)
            program("pkexec", "printf '%s\\n' \"$@\" > '" + (folder / "pkexec.log").string() + "'\nexit " + c.pkexec);
        if (c.sudo)
            program("sudo", std::string("exit ") + c.sudo);
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        app.exitStatus = 0;
        app.saveSettingsOnExit = true;
        EXPECT_FALSE(app.CheckRights());
        EXPECT_EQ(app.exitStatus, c.exitStatus);
        // Once the elevated setup ran, its settings stand (a removal deleted them).
        EXPECT_EQ(app.saveSettingsOnExit, c.exitStatus == 1) << "settings written back at the end";
        if (c.shown.empty()) {
            EXPECT_TRUE(Asked().empty());
        } else {
            ASSERT_EQ(Asked().size(), 1u);
            const std::string message = Asked()[0];
            EXPECT_NE(message.find(CSetupApp::rightsText), std::string::npos) << message;
            EXPECT_NE(message.find(c.shown), std::string::npos) << message;
            EXPECT_EQ(message.find(c.notShown), std::string::npos) << message;
            const std::string indent = "\n\n    ";
            const auto line = message.rfind(indent);
            ASSERT_NE(line, std::string::npos) << message;
            EXPECT_EQ(ShellWords(message.substr(line + indent.size())), c.pasted) << message;
        }
        if (c.pkexec) {
            // What pkexec was given ends with the command.
            std::vector<std::string> given;
            std::istringstream lines(TestSupport::ReadFile(folder / "pkexec.log"));
            for (std::string word; std::getline(lines, word);)
                given.push_back(word);
            ASSERT_GE(given.size(), command.size());
            EXPECT_EQ(std::vector<std::string>(given.end() - static_cast<std::ptrdiff_t>(command.size()), given.end()),
                      command);
        }
    }
    setenv("PATH", savedPath.c_str(), 1);
    fs::current_path(savedFolder);
}

TEST(Elevation, TheDisplayGoesThroughEnvUnlessTheInstalledActionKeepsIt)
{
    const std::vector<std::string> environment = {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0",
                                                  "XDG_RUNTIME_DIR=/run/user/1000", "HOME=/home/ana",
                                                  "LANG=en_GB.UTF-8", "SECRET=1"};
    EXPECT_EQ(Setup::ElevationCommand("/opt/Orvane/setup", {"-c"}, false, environment),
              (std::vector<std::string>{"pkexec", "/usr/bin/env", "DISPLAY=:0", "WAYLAND_DISPLAY=/run/user/1000/wayland-0",
                                        "LANG=en_GB.UTF-8", "XAUTHORITY=/home/ana/.Xauthority", "/opt/Orvane/setup",
                                        "-c"}));
    EXPECT_EQ(Setup::ElevationCommand("/opt/Orvane/setup", {"-c"}, true, environment),
              (std::vector<std::string>{"pkexec", "/opt/Orvane/setup", "-c"}));
}

TEST_F(StartupTest, CompanyAndUserFromTheOwnerValuesElseFromPasswd)
{
    app.FindCompanyAndUser();
    EXPECT_EQ(app.company, "");
    EXPECT_EQ(app.user, CSetupApp::InvokingUserName());
    EXPECT_FALSE(app.user.empty());

    WinUtil::CRegistryKey key(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion");
    key.WriteString("RegisteredOrganization", "Acme");
    key.WriteString("RegisteredOwner", "Jo Bloggs");
    app.user.clear();
    app.FindCompanyAndUser();
    EXPECT_EQ(app.company, "Acme");
    EXPECT_EQ(app.user, "Jo Bloggs");
}

// The hidden check against a -w folder's manifest, with the web manifest's
// Last-Modified time under the test's control.
class HiddenCheckTest : public SetupTest::SetupAppTest {
protected:
    class Client : public FakeDownloadClient {
    public:
        using FakeDownloadClient::FakeDownloadClient;
        std::time_t GetLastModified(const Util::String&, const Util::String& path) override
        {
            asked.push_back(path);
            return modified;
        }
        std::time_t modified = 0;
        std::vector<std::string> asked;
    };

    HiddenCheckTest() : clockScope(clock), web(TestSupport::MakeScratchFolder("web")), client(web) {}
    void SetUp() override
    {
        SetupAppTest::SetUp();
        saved = app.downloadClient;
        app.downloadClient = &client;
        app.localFolder = web.c_str();
        app.mode = CSetupEngine::MODE_HIDDEN_CHECK;
    }
    void TearDown() override
    {
        app.downloadClient = saved;
        SetupAppTest::TearDown();
    }
    // Components a and b, each with its file in the folder.
    void Serve(const char* versionA, const char* versionB)
    {
        TestFiles::WriteText(web / "a.txt", "a");
        TestFiles::WriteText(web / "b.txt", "b");
        TestFiles::WriteText(web / "components.xml",
                             Util::String::Format("<components><component id=\"a\" name=\"A\" version=\"%s\" "
                                                  "href=\"a.txt\"/><component id=\"b\" name=\"B\" "
                                                  "version=\"%s\" href=\"b.txt\"/></components>",
                                                  versionA, versionB));
    }
    static void Installed(const char* id, const char* version)
    {
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + id)
            .WriteString("version", version);
    }
    static void AnswerNewVersions(int answer, bool remember)
    {
        MFCUtil::CResponder::Instance().ScriptDialog(answer, [remember](QWidget* window) {
            static_cast<MFCUtil::CMessageBoxNoRemind*>(window)->GetCheckBox()->setChecked(remember);
        });
    }

    Platform::ManualClock clock;
    Platform::ScopedClock clockScope;
    std::filesystem::path web;
    Client client;
    Setup::IDownloadClient* saved = nullptr;
};

TEST_F(HiddenCheckTest, NothingNewerShowsNothing)
{
    Serve("2.0.0.0", "1.0.0.0");
    Installed("a", "2.0.0.0");
    Installed("b", "1.5.0.0");
    EXPECT_FALSE(app.HiddenCheckWantsWizard(0));
    EXPECT_EQ(client.asked, std::vector<std::string>{"download/components.xml"});
    EXPECT_TRUE(Asked().empty());
}

TEST_F(HiddenCheckTest, AManifestOlderThanTheLastCheckIsNotRead)
{
    Serve("2.0.0.0", "1.0.0.0");
    client.modified = 1000;
    EXPECT_FALSE(app.HiddenCheckWantsWizard(1001));
    EXPECT_EQ(Setup::GetDownloadableRoot().GetFirstChild(), nullptr);
    EXPECT_TRUE(Asked().empty());
    // Modified at the very time of the last check: checked.
    EXPECT_TRUE(app.HiddenCheckWantsWizard(1000));
}

TEST_F(HiddenCheckTest, SomethingNewerAsksAndOnlyNoIsRemembered)
{
    Serve("2.0.0.0", "1.0.0.0");
    Installed("a", "2.0.0.0");

    AnswerNewVersions(MFCUtil::IDYES, true);
    EXPECT_TRUE(app.HiddenCheckWantsWizard(0));
    const std::string question = std::string("New Versions|") + CSetupApp::newVersionsText;
    EXPECT_EQ(Asked(), std::vector<std::string>{question});

    AnswerNewVersions(MFCUtil::IDNO, true);
    EXPECT_FALSE(app.HiddenCheckWantsWizard(0));
    // Remembered: no further question, the wizard stays away.
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    EXPECT_FALSE(app.HiddenCheckWantsWizard(0));
    EXPECT_TRUE(Asked().empty());
}

// A background check asks only when something is newer: one that cannot
// reach the server asks nothing, ends the run unsuccessfully, and leaves the
// last check time for the next start to check again; whether or not a check
// finished before.
TEST_F(HiddenCheckTest, AFailedCheckAsksNothingAndLeavesTheLastCheckTime)
{
    app.localFolder.clear();
    for (const std::time_t lastCheck : {std::time_t{0}, std::time_t{1765584000}}) {
        SCOPED_TRACE(lastCheck);
        if (lastCheck)
            app.WriteLastCheckTime(lastCheck);
        app.exitStatus = 0;
        client.failures = 100;
        client.requests.clear();
        EXPECT_FALSE(app.HiddenCheckWantsWizard(app.ReadLastCheckTime()));
        EXPECT_EQ(client.requests.size(), 1u);
        EXPECT_TRUE(Asked().empty());
        EXPECT_EQ(app.exitStatus, 1);
        EXPECT_EQ(app.ReadLastCheckTime(), lastCheck);
    }
}

}  // namespace
