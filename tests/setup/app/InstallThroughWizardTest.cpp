#include "MenuEntries.h"
#include "Residue.h"
#include "SetupAppFixture.h"

#include "../engine/Files.h"
#include "../engine/ZipWriter.h"
#include "../net/HttpsTestServer.h"
#include "../net/TestPki.h"

#include "foundation/RegistryKey.h"
#include "platform/AdministrativeRights.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/InstallFolders.h"
#include "platform/PendingFileOperations.h"
#include "platform/ProcessAsUser.h"
#include "platform/Registry.h"
#include "setup/engine/DesktopIntegration.h"
#include "setup/engine/InstallInfo.h"
#include "setup/net/UpdateServer.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/FolderPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SimplePages.h"
#include "setup/wizard/StatusPage.h"
#include "support/Sandbox.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/ActiveReader.h"

#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <initializer_list>
#include <utility>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const helloComponent =
    R"(<components><component name="Hello" id="hello" version="1.0.0.1" href="hello.zip" exe="bin/hello"
         runafterinstall="true" selectifnewer="true">
       <registry><HKEY_CURRENT_USER><Software><KEY name="Orvane"><KEY name="Hello">
         <VALUE name="Folder">%INSTALLDIR%</VALUE></KEY></KEY></Software></HKEY_CURRENT_USER></registry>
       <startmenu><entry><name>Hello Read Me</name><target>%INSTALLDIR%/doc/read me.txt</target></entry></startmenu>
     </component></components>)";

using SetupTest::OrvaneKeys;
using SetupTest::SandboxListing;

bool IsCopyOf(const fs::path& file, const std::string& content)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) != content.size())
        return false;
    return TestFiles::ReadText(file) == content;
}

class InstallThroughWizardTest : public SetupTest::SetupAppTest {
protected:
    InstallThroughWizardTest() : clockScope(clock) {}
    void TearDown() override
    {
        sheet.reset();
        SetupAppTest::TearDown();
    }
    // The package's folder: hello.zip, the manifest, a stand-in for setup's own
    // program and the real folder remover beside it, as the build has them.
    static fs::path MakePackage()
    {
        const fs::path source = TestSupport::MakeScratchFolder("package");
        TestZip::Write(source / "hello.zip", {TestZip::File("bin/hello", "#!/bin/sh\necho hello\n", 0755),
                                              TestZip::File("doc/read me.txt", "Read me.")});
        TestFiles::WriteText(source / "components.xml", helloComponent);
        TestFiles::WriteText(source / "setup", "setup program");
        fs::copy_file(PURGILL_PROGRAM, source / Setup::folderRemoverName);
        return source;
    }

    // The folders a system has before anything is installed (setup's own state
    // folder is setup's: it goes with its last waiting operation).
    static Platform::InstallFolders MakeTheSystemsFolders()
    {
        const auto folders = Platform::InstallFolders::ForThisProcess();
        for (const fs::path& folder : {folders.programFiles, folders.commonFiles, folders.applications,
                                       folders.systemUnits / (std::string(Setup::bootUnitTarget) + ".wants"),
                                       folders.polkitActions, Platform::InstallFolders::CurrentUser().setupState})
            fs::create_directories(folder);
        return folders;
    }

    // Installs the package through the wizard's pages, into the folder the
    // page offers or, given one, into that folder typed on the page.
    void InstallThroughWizard(const fs::path& source, const fs::path& typed = {})
    {
        app.ownProgram = (source / "setup").c_str();
        app.ownVersion = Util::Version(9, 1, 2, 3);
        app.manifest = (source / "components.xml").c_str();
        app.LoadLocalManifest();
        app.checkWeb = false;
        app.user = owner;
        app.company = organisation;

        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        CSetupApp::AddPages(*sheet, app.PagesForMode());
        ASSERT_EQ(sheet->GetPageCount(), 4);
        sheet->show();
        sheet->PressButton(MFCUtil::PSBTN_NEXT);  // components
        // The folder page asks the user to click Start: its button says so and
        // begins the installation.
        ASSERT_EQ(sheet->GetWizardButton(MFCUtil::ID_WIZNEXT)->text(), "&Start");
        if (!typed.empty()) {
            auto* folder = qobject_cast<QLineEdit*>(
                MFCUtil::GetDlgItem(sheet->GetActivePage(), CInstallChooseFolderPage::IDC_FOLDER));
            ASSERT_NE(folder, nullptr);
            folder->selectAll();
            QTest::keyClicks(folder, QString::fromStdString(typed.string()));
            ASSERT_EQ(folder->text().toStdString(), typed.string());
        }
        sheet->PressButton(MFCUtil::PSBTN_NEXT);
        auto* progress = dynamic_cast<CInstallProgressPage*>(sheet->GetActivePage());
        ASSERT_NE(progress, nullptr) << testing::PrintToString(Asked());
        ASSERT_TRUE(progress->GetDialog()->IsRunning());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !progress->GetDialog()->IsRunning() && !progress->GetDialog()->HasWorker(); }, 60000));
        EXPECT_EQ(progress->GetDialog()->GetWorstReportLevel(), 0);
    }

    // A fresh start of the package's setup that installs into a folder of the
    // user's that holds files (the page's "not empty" answered Ignore).
    void InstallIntoTheUsersFolder(const fs::path& source, const fs::path& users)
    {
        app.mode = CSetupEngine::MODE_INSTALL;
        app.installFolder.clear();
        Setup::ResetComponentTrees();
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDIGNORE);
        InstallThroughWizard(source, users);
        sheet.reset();
    }
    // Notes what the sandbox holds, then installs the package through the
    // wizard, as a user does on a fresh system.
    void InstallOnAFreshSystem(const fs::path& source)
    {
        folders = MakeTheSystemsFolders();
        before = SandboxListing(unlisted);
        InstallThroughWizard(source);
        sheet.reset();
    }
    fs::path Installed() const { return folders.programFiles / "Orvane"; }
    // Removes the installation through its "Remove" entry and finds the sandbox
    // as it was before the install (the maker's keys gone).
    void RemoveAndFindTheSandboxAsItWas() { RemoveAndFindTheSandboxAsItWas(Installed()); }
    void RemoveAndFindTheSandboxAsItWas(const fs::path& installed)
    {
        EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", installed), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(installed); }, 30000))
            << "the folder remover took the folder";
        EXPECT_EQ(SetupTest::SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before))
            << SetupTest::Describe(unlisted);
        EXPECT_EQ(SetupTest::OrvaneKeys(), std::vector<std::string>());
    }
    Platform::InstallFolders folders;
    // The owner and organisation setup found on the system.
    std::string owner = "Jo Bloggs";
    std::string organisation;
    const std::vector<SetupTest::Unlisted> unlisted = SetupTest::WithTheSessionsFolders({});
    std::set<std::string> before;

    static std::string Value(HKEY root, const std::string& key, const char* name)
    {
        return WinUtil::CRegistryKey::OpenExisting(root, key.c_str()).ReadString(name);
    }

    // Setup runs only with administrative rights; in the sandbox an ordinary
    // user stands in for root.
    Platform::ScopedAdministrativeRights administrator {true};
    Platform::ManualClock clock;
    Platform::ScopedClock clockScope;
    std::unique_ptr<CSetupSheet> sheet;
};

TEST_F(InstallThroughWizardTest, APackageInstallsIntoTheSandbox)
{
    InstallThroughWizard(MakePackage());
    ASSERT_FALSE(HasFatalFailure());
    auto* finish = dynamic_cast<CFinishPage*>(sheet->GetActivePage());
    ASSERT_NE(finish, nullptr) << "a clean run moves on";
    // The program is offered to start as the user who invoked setup; root with
    // no invoking user known is offered nothing.
    EXPECT_EQ(finish->GetRunBoxes().size(), Platform::InvokingUser() ? 1u : 0u);

    const auto folders = Platform::InstallFolders::ForThisProcess();
    const fs::path installed = folders.programFiles / "Orvane";
    EXPECT_EQ(app.installFolder, installed.string());
    EXPECT_EQ(TestFiles::ReadText(installed / "bin/hello"), "#!/bin/sh\necho hello\n");
    EXPECT_EQ(TestFiles::ModeOf(installed / "bin/hello"), 0755u);
    EXPECT_EQ(TestFiles::ReadText(installed / "doc/read me.txt"), "Read me.");
    const std::string record = TestFiles::ReadText(installed / "Manifest.txt");
    EXPECT_NE(record.find(installed.string() + "/doc/read me.txt\r\n"), std::string::npos) << record;
    // The folder remover lands beside setup's copy, for removal to start.
    EXPECT_EQ(TestFiles::ModeOf(installed / "Purgill"), 0755u);
    EXPECT_EQ(fs::file_size(installed / "Purgill"), fs::file_size(PURGILL_PROGRAM));
    EXPECT_NE(record.find(installed.string() + "/Purgill\r\n"), std::string::npos) << record;

    const std::string appPaths = Setup::appPathsKey;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, appPaths + "\\hello", ""), (installed / "bin/hello").string());
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, appPaths + "\\OrvaneSetup.exe", ""), (installed / "setup").string());
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(Setup::componentsKey) + "hello", "name"), "Hello");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Orvane\\Hello", "Folder"), installed.string());
    const std::string uninstall = std::string(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, uninstall, "RegOwner"), "Jo Bloggs");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, uninstall, "InstallLocation"), installed.string());

    const fs::path entries = folders.applications / "Orvane";
    EXPECT_NE(TestFiles::ReadText(entries / "Hello-Read-Me.desktop").find("read me.txt"), std::string::npos);
    EXPECT_TRUE(fs::exists(entries / "Browse-Installation.desktop"));
    EXPECT_NE(TestFiles::ReadText(entries / "Check-for-Updates.desktop").find("-c"), std::string::npos);
}

// The wizard gone through by keys with a screen reader on, as a new user
// installs and then removes the software: the check of the web site (read
// from a folder), the licence, the components, the folder, the installation
// and its end, then on the next start the welcome, the removal and its end.
// On arriving at each page the reader is told once where the keys are, on a
// named control the page shows, and hears nothing of what is not shown.
TEST_F(InstallThroughWizardTest, EachPageReachedByKeysTellsAReaderTheFocusOnceAndNothingNotShown)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    const fs::path source = MakePackage();
    folders = MakeTheSystemsFolders();
    CInstallProgressPage::isProgramRunning = [](int) { return false; };
    const auto restore =
        qScopeGuard([] { CInstallProgressPage::isProgramRunning = &CInstallProgressPage::IsProgramRunning; });
    app.ownProgram = (source / "setup").c_str();
    app.manifest = (source / "components.xml").c_str();
    app.LoadLocalManifest();
    app.localFolder = source.c_str();
    app.licenceText = "<h1>Terms</h1><p>Be nice.</p>";
    app.user = "Jo Bloggs";

    struct Arrival {
        std::string page;
        std::size_t heardFrom = 0;
    };
    std::vector<Arrival> arrivals;
    std::vector<std::string> faults;
    const auto walk = [&](const std::function<void()>& keys) {
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        CSetupApp::AddPages(*sheet, app.PagesForMode());
        const auto stacks = sheet->findChildren<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(stacks.size(), 1);
        QObject::connect(stacks.front(), &QStackedWidget::currentChanged, [&](int index) {
            arrivals.push_back({sheet->GetPage(index)->GetTitle(), reader.heard.size()});
        });
        reader.heard.clear();
        arrivals.clear();
        sheet->show();
        QApplication::setActiveWindow(sheet.get());
        QApplication::processEvents();
        keys();
        QApplication::processEvents();
        // What was heard from each arrival to the next.
        for (std::size_t at = 0; at < arrivals.size(); ++at)
            for (const std::string& fault : reader.ArrivalFaults(
                     arrivals[at].heardFrom, at + 1 < arrivals.size() ? arrivals[at + 1].heardFrom : reader.heard.size()))
                faults.push_back(arrivals[at].page + ": " + fault);
    };
    const auto press = [](int key) {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "the keys are somewhere";
        QTest::keyClick(keys, static_cast<Qt::Key>(key));
        QApplication::processEvents();
    };
    // The page shows; a user's next key comes after what waits to be handled.
    // A run that moved the wizard on from its page still counts as under way
    // until its worker has gone, which on a busy machine can be a moment after.
    const auto on = [&](const QMetaObject& page) {
        const bool shown =
            QTest::qWaitFor([&] { return sheet->GetActivePage()->metaObject() == &page; }, 60000) &&
            (dynamic_cast<CProgressPage*>(sheet->GetActivePage()) ||
             QTest::qWaitFor([] { return MFCUtil::CAsyncOpDialog::OperationsInProgress().empty(); }, 60000));
        QApplication::processEvents();
        return shown;
    };
    const auto title = [&] { return sheet->GetActivePage()->metaObject()->className(); };
    // Enter, and the page it leads to (by way of a run it starts).
    const auto enterTo = [&](const QMetaObject& page) {
        press(Qt::Key_Return);
        ASSERT_TRUE(on(page)) << title() << testing::PrintToString(Asked());
    };

    // The pages Enter leads to, one after the other.
    const auto enterThrough = [&](std::initializer_list<const QMetaObject*> pages) {
        for (const QMetaObject* page : pages) {
            enterTo(*page);
            if (HasFatalFailure())
                return;
        }
    };

    walk([&] {
        // The web site's check chosen with the arrows: Enter starts it, and
        // it goes on to the licence by itself. Enter accepts the licence,
        // takes the components, and starts the installation from the
        // folder's page: it goes on to its end.
        press(Qt::Key_Down);
        enterThrough({&CLicencePage::staticMetaObject, &CStatusPage::staticMetaObject,
                      &CInstallChooseFolderPage::staticMetaObject, &CFinishPage::staticMetaObject});
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(arrivals.size(), 6u) << "the check, the licence, the components, the folder, the installation, its end";
    EXPECT_EQ(faults, std::vector<std::string>{}) << "installing";

    faults.clear();
    sheet.reset();
    app.licenceText.clear();
    app.checkWeb = false;
    app.FindInstallation();
    ASSERT_EQ(app.mode, CSetupEngine::MODE_MAINTENANCE);
    walk([&] {
        // The removal chosen with the arrows; Enter goes on, Enter starts it.
        press(Qt::Key_Down);
        enterThrough({&CInstallProgressPage::staticMetaObject, &CFinishPage::staticMetaObject});
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(arrivals.size(), 2u) << "the removal, its end";
    EXPECT_EQ(faults, std::vector<std::string>{}) << "removing";
}

// Setup's copy in the installation removes it, started from its "Remove" entry:
// it starts the installation's folder remover from a temporary copy and ends,
// carrying out the deletions that waited for its end; the folder remover then
// takes the emptied folder.
TEST_F(InstallThroughWizardTest, RemovalInAChildProcessLeavesTheSandboxAsItWas)
{
    std::ifstream purgillFile(PURGILL_PROGRAM, std::ios::binary);
    const std::string purgill{std::istreambuf_iterator<char>(purgillFile), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(purgill.empty());
    const fs::path source = MakePackage();
    const auto folders = MakeTheSystemsFolders();
    const std::vector<SetupTest::Unlisted> unlisted = SetupTest::WithTheSessionsFolders({});
    const std::set<std::string> before = SandboxListing(unlisted);
    ASSERT_TRUE(OrvaneKeys().empty()) << testing::PrintToString(OrvaneKeys());

    InstallThroughWizard(source);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path installed = folders.programFiles / "Orvane";
    ASSERT_TRUE(IsCopyOf(installed / "Purgill", purgill));
    ASSERT_TRUE(fs::exists(installed / "setup"));
    sheet.reset();

    EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", installed), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(installed); }, 30000)) << "the folder remover took the folder";

    EXPECT_EQ(SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before)) << SetupTest::Describe(unlisted);
    EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(folders.applications / "Orvane"));
    EXPECT_TRUE(Platform::PendingFileOperations::ForThisProcess().Entries().empty());
    // No copy of the folder remover but the package's own.
    for (const auto& entry : fs::recursive_directory_iterator(TestSupport::SandboxPath()))
        EXPECT_TRUE(entry.path() == source / Setup::folderRemoverName || !IsCopyOf(entry.path(), purgill))
            << entry.path();
}

}  // namespace

namespace {

// setup elevated through pkexec runs as root with pkexec's environment: root's
// HOME, USER and LOGNAME, a plain PATH, the asking user's id in PKEXEC_UID, and
// what setup passes on for the display; nothing of the user's session (no
// XDG_RUNTIME_DIR or XDG_CONFIG_HOME). Installed and removed so, through setup
// itself, the installation leaves nothing in root's home nor in the user's.
TEST_F(InstallThroughWizardTest, AnElevatedInstallAndRemovalLeaveNothingInEitherHome)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root acts for another user: pkexec's environment cannot be tried here";
    const passwd* user = getpwnam("nobody");
    if (!user || user->pw_uid == 0)
        GTEST_SKIP() << "no account \"nobody\" to act for";
    const fs::path source = MakePackage();
    // setup from the package, as the user starts it; the elevated copy of the
    // installation then removes it.
    fs::copy_file(SETUP_CLICKED_THROUGH, source / "setup", fs::copy_options::overwrite_existing);
    const auto folders = MakeTheSystemsFolders();
    // Root's home, the user's (the user's folders lie below users/<login> in
    // the sandbox) and, since pkexec leaves Qt none, a runtime folder for root
    // (Qt makes /tmp/runtime-root otherwise, outside the sandbox).
    const fs::path rootHome = TestSupport::SandboxPath() / "root";
    const fs::path userHome = TestSupport::SandboxPath() / "users" / user->pw_name;
    const fs::path rootRuntime = TestSupport::SandboxPath() / "root-runtime";
    for (const fs::path& folder : {rootHome, userHome, rootRuntime})
        fs::create_directories(folder);
    fs::permissions(rootRuntime, fs::perms::owner_all);
    const std::vector<SetupTest::Unlisted> unlisted = SetupTest::WithTheSessionsFolders({});
    const std::set<std::string> before = SandboxListing(unlisted);
    // This process's own hive stands for root's own: setup acting for the user
    // leaves it alone.
    const fs::path rootsHive = Platform::RegistryHiveFile(Platform::RegistryHive::CurrentUser);
    const std::string rootsSettings = TestFiles::ReadText(rootsHive);

    QProcessEnvironment pkexec;
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"},
             {"HOME", rootHome.string()},
             {"USER", "root"},
             {"LOGNAME", "root"},
             {"SHELL", "/bin/sh"},
             {"PKEXEC_UID", std::to_string(user->pw_uid)},
             {"XDG_RUNTIME_DIR", rootRuntime.string()},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"ORVANE_SANDBOX", TestSupport::SandboxPath().string()}})
        pkexec.insert(QString::fromLatin1(name), QString::fromStdString(value));
    EXPECT_EQ(SetupTest::RunSetup(source / "setup", {"-l", source.string()}, rootHome, pkexec), 0);
    const fs::path installed = folders.programFiles / "Orvane";
    ASSERT_TRUE(fs::exists(installed / "bin/hello"));
    // The user's settings went to the user's own hive, none to root's home.
    EXPECT_NE(TestFiles::ReadText(userHome / "config" / "HKEY_CURRENT_USER.txt").find("[HKEY_CURRENT_USER\\Software\\Orvane\\Hello]"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(rootHome));

    EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", installed, pkexec), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(installed); }, 30000)) << "the folder remover took the folder";
    EXPECT_EQ(SandboxListing(unlisted), before) << SetupTest::Describe(unlisted);
    EXPECT_EQ(TestFiles::ReadText(rootsHive), rootsSettings);
}

}  // namespace

namespace {

// An update of the package from its own folder: Hello again, and a new setup
// (a large file that packs no smaller) that the installed setup unpacks
// beside itself.
fs::path MakeUpdateWithNewSetup(const fs::path& package, std::size_t setupSize)
{
    const fs::path update = TestSupport::MakeScratchFolder("update");
    fs::copy_file(package / "hello.zip", update / "hello.zip");
    std::mt19937 bytes(126);
    std::string setup(setupSize, '\0');
    for (char& byte : setup)
        byte = static_cast<char>(bytes());
    TestZip::Write(update / "setup.zip", {TestZip::File("setup", setup, 0755)});
    TestFiles::WriteText(update / "components.xml",
                         R"(<components><update-check>no</update-check>
       <component name="Hello" id="hello" version="1.0.0.2" href="hello.zip" exe="bin/hello" selectifnewer="true"/>
       <component name="Setup" id="setup" version="1.0.0.2" href="setup.zip" selectifnewer="true"/>
     </components>)");
    return update;
}

// The installed setup, killed while it unpacks its own new program (a file
// size limit its write passes), leaves that file; a repair then clears it and
// succeeds, and the removal takes everything and succeeds.
TEST_F(InstallThroughWizardTest, ASetupKilledUnpackingItsOwnProgramIsRepairedAndRemovedWhole)
{
    const fs::path source = MakePackage();
    fs::copy_file(SETUP_CLICKED_THROUGH, source / "setup", fs::copy_options::overwrite_existing);
    constexpr rlim_t kFileSizeLimit = 1 << 20;
    const fs::path update = MakeUpdateWithNewSetup(source, 4 * kFileSizeLimit);
    InstallOnAFreshSystem(source);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path installed = Installed();
    ASSERT_TRUE(IsCopyOf(installed / "setup", TestFiles::ReadText(SETUP_CLICKED_THROUGH)));

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto limited = [] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit size{kFileSizeLimit, kFileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &size);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    };
    EXPECT_EQ(SetupTest::RunSetup(installed / "setup", {"-l", update.string()}, installed, environment, limited), -1)
        << "the update was not killed";
    ASSERT_NE(TestFiles::HiddenBelow(installed), std::vector<std::string>{}) << "the killed run's own new program";

    EXPECT_EQ(SetupTest::RunSetup(installed / "setup", {"-l", update.string()}, installed, environment), 0);
    EXPECT_EQ(TestFiles::HiddenBelow(installed), std::vector<std::string>{}) << "the repair clears what the killed run left";
    EXPECT_EQ(fs::file_size(installed / "setup"), 4 * kFileSizeLimit) << "the new setup is in place";

    RemoveAndFindTheSandboxAsItWas();
}

// Every record of the installation names its folder byte for byte: the
// Uninstall entry, the App Paths entries, the component's registry value, the
// installation record's lines and the menu's entries (their commands and
// working folders).
void ExpectRecordsNameTheFolder(const fs::path& installed, const fs::path& entries)
{
    const std::string folder = installed.string();
    const auto value = [](HKEY root, const std::string& key, const char* name) {
        return std::string(WinUtil::CRegistryKey::OpenExisting(root, key.c_str()).ReadString(name));
    };
    const std::string uninstall = std::string(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName;
    EXPECT_EQ(value(HKEY_LOCAL_MACHINE, uninstall, "InstallLocation"), folder);
    EXPECT_EQ(value(HKEY_LOCAL_MACHINE, uninstall, "UninstallString"), folder + "/setup -u");
    const std::string appPaths = Setup::appPathsKey;
    EXPECT_EQ(value(HKEY_LOCAL_MACHINE, appPaths + "\\OrvaneSetup.exe", ""), folder + "/setup");
    EXPECT_EQ(value(HKEY_LOCAL_MACHINE, appPaths + "\\hello", ""), folder + "/bin/hello");
    EXPECT_EQ(value(HKEY_CURRENT_USER, "Software\\Orvane\\Hello", "Folder"), folder);
    std::istringstream lines(TestFiles::ReadText(installed / Setup::recordFileName));
    int listed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        ++listed;
        EXPECT_TRUE(line.starts_with(folder + "/")) << line;
    }
    EXPECT_GE(listed, 4) << "hello, its read-me, the folder remover and setup";
    int named = 0;
    for (const auto& entry : fs::directory_iterator(entries)) {
        if (entry.path().extension() != ".desktop")
            continue;
        const std::vector<std::string> command = SetupTest::ProgramCommand(SetupTest::ExecOf(entry.path()));
        ASSERT_FALSE(command.empty()) << entry.path();
        // The desktop's opener opens what the entry names.
        const std::string started = command.front() == "xdg-open" && command.size() > 1 ? command[1] : command.front();
        EXPECT_TRUE(started == folder || started.starts_with(folder + "/")) << entry.path() << ": " << started;
        const fs::path working = SetupTest::PathOf(entry.path());
        EXPECT_TRUE(working.empty() || working == installed || working.string().starts_with(folder + "/"))
            << entry.path() << ": " << working;
        ++named;
    }
    EXPECT_GE(named, 4) << "hello's, its read-me's, the installation's and the removal's";
}

// An installation into a folder whose name has a blank at its start, at its
// end or two inside, typed on the folder page, beside a folder of the user's
// named as it reads without them and holding a file: installed, updated by
// the installation's own setup, repaired and removed through its entry, the
// user's folder stays as it was, every record names the installation's
// folder byte for byte, and the sandbox ends as it began.
TEST_F(InstallThroughWizardTest, AFolderWithBlanksIsInstalledUpdatedRepairedAndRemovedAloneAndRecordedAsTyped)
{
    const fs::path source = MakePackage();
    fs::copy_file(SETUP_CLICKED_THROUGH, source / "setup", fs::copy_options::overwrite_existing);
    const fs::path update = TestSupport::MakeScratchFolder("update");
    fs::copy_file(source / "hello.zip", update / "hello.zip");
    std::string list = helloComponent;
    list.replace(list.find("1.0.0.1"), 7, "1.0.0.2");
    list.replace(list.find("<components>"), 12, "<components><update-check>no</update-check>");
    TestFiles::WriteText(update / "components.xml", list);
    folders = MakeTheSystemsFolders();
    const fs::path entries = folders.applications / "Orvane";
    const struct {
        const char* name;
        const char* usersName;
    } cases[] = {{" Orvane", "Orvane"}, {"Orvane ", "Orvane"}, {"Or  vane", "Or vane"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        const fs::path installed = folders.programFiles / c.name;
        const fs::path users = folders.programFiles / c.usersName;
        TestFiles::WriteText(users / "notes.txt", "the user's own");
        const auto usersFolderAsItWas = [&users](const char* step) {
            EXPECT_EQ(TestFiles::Listing(users), "notes.txt;") << step;
            EXPECT_EQ(TestFiles::ReadText(users / "notes.txt"), "the user's own") << step;
        };
        before = SandboxListing(unlisted);
        // A fresh start of the package's setup.
        app.mode = CSetupEngine::MODE_INSTALL;
        app.installFolder.clear();
        Setup::ResetComponentTrees();

        InstallThroughWizard(source, installed);
        ASSERT_FALSE(HasFatalFailure());
        sheet.reset();
        EXPECT_EQ(app.installFolder, installed.string());
        ExpectRecordsNameTheFolder(installed, entries);
        usersFolderAsItWas("installed");

        // The installation's own setup updates it, from a newer list.
        EXPECT_EQ(SetupTest::RunSetup(installed / "setup", {"-l", update.string()}, installed,
                                      QProcessEnvironment::systemEnvironment()),
                  0);
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(Setup::componentsKey) + "hello", "v4"), "2");
        ExpectRecordsNameTheFolder(installed, entries);
        usersFolderAsItWas("updated");

        // A repair: the installed component ticked again and reinstalled.
        Setup::ResetComponentTrees();
        app.FindInstallation();
        ASSERT_EQ(app.installFolder, installed.string());
        app.manifest = (update / "components.xml").c_str();
        app.LoadLocalManifest();
        Setup::ForEachRecord(Setup::GetLocalRoot(), [](CInstallInfo& record) { record.selected = record.isComponent; });
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // reinstall what is installed
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        CSetupApp::AddPages(*sheet, app.PagesForMode());
        sheet->show();
        sheet->PressButton(MFCUtil::PSBTN_NEXT);  // the welcome's repair
        sheet->PressButton(MFCUtil::PSBTN_NEXT);  // the components
        auto* repair = dynamic_cast<CInstallProgressPage*>(sheet->GetActivePage());
        ASSERT_NE(repair, nullptr) << testing::PrintToString(Asked());
        repair->GetDialog()->Start(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !repair->GetDialog()->IsRunning() && !repair->GetDialog()->HasWorker(); }, 60000));
        EXPECT_EQ(repair->GetDialog()->GetWorstReportLevel(), 0);
        sheet.reset();
        ExpectRecordsNameTheFolder(installed, entries);
        usersFolderAsItWas("repaired");

        RemoveAndFindTheSandboxAsItWas(installed);
        usersFolderAsItWas("removed");
        fs::remove_all(users);
    }
}

// A folder of the user's holding a file and empty folders, installed into
// (the page's "not empty" answered Ignore) and removed through the entry: the
// removal takes what the installation put there and leaves every file and
// folder of the user's, the empty ones too; the folder stays, holding them.
TEST_F(InstallThroughWizardTest, TheRemovalLeavesTheUsersFilesAndEmptyFoldersInTheFolder)
{
    const fs::path source = MakePackage();
    folders = MakeTheSystemsFolders();
    const fs::path users = folders.programFiles / "mine";
    TestFiles::WriteText(users / "f.txt", "the user's own");
    fs::create_directories(users / "emptydir");
    fs::create_directories(users / "projects" / "empty2");
    before = SandboxListing(unlisted);
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDIGNORE);
    InstallThroughWizard(source, users);
    ASSERT_FALSE(HasFatalFailure());
    sheet.reset();
    ASSERT_TRUE(fs::exists(users / "bin" / "hello"));

    EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", users), 1)
        << "the folder stays, and says so";
    EXPECT_EQ(TestFiles::Listing(users), "emptydir;f.txt;projects;projects/empty2;");
    EXPECT_EQ(TestFiles::ReadText(users / "f.txt"), "the user's own");
    EXPECT_EQ(SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before)) << SetupTest::Describe(unlisted);
    EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
}

// Files of the user's, as paths and what they hold.
using UsersFiles = std::vector<std::pair<fs::path, std::string>>;

UsersFiles WriteUsersFiles(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files)
{
    UsersFiles written;
    for (const auto& [name, text] : files) {
        TestFiles::WriteText(folder / name, text);
        written.emplace_back(folder / name, text);
    }
    return written;
}

void ExpectUsersFiles(const UsersFiles& files)
{
    for (const auto& [file, text] : files)
        EXPECT_EQ(TestFiles::ReadText(file), text) << file;
}

// A folder of the user's holding files named like installation records, each
// listing files of the user's, is installed into (the page's "not empty"
// answered Ignore); after the installation the user puts in more. Removed
// through the menu entry, by "setup -u", and by "setup -u" once the records
// were deleted by hand: every file of the user's stays and is named on the
// last page, and setup ends with 1. Without the records the installation's
// files stay too, named, and the page says why.
TEST_F(InstallThroughWizardTest, TheUsersFilesNamedLikeRecordsStayAndAreNamed)
{
    const fs::path source = MakePackage();
    fs::copy_file(SETUP_CLICKED_THROUGH, source / "setup", fs::copy_options::overwrite_existing);
    folders = MakeTheSystemsFolders();
    const fs::path users = folders.programFiles / "mine";
    enum class Way { entry, command, recordsDeleted };
    for (const Way way : {Way::entry, Way::command, Way::recordsDeleted}) {
        SCOPED_TRACE(way == Way::entry ? "the menu entry" : way == Way::command ? "setup -u" : "records deleted");
        UsersFiles files = WriteUsersFiles(users, {{"packing/photo1.jpg", "photo one"},
                                                   {"packing/photo2.jpg", "photo two"},
                                                   {"packing/manifest.txt", "photo1.jpg\nphoto2.jpg\n"},
                                                   {"app/META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
                                                   {"web/manifest.json", "{\"start_url\": \"index.html\"}"}});
        InstallIntoTheUsersFolder(source, users);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(fs::exists(users / "bin/hello"));
        const UsersFiles later = WriteUsersFiles(
            users, {{"mine/a.txt", "a"},
                    {"mine/b.txt", "b"},
                    {"mine/Manifest of my scans.txt", (users / "mine/a.txt").string() + "\r\n" +
                                                          (users / "mine/b.txt").string() + "\r\n"}});
        files.insert(files.end(), later.begin(), later.end());

        std::string said;
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (way == Way::entry) {
            EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", users, environment, &said),
                      1);
        } else {
            if (way == Way::recordsDeleted)
                fs::remove(users / Setup::recordFileName);
            EXPECT_EQ(SetupTest::RunSetup(users / "setup", {"-u"}, TestSupport::SandboxPath(), environment, {}, &said),
                      1);
        }
        ExpectUsersFiles(files);
        for (const char* named : {"app", "mine", "packing", "web"})
            EXPECT_NE(said.find((users / named).string()), std::string::npos) << named << " is not named:\n" << said;
        if (way == Way::recordsDeleted) {
            EXPECT_TRUE(fs::exists(users / "bin/hello"));
            EXPECT_NE(said.find("no installation record was found in " + users.string()), std::string::npos) << said;
        } else {
            for (const char* installed : {"bin", "doc", "setup", "Purgill", "Manifest.txt"})
                EXPECT_FALSE(fs::exists(users / installed)) << installed;
        }
        EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
        fs::remove_all(users);
    }
}

// A removal stopped part-way, by a signal (the system's services are
// refreshed through a stand-in that sends it, once the menu's entries have
// gone and before any file has) or by the window's close (answered Yes to
// stopping), then run again by "setup -u": the second run says the first
// stopped and finishes its work, the installation's files go and every file
// of the user's stays, and the sandbox ends as it began.
TEST_F(InstallThroughWizardTest, ARemovalStoppedPartWayIsFinishedByTheNextRun)
{
    const fs::path source = MakePackage();
    fs::copy_file(SETUP_CLICKED_THROUGH, source / "setup", fs::copy_options::overwrite_existing);
    folders = MakeTheSystemsFolders();
    const fs::path sandbox = TestSupport::SandboxPath();
    // systemctl runs only where systemd does; in the sandbox only a stand-in does.
    fs::create_directories(sandbox / "run/systemd/system");
    fs::create_directories(sandbox / "bin");
    const fs::path standIn = sandbox / "bin/systemctl";
    const fs::path users = folders.programFiles / "mine";
    const fs::path entries = folders.applications / "Orvane";
    enum class Stop { signal, close };
    for (const Stop stop : {Stop::signal, Stop::close}) {
        SCOPED_TRACE(stop == Stop::signal ? "SIGTERM" : "the window's close");
        const UsersFiles files = WriteUsersFiles(users, {{"f.txt", "the user's own"},
                                                         {"a/b/c/d/deep.txt", "deep"},
                                                         {"notes/Manifest.txt", "f.txt\n"}});
        before = SandboxListing(unlisted);
        InstallIntoTheUsersFolder(source, users);
        ASSERT_FALSE(HasFatalFailure());

        if (stop == Stop::signal) {
            TestFiles::WriteText(standIn, "#!/bin/sh\nrm -f \"$0\"\nkill -TERM $PPID\n");
            fs::permissions(standIn, fs::perms::owner_all);
            EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(entries, users), -1) << "setup was not stopped";
        } else {
            const fs::path reached = sandbox / "reached";
            const fs::path release = sandbox / "release";
            ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
            TestFiles::WriteText(standIn, "#!/bin/sh\nrm -f \"$0\"\n: > \"" + reached.string() + "\"\nread line < \"" +
                                              release.string() + "\"\n");
            fs::permissions(standIn, fs::perms::owner_all);
            app.FindInstallation();
            ASSERT_EQ(app.installFolder, users.string());
            app.mode = CSetupEngine::MODE_REMOVE;
            app.startAtOnce = true;
            sheet = std::make_unique<CSetupSheet>("");
            sheet->SetWizardMode();
            CSetupApp::AddPages(*sheet, app.PagesForMode());
            std::thread releaser;
            MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* window) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(reached); }, 60000));
                auto* progress = dynamic_cast<CInstallProgressPage*>(sheet->GetActivePage());
                ASSERT_NE(progress, nullptr);
                // The services' refresh goes on once the stop has been asked for.
                releaser = std::thread([token = progress->GetDialog()->GetCancelToken(), release] {
                    token->WaitUntil([] { return false; }, std::chrono::minutes(2));
                    ::close(::open(release.c_str(), O_WRONLY | O_NONBLOCK));
                });
                MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
                window->close();
            });
            EXPECT_EQ(sheet->DoModal(), MFCUtil::IDCANCEL) << "the close did not end the wizard";
            if (releaser.joinable())
                releaser.join();
            EXPECT_EQ(Asked().back(), "Installation Program|Are you sure you wish to cancel the uninstallation?");
            EXPECT_TRUE(app.runStopped);
            EXPECT_EQ(app.exitStatus, 1);
            sheet.reset();
            fs::remove(reached);
            fs::remove(release);
        }
        EXPECT_FALSE(fs::exists(standIn)) << "the removal did not get as far as the services";
        EXPECT_FALSE(fs::exists(entries)) << "the menu's entries went first";
        EXPECT_TRUE(fs::exists(users / "bin/hello")) << "the stop came before the files";
        ExpectUsersFiles(files);

        std::string said;
        EXPECT_EQ(SetupTest::RunSetup(users / "setup", {"-u"}, users, QProcessEnvironment::systemEnvironment(), {},
                                      &said),
                  1)
            << said;
        EXPECT_NE(said.find("An earlier removal of the software from " + users.string() +
                            " was stopped before it finished; this removal completes it."),
                  std::string::npos)
            << said;
        ExpectUsersFiles(files);
        EXPECT_EQ(SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before)) << SetupTest::Describe(unlisted);
        EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
        fs::remove_all(users);
    }
}

// The folder typed on the page is a link to an empty folder of the user's,
// or a link to a link to it: the removal through the entry takes every
// installed file, and the folder and every link to it once emptied, as it
// takes any installation folder: no link is left leading nowhere.
TEST_F(InstallThroughWizardTest, AFolderReachedThroughALinkIsRemovedWhole)
{
    const fs::path source = MakePackage();
    folders = MakeTheSystemsFolders();
    before = SandboxListing(unlisted);
    const fs::path real = folders.programFiles / "elsewhere";
    const fs::path link = folders.programFiles / "Orvane";
    const fs::path middle = folders.programFiles / "middle";
    for (const bool throughAnother : {false, true}) {
        SCOPED_TRACE(throughAnother ? "a link to a link" : "a link");
        fs::create_directories(real);
        if (throughAnother)
            fs::create_directory_symlink(real, middle);
        fs::create_directory_symlink(throughAnother ? middle : real, link);
        app.mode = CSetupEngine::MODE_INSTALL;
        app.installFolder.clear();
        Setup::ResetComponentTrees();
        InstallThroughWizard(source, link);
        ASSERT_FALSE(HasFatalFailure());
        sheet.reset();
        ASSERT_TRUE(fs::exists(real / "bin" / "hello"));

        EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", link), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !fs::exists(fs::symlink_status(link)) && !fs::exists(fs::symlink_status(middle)) &&
                       !fs::exists(real);
            },
            30000))
            << "the folder remover took the links and their folder: " << TestFiles::Listing(real);
        EXPECT_EQ(SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before)) << SetupTest::Describe(unlisted);
        EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
    }
}

// A folder, owner and organisation holding a macro's name are written as
// typed into every record; the removal through the entry takes the
// installation and leaves the user's folder of the name the macro would
// give as it was.
TEST_F(InstallThroughWizardTest, NamesHoldingAMacrosNameAreRecordedAsTyped)
{
    const fs::path source = MakePackage();
    folders = MakeTheSystemsFolders();
    const fs::path entries = folders.applications / "Orvane";
    const std::string site = Setup::makerWebSite;
    const struct {
        const char* folder;
        const char* owner;
        const char* organisation;
        std::string expanded;  // the folder's name with its macro expanded
    } cases[] = {
        {"Or%USER%vane", "Jo", "%WEBSITE%x", "OrJovane"},
        {"Orvane%V0%", "%V0%", "%USER%", "Orvane9"},
        {"%WEBSITE%x", "%COMPANY%", "Acme", site + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path installed = folders.programFiles / c.folder;
        const fs::path users = folders.programFiles.string() + "/" + c.expanded;
        TestFiles::WriteText(users / "notes.txt", "the user's own");
        before = SandboxListing(unlisted);
        app.mode = CSetupEngine::MODE_INSTALL;
        app.installFolder.clear();
        Setup::ResetComponentTrees();
        owner = c.owner;
        organisation = c.organisation;

        InstallThroughWizard(source, installed);
        ASSERT_FALSE(HasFatalFailure());
        sheet.reset();
        ExpectRecordsNameTheFolder(installed, entries);
        const std::string uninstall = std::string(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName;
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, uninstall, "RegOwner"), c.owner);
        EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, uninstall, "RegCompany"), c.organisation);

        RemoveAndFindTheSandboxAsItWas(installed);
        EXPECT_EQ(TestFiles::Listing(users), "notes.txt;");
        EXPECT_EQ(TestFiles::ReadText(users / "notes.txt"), "the user's own");
        fs::remove_all(folders.programFiles / fs::path(c.expanded).begin()->string());
    }
}

// The files a setup's downloads left in the temporary folder: the downloads
// and their partial files.
std::vector<std::string> DownloadsLeft()
{
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Platform::TempFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Orvane") ? !name.ends_with(".dat") : name.starts_with(".Orvane"))
            left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    return left;
}

// "Check for Updates" killed while it downloads the update area's list, and
// again while it downloads a component (each from a server on 127.0.0.1 that
// stalls there), leaves its downloads in the temporary folder; the removal
// clears them with the installation.
TEST_F(InstallThroughWizardTest, DownloadsOfKilledChecksGoWithTheRemoval)
{
    const fs::path source = MakePackage();
    fs::copy_file(SETUP_CLICKED_THROUGH, source / "setup", fs::copy_options::overwrite_existing);
    const fs::path pkiFolder = TestSupport::MakeScratchFolder("pki");
    const TestPki::Authority authority = TestPki::MakeAuthority(pkiFolder, "Test Update CA");
    const TestPki::ServerFiles serverFiles = TestPki::Issue(authority, pkiFolder, "server", "IP:127.0.0.1");
    const std::string hello = TestFiles::ReadText(source / "hello.zip");
    const std::string list = R"(<components><component name="Hello" id="hello" version="1.0.0.2" href="hello.zip"
        exe="bin/hello" selectifnewer="true"/></components>)";
    InstallOnAFreshSystem(source);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path installed = Installed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NO_PROXY", "127.0.0.1");
    // Runs the installed "Check for Updates" against the site until the
    // download of name has begun, then kills it.
    const auto killedCheck = [&](const std::map<std::string, HttpsTestServer::Response>& site, const char* name) {
        HttpsTestServer server(serverFiles.certificate, serverFiles.key);
        for (const auto& [path, response] : site)
            server.Route("/download/" + path, response);
        WinUtil::CRegistryKey settings(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey);
        settings.WriteString(Setup::updateServerValue, server.Host());
        settings.WriteString(Setup::updateCaFileValue, authority.file.string());
        const std::unique_ptr<QProcess> check =
            SetupTest::StartSetup(installed / "setup", {"-c"}, installed, environment);
        const bool downloading = QTest::qWaitFor(
            [&] {
                const std::vector<std::string> left = DownloadsLeft();
                return std::any_of(left.begin(), left.end(), [&](const std::string& file) {
                    return file.find(name) != std::string::npos && file.find(".orvane-partial-") != std::string::npos;
                });
            },
            60000);
        check->kill();
        check->waitForFinished();
        EXPECT_TRUE(downloading) << name << " was not being downloaded";
    };
    killedCheck({{"components.xml", {.body = list}},
                 {"hello.zip", {.body = hello, .declaredLength = static_cast<long long>(hello.size()), .stall = true}}},
                ".zip");
    killedCheck({{"components.xml", {.body = list, .declaredLength = static_cast<long long>(list.size()), .stall = true}}},
                ".xml");
    ASSERT_GE(DownloadsLeft().size(), 3u) << testing::PrintToString(DownloadsLeft());

    RemoveAndFindTheSandboxAsItWas();
    EXPECT_EQ(DownloadsLeft(), std::vector<std::string>{});
}

}  // namespace

