// The release folder that the build makes, installed, updated and removed as a
// user meets it: from an update site over HTTPS (a server on 127.0.0.1 with a
// test authority) through the wizard, and from the folder itself ("-l").

#include "MenuEntries.h"
#include "Residue.h"
#include "SetupAppFixture.h"
#include "VirtualDisplay.h"

#include "../engine/Files.h"
#include "../engine/ZipWriter.h"
#include "../net/HttpsTestServer.h"
#include "../net/Sha256.h"
#include "../net/TestPki.h"

#include "foundation/RegistryKey.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/InstallFolders.h"
#include "platform/PendingFileOperations.h"
#include "platform/Registry.h"
#include "setup/engine/DesktopIntegration.h"
#include "setup/engine/DocumentTypes.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/ThemeIcons.h"
#include "setup/net/InetUtils.h"
#include "setup/net/UpdateServer.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/StatusPage.h"
#include "setup/wizard/StatusTree.h"
#include "support/Regex.h"
#include "support/Sandbox.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Page = CSetupApp::Page;

namespace {

using SetupTest::OrvaneKeys;
using SetupTest::ExecOf;
using SetupTest::PathOf;
using SetupTest::SandboxListing;

// Which files of a folder are opened, as the kernel reports it: what another
// program reads there.
class FileOpenWatch {
public:
    explicit FileOpenWatch(const fs::path& folder) : queue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (queue < 0 || inotify_add_watch(queue, folder.c_str(), IN_OPEN) < 0)
            ADD_FAILURE() << "cannot watch " << folder << ": " << std::strerror(errno);
    }
    ~FileOpenWatch()
    {
        if (queue >= 0)
            close(queue);
    }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    // Waits until the file of that name has been opened; false when it was
    // not within a generous while.
    bool WaitForOpen(const std::string& name)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!opened.count(name)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{queue, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = read(queue, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    opened.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    int queue;
    std::set<std::string> opened;
};

// Every program entry of the installation names an icon of the theme that is
// there in every size of the theme's list, a PNG of that size; so does each
// document type's; and the menu's folder is in place.
void ExpectIconsAndMenuFolderInstalled(const Platform::InstallFolders& folders)
{
    std::set<std::pair<std::string, std::string>> icons;  // context, name
    for (const auto& entry : fs::directory_iterator(folders.applications / "Orvane")) {
        if (ExecOf(entry.path()).front() == "xdg-open")
            continue;
        const std::string text = TestFiles::ReadText(entry.path());
        const auto start = text.find("\nIcon=");
        ASSERT_NE(start, std::string::npos) << entry.path();
        icons.insert({"apps", text.substr(start + 6, text.find('\n', start + 6) - start - 6)});
    }
    for (const Setup::DocumentType& type : Setup::DocumentTypesOf("Sysloom"))
        icons.insert({"mimetypes", type.icon});
    EXPECT_EQ(icons.size(), 3u) << "Sysloom's, setup's and the documents'";
    for (const auto& [context, name] : icons) {
        for (int size : Setup::themeIconSizes) {
            const fs::path file = folders.iconTheme / Setup::ThemeIconPath({name.c_str(), context.c_str(), ""}, size);
            EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(size, size)) << file;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(Setup::MenuDirectoryFile(folders)));
    EXPECT_TRUE(fs::is_regular_file(Setup::MergedMenuFile(folders)));
}

class UpdateRoundTripTest : public SetupTest::SetupAppTest {
protected:
    UpdateRoundTripTest()
        : clockScope(clock),
          pki(TestSupport::MakeScratchFolder("pki")),
          authority(TestPki::MakeAuthority(pki, "Test Update CA")),
          serverFiles(TestPki::Issue(authority, pki, "server", "IP:127.0.0.1")),
          server(serverFiles.certificate, serverFiles.key)
    {
    }

    void SetUp() override
    {
        SetupAppTest::SetUp();
        setenv("NO_PROXY", "127.0.0.1", 1);
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Setup::updateSettingsKey)
            .WriteString(Setup::updateCaFileValue, authority.file.string());
        saved = app.downloadClient;
        app.downloadClient = &Setup::GetInetDownloadClient();
        app.updateHost = server.Host();
        // setup's own program is a stand-in that is not copied over the release's.
        own = TestSupport::MakeScratchFolder("own");
        TestFiles::WriteText(own / "setup", "stand-in");
        app.ownProgram = (own / "setup").c_str();
        app.ownVersion = Util::Version(0, 0, 0, 0);
        app.user = "Jo Bloggs";
        folders = Platform::InstallFolders::ForThisProcess();
        // The folders a system has before anything is installed (a fresh
        // system has no MIME database of its own under /usr/local, and setup's
        // own state folder is setup's: it goes with its last waiting operation).
        for (const fs::path& folder : {folders.programFiles, folders.commonFiles, folders.applications,
                                       folders.systemUnits / (std::string(Setup::bootUnitTarget) + ".wants"),
                                       folders.polkitActions, Platform::InstallFolders::CurrentUser().setupState})
            fs::create_directories(folder);
    }
    void TearDown() override
    {
        sheet.reset();
        app.downloadClient = saved;
        SetupAppTest::TearDown();
    }

    // Serves every file of the release folder in the update area.
    void Serve(const fs::path& release)
    {
        for (const auto& entry : fs::directory_iterator(release))
            server.Route("/download/" + entry.path().filename().string(), {.body = TestFiles::ReadText(entry.path())});
    }

    // A later release: every version's build number raised to build, and the
    // help with a new read-me.
    fs::path MakeLaterRelease(int build = 99)
    {
        const fs::path later = TestSupport::MakeScratchFolder(("release-" + std::to_string(build)).c_str());
        fs::copy(RELEASE_FOLDER, later, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        TestZip::Write(later / "Help.zip", {TestZip::File("ReadMe.html", "<p>version 2</p>", 0644)});
        std::string manifest = TestFiles::ReadText(later / "components.xml");
        manifest = TestSupport::RegexReplace(manifest, R"(version="(\d+)\.(\d+)\.(\d+)\.\d+")",
                                             "version=\"$1.$2.$3." + std::to_string(build) + "\"");
        manifest = TestSupport::RegexReplace(
            manifest, R"(href="Help\.zip" size="\d+"(\s+)sha256="[0-9a-f]+")",
            "href=\"Help.zip\" size=\"16\"$1sha256=\"" + Sha256(TestFiles::ReadText(later / "Help.zip")) + "\"");
        TestFiles::WriteText(later / "components.xml", manifest);
        return later;
    }

    CProgressPage* Open(const std::vector<Page>& pages)
    {
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        CSetupApp::AddPages(*sheet, pages);
        sheet->show();
        return dynamic_cast<CProgressPage*>(sheet->GetActivePage());
    }
    static void WaitForEnd(CProgressPage& page)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !page.GetDialog()->IsRunning() && !page.GetDialog()->HasWorker(); }, 60000));
    }
    // Starts the page's run (unless it started itself) and waits for its end.
    static void Run(CProgressPage* page, bool start = true)
    {
        ASSERT_NE(page, nullptr);
        if (start)
            page->GetDialog()->Start(0);
        WaitForEnd(*page);
        EXPECT_EQ(page->GetDialog()->GetWorstReportLevel(), 0);
    }
    CProgressPage* Active() const { return dynamic_cast<CProgressPage*>(sheet->GetActivePage()); }
    static std::string LastLine(CProgressPage& page)
    {
        const MFCUtil::CStatusListBox& list = page.GetDialog()->GetStatusPane()->GetStatusList();
        return list.GetLineCount() ? list.GetLine(list.GetLineCount() - 1).text : "";
    }
    std::string Version(const char* component, const char* value) const
    {
        return WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE,
                                                   (std::string(Setup::componentsKey) + component).c_str())
            .ReadString(value);
    }
    fs::path Installed() const { return folders.programFiles / "Orvane"; }

    // The paths the installation record lists more than once.
    std::vector<std::string> RecordedTwice() const
    {
        std::set<std::string> seen;
        std::vector<std::string> twice;
        std::istringstream lines(TestFiles::ReadText(Installed() / Setup::recordFileName));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() != '#' && !seen.insert(line).second)
                twice.push_back(line);
        }
        return twice;
    }

    // Keys that hold neither a value nor a key: what a removal leaves when it
    // deletes keys but not the keys above them.
    static std::vector<std::string> EmptyKeys()
    {
        std::vector<std::string> empty;
        std::vector<Platform::RegistryKey> pending;
        for (auto hive : {Platform::RegistryHive::ClassesRoot, Platform::RegistryHive::CurrentUser,
                          Platform::RegistryHive::LocalMachine, Platform::RegistryHive::Users})
            pending.push_back(Platform::RegistryKey::Root(hive));
        while (!pending.empty()) {
            const Platform::RegistryKey key = pending.back();
            pending.pop_back();
            std::size_t count = 0;
            for (; const auto name = key.SubKeyName(count); ++count)
                pending.push_back(*key.Open(*name));
            if (!key.Path().empty() && count == 0 && !key.ValueName(0))
                empty.push_back(std::string(Platform::RegistryHiveName(key.Hive())) + "\\" + key.Path());
        }
        return empty;
    }

    // Starts the installed Sysloom as its desktop entry starts it and sees it
    // read its pages from the installation: the start page's as its window
    // shows, the help's when F1 is pressed in its window on a virtual
    // display. It is ended before the removal.
    void StartTheInstalledSysloomAndOpenItsHelp()
    {
        const fs::path entry = folders.applications / "Orvane" / "Sysloom.desktop";
        const std::vector<std::string> command = ExecOf(entry);
        ASSERT_EQ(command, std::vector<std::string>{(Installed() / "Sysloom").string()});
        if (const std::string missing = SetupTest::VirtualDisplay::Missing(); !missing.empty())
            GTEST_SKIP() << "Help is not pressed in the installed program's window: " << missing;
        SetupTest::VirtualDisplay display;
        ASSERT_FALSE(display.Name().isEmpty()) << "the virtual display did not start";
        // Nothing but the installation holds the pages: not the folder it starts in.
        const fs::path startFolder = PathOf(entry).empty() ? TestSupport::MakeScratchFolder("start") : PathOf(entry);
        FileOpenWatch help(Installed() / "help");
        QProcess sysloom;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display.Name());
        sysloom.setProcessEnvironment(environment);
        sysloom.setProcessChannelMode(QProcess::ForwardedChannels);
        sysloom.setWorkingDirectory(QString::fromStdString(startFolder.string()));
        sysloom.start(QString::fromStdString(command[0]), {});
        EXPECT_TRUE(help.WaitForOpen("Welcome.html")) << "the start page reads its page";
        EXPECT_TRUE(display.TypeInto(sysloom.processId(), QStringLiteral("Orvane Configuration Program"),
                                         QStringLiteral("F1"))) << "no window to press F1 in";
        EXPECT_TRUE(help.WaitForOpen("index.html")) << "Help reads its page";
        sysloom.terminate();
        EXPECT_TRUE(sysloom.waitForFinished(60000));
    }

    // Removes through the installation's "Remove" entry as the desktop starts
    // it; the folder remover takes the folder once setup has ended.
    void RemoveThroughTheRemoveEntry()
    {
        sheet.reset();
        EXPECT_EQ(SetupTest::RemoveThroughTheRemoveEntry(folders.applications / "Orvane", Installed()), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(Installed()); }, 30000));
    }

    Platform::ManualClock clock;
    Platform::ScopedClock clockScope;
    fs::path pki;
    TestPki::Authority authority;
    TestPki::ServerFiles serverFiles;
    HttpsTestServer server;
    Setup::IDownloadClient* saved = nullptr;
    fs::path own;
    Platform::InstallFolders folders;
    std::unique_ptr<CSetupSheet> sheet;
    // What the final listing passes over, and why.
    const std::vector<SetupTest::Unlisted> unlisted = SetupTest::WithTheSessionsFolders(
        {{TestSupport::SandboxPath() / "scratch", "the test's own files: the releases it serves and its start folder"}});
};

TEST_F(UpdateRoundTripTest, InstallUpdateCheckAgainAndRemoveOverHttps)
{
    const std::set<std::string> before = SandboxListing(unlisted);
    Serve(RELEASE_FOLDER);

    // A fresh computer: the check finds the release, the wizard installs it.
    ASSERT_EQ(app.PagesForMode(), (std::vector<Page>{Page::CheckProgress, Page::Status, Page::Folder,
                                                     Page::InstallProgress, Page::Finish}));
    Run(Open(app.PagesForMode()));
    ASSERT_EQ(sheet->GetActiveIndex(), 1) << "the found components are shown";
    EXPECT_GE(app.CountDownloadableComponents(), 4);
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    Run(Active(), false);
    ASSERT_NE(dynamic_cast<CFinishPage*>(sheet->GetActivePage()), nullptr);
    EXPECT_EQ(TestFiles::ModeOf(Installed() / "Purgill"), 0755u);
    EXPECT_EQ(TestFiles::ModeOf(Installed() / "setup"), 0755u);
    EXPECT_TRUE(fs::exists(Installed() / "ovl" / "Common.ovl"));
    const std::string firstReadMe = TestFiles::ReadText(Installed() / "ReadMe.html");
    EXPECT_NE(firstReadMe.find("Orvane PC software"), std::string::npos);
    EXPECT_EQ(Version("Help", "v4"), "0");
    EXPECT_TRUE(fs::exists(folders.applications / "Orvane" / "Read-Me.desktop"));

    // Later releases on the site: "Check for Updates" finds and installs
    // each; the record still lists each file once.
    for (const int build : {97, 98, 99}) {
        SCOPED_TRACE(build);
        sheet.reset();
        Setup::ResetComponentTrees();
        Serve(MakeLaterRelease(build));
        app.mode = CSetupEngine::MODE_CHECK_NOW;
        app.FindInstallation();
        EXPECT_EQ(app.installFolder, Installed().string());
        app.mode = CSetupEngine::MODE_CHECK_NOW;
        Run(Open(app.PagesForMode()), false);
        ASSERT_EQ(sheet->GetActiveIndex(), 1) << LastLine(*Active());
        sheet->PressButton(MFCUtil::PSBTN_NEXT);
        Run(Active());
        EXPECT_EQ(TestFiles::ReadText(Installed() / "ReadMe.html"), "<p>version 2</p>") << "files replaced";
        EXPECT_EQ(Version("Help", "v4"), std::to_string(build)) << "versions written";
        EXPECT_EQ(Version("Purgill", "v4"), std::to_string(build));
        EXPECT_EQ(RecordedTwice(), std::vector<std::string>());
    }

    // Nothing newer: the third check says so and leaves Finish alone.
    sheet.reset();
    Setup::ResetComponentTrees();
    CProgressPage* check = Open(app.PagesForMode());
    Run(check, false);
    EXPECT_EQ(LastLine(*check), "No later versions are available; please try again later.");
    EXPECT_EQ(sheet->GetActiveIndex(), 0);

    RemoveThroughTheRemoveEntry();
    EXPECT_EQ(SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before)) << SetupTest::Describe(unlisted);
    EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
    EXPECT_EQ(EmptyKeys(), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(Setup::MimePackageFile(folders)));
    EXPECT_TRUE(Platform::PendingFileOperations::ForThisProcess().Entries().empty());
    EXPECT_FALSE(fs::exists(Platform::PendingFileOperations::ForThisProcess().File().string() + ".lock"))
        << "the waiting operations' lock goes with them";
}

TEST_F(UpdateRoundTripTest, TheReleaseFolderInstallsWithoutTheSite)
{
    const std::set<std::string> before = SandboxListing(unlisted);
    {
        SetupTest::Arguments arguments({"-l", RELEASE_FOLDER});
        app.ReadCommandLine();
    }
    app.ChooseManifest();
    EXPECT_EQ(app.manifest, (fs::path(RELEASE_FOLDER) / "components.xml").string());
    app.LoadLocalManifest();
    EXPECT_GE(app.CountLocalComponents(), 4);
    app.checkWeb = false;
    Open(app.PagesForMode());
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    Run(Active(), false);
    EXPECT_TRUE(server.Requests().empty()) << "no request went out";
    EXPECT_EQ(TestFiles::ModeOf(Installed() / "setup"), 0755u);
    EXPECT_TRUE(fs::exists(Installed() / "ReadMe.html"));
    // The installed Sysloom finds its pages; the help is installed whole, as
    // the build has it.
    StartTheInstalledSysloomAndOpenItsHelp();
    for (const auto& file : fs::directory_iterator(SYSLOOM_HELP_FOLDER))
        EXPECT_EQ(TestFiles::ReadText(Installed() / "help" / file.path().filename()),
                  TestFiles::ReadText(file.path()))
            << file.path();
    ExpectIconsAndMenuFolderInstalled(folders);

    RemoveThroughTheRemoveEntry();
    EXPECT_EQ(SandboxListing(unlisted), SetupTest::WithoutTheMakersKeys(before)) << SetupTest::Describe(unlisted);
    EXPECT_EQ(OrvaneKeys(), std::vector<std::string>());
}

// The real client, noting the thread that makes each request.
class ThreadNotingClient : public Setup::IDownloadClient {
public:
    std::int64_t GetFileSize(const Util::String& host, const Util::String& path) override
    {
        Note();
        return real.GetFileSize(host, path);
    }
    std::time_t GetLastModified(const Util::String& host, const Util::String& path) override
    {
        Note();
        return real.GetLastModified(host, path);
    }
    bool Download(const Util::String& host, const Util::String& path, const Util::FileName& file, int span,
                  const Setup::DownloadLimits& limits) override
    {
        Note();
        return real.Download(host, path, file, span, limits);
    }
    Util::String GetSecurityFailure() const override { return real.GetSecurityFailure(); }
    Util::String GetRefusedFile() const override { return real.GetRefusedFile(); }

    std::vector<std::thread::id> Threads() const
    {
        const std::lock_guard lock(mutex);
        return threads;
    }

private:
    void Note()
    {
        const std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
    }

    Setup::IDownloadClient& real = Setup::GetInetDownloadClient();
    mutable std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// An update area's list of count components, each archive 100 + its number
// bytes long, the first ticked ones ticked by the list; every answer the
// server gives about an archive held as long as hold says.
void ServeManyComponents(HttpsTestServer& server, int count, int ticked, int hold = 0)
{
    std::string list = "<components>";
    for (int i = 0; i < count; ++i) {
        const std::string name = "c" + std::to_string(i);
        list += "<component id=\"" + name + "\" name=\"" + name + "\" href=\"" + name + ".zip\"" +
                (i < ticked ? " selectifnewer=\"true\"" : "") + "/>";
        server.Route("/download/" + name + ".zip",
                     {.body = std::string(static_cast<std::size_t>(100 + i), 'z'), .holdMilliseconds = hold});
    }
    server.Route("/download/components.xml", {.body = list + "</components>"});
}

// The archives whose sizes the server was asked.
std::vector<std::string> SizesAsked(const HttpsTestServer& server)
{
    std::vector<std::string> heads;
    for (const std::string& request : server.Requests())
        if (request.starts_with("HEAD /download/c"))
            heads.push_back(request.substr(15, request.find(' ', 15) - 15));
    return heads;
}

std::string TotalShown(const CStatusPage& page)
{
    return std::string(MFCUtil::GetWindowText(MFCUtil::GetDlgItem(&page, CStatusPage::IDC_DOWNLOAD)));
}

std::string DownloadSizeShown(const CStatusPage& page)
{
    for (const QString& line : page.DetailLines())
        if (line.startsWith(QStringLiteral("Download size:\t")))
            return line.toStdString();
    return std::string("no download size among ") + page.DetailLines().join("|").toStdString();
}

// Whether the page comes to show that text (the server's answers come from
// a worker, as the page goes on).
bool ComesToShow(const std::function<std::string()>& shown, const std::string& text)
{
    return QTest::qWaitFor([&] { return shown() == text; }, 60000);
}

// An update area's list of many components: the check fetches the list, and
// the server is asked the download size of a component only once the wizard
// shows it (those the check ticks, for the total; the one whose details show;
// each the user ticks), and never from the wizard's own thread.
TEST_F(UpdateRoundTripTest, AListOfManyComponentsCostsARequestOnlyForEachSizeShown)
{
    ThreadNotingClient client;
    app.downloadClient = &client;
    ServeManyComponents(server, 40, 2);

    Run(Open(app.PagesForMode()));
    ASSERT_EQ(sheet->GetActiveIndex(), 1) << "the found components are shown";
    auto* page = dynamic_cast<CStatusPage*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    const auto total = [page] { return TotalShown(*page); };
    const auto details = [page] { return DownloadSizeShown(*page); };
    EXPECT_TRUE(ComesToShow(total, "Total download:\t" + Util::FormatByteSize(201, 1))) << total();
    EXPECT_EQ(server.Requests().size(), 3u) << "the list and the two sizes shown";
    EXPECT_EQ(SizesAsked(server), (std::vector<std::string>{"c0.zip", "c1.zip"}));

    // Shown in the details, a component's size is asked; ticked, it counts.
    CStatusTree& web = page->GetTree(false);
    web.setCurrentItem(web.FindItem("c7"));
    QTest::keyClick(&web, Qt::Key_Space);
    QTest::keyClick(&web, Qt::Key_Space);
    QTest::keyClick(&web, Qt::Key_Space);
    EXPECT_TRUE(ComesToShow(total, "Total download:\t" + Util::FormatByteSize(308, 1))) << total();
    EXPECT_TRUE(ComesToShow(details, "Download size:\t" + Util::FormatByteSize(107, 1))) << details();
    web.setCurrentItem(web.FindItem("c9"));
    EXPECT_TRUE(ComesToShow(details, "Download size:\t" + Util::FormatByteSize(109, 1))) << "not ticked, but shown";
    EXPECT_EQ(total(), "Total download:\t" + Util::FormatByteSize(308, 1));
    EXPECT_EQ(SizesAsked(server), (std::vector<std::string>{"c0.zip", "c1.zip", "c7.zip", "c9.zip"}));

    const std::vector<std::thread::id> threads = client.Threads();
    EXPECT_EQ(threads.size(), 5u) << "the list and four sizes";
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0)
        << "a request made on the wizard's thread";
    sheet.reset();
    app.downloadClient = &Setup::GetInetDownloadClient();
}

// The background check ("setup -h") against a list of many newer components:
// before it asks whether to show them, the server was asked whether the list
// changed and for the list; no size, then or after.
TEST_F(UpdateRoundTripTest, TheBackgroundCheckAsksNoSizeBeforeItAsksTheUser)
{
    ServeManyComponents(server, 40, 40);
    app.mode = CSetupEngine::MODE_HIDDEN_CHECK;
    std::vector<std::string> beforeTheQuestion;
    MFCUtil::CResponder::Instance().SetHook([&](const MFCUtil::Question&) -> std::optional<MFCUtil::Answer> {
        beforeTheQuestion = server.Requests();
        MFCUtil::Answer no;
        no.result = MFCUtil::IDNO;
        return no;
    });
    const auto unhook = qScopeGuard([] { MFCUtil::CResponder::Instance().SetHook(nullptr); });
    EXPECT_FALSE(app.HiddenCheckWantsWizard(0));
    EXPECT_EQ(beforeTheQuestion, (std::vector<std::string>{"HEAD /download/components.xml HTTP/1.1",
                                                           "GET /download/components.xml HTTP/1.1"}));
    EXPECT_EQ(server.Requests(), beforeTheQuestion);
}

// Against a server that holds each size's answer (far longer than the bound
// the test gives, which leaves room for a busy machine): the components show
// at once with the total said to be asked; leaving the page ends its request
// at once; the installation asks on its worker what it downloads, and a Stop
// ends that request at once.
TEST_F(UpdateRoundTripTest, TheWizardWaitsForNoSizeAndAStopEndsItsRequestAtOnce)
{
    constexpr int hold = 60000;
    constexpr auto bound = std::chrono::seconds(15);
    using Clock = std::chrono::steady_clock;
    ServeManyComponents(server, 3, 2, hold);
    const auto arrived = [this](std::size_t count) {
        return QTest::qWaitFor([&] { return server.Requests().size() >= count; }, 60000);
    };

    const Clock::time_point opened = Clock::now();
    Run(Open(app.PagesForMode()));
    ASSERT_EQ(sheet->GetActiveIndex(), 1) << "the found components are shown";
    auto* page = dynamic_cast<CStatusPage*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TotalShown(*page), "Total download:\tAsking the server for 2 sizes...");
    EXPECT_LT(Clock::now() - opened, bound) << "the page waited for the server";
    ASSERT_TRUE(arrived(2)) << "the list and the first size";

    const Clock::time_point left = Clock::now();
    sheet->PressButton(MFCUtil::PSBTN_BACK);
    EXPECT_LT(Clock::now() - left, bound) << "leaving waited for the server";
    EXPECT_FALSE(page->IsAskingSizes());
    EXPECT_EQ(SizesAsked(server), std::vector<std::string>{"c0.zip"});

    sheet.reset();
    app.installFolder = Installed().c_str();
    CProgressPage* install = Open({Page::InstallProgress, Page::Finish});
    ASSERT_NE(install, nullptr);
    EXPECT_NE(LastLine(*install).find("Click Start"), std::string::npos);
    ASSERT_TRUE(arrived(3)) << "the installation page asks the sizes it lists";
    install->GetDialog()->Start(0);
    ASSERT_TRUE(arrived(4)) << "the installation asks the size of what it downloads";
    EXPECT_EQ(SizesAsked(server), (std::vector<std::string>{"c0.zip", "c0.zip", "c0.zip"}));
    const Clock::time_point stopped = Clock::now();
    // Stop, and Yes to "Are you sure ...?".
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    install->GetDialog()->GetStartButton()->click();
    WaitForEnd(*install);
    EXPECT_LT(Clock::now() - stopped, bound) << "the Stop waited for the server";
    EXPECT_TRUE(app.runStopped);
}

// A server that sends an archive without telling its length: its size reads
// as unknown wherever the wizard shows it, and a total it is part of is not
// told as the sum of the rest.
TEST_F(UpdateRoundTripTest, ASizeTheServerDoesNotTellReadsAsUnknown)
{
    server.Route("/download/components.xml",
                 {.body = R"(<components><component id="told" name="Told" href="told.zip" selectifnewer="true"/>
                             <component id="untold" name="Untold" href="untold.zip" selectifnewer="true"/>
                             <component id="later" name="Later" href="later.zip"/></components>)"});
    server.Route("/download/told.zip", {.body = std::string(100, 'z')});
    server.Route("/download/untold.zip", {.body = std::string(200, 'z'), .chunked = true});
    server.Route("/download/later.zip", {.body = std::string(300, 'z')});

    Run(Open(app.PagesForMode()));
    auto* page = dynamic_cast<CStatusPage*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr) << "the found components are shown";
    const auto total = [page] { return TotalShown(*page); };
    const auto details = [page] { return DownloadSizeShown(*page); };
    EXPECT_TRUE(ComesToShow(total, "Total download:\tUnknown")) << total();
    CStatusTree& web = page->GetTree(false);
    const struct {
        const char* key;
        std::string shown;
    } rows[] = {
        {"told", "Download size:\t" + Util::FormatByteSize(100, 1)},
        {"untold", "Download size:\tUnknown"},
        {"later", "Download size:\t" + Util::FormatByteSize(300, 1)},  // not ticked, but shown
    };
    for (const auto& row : rows) {
        web.setCurrentItem(web.FindItem(row.key));
        EXPECT_TRUE(ComesToShow(details, row.shown)) << row.key << ": " << details();
    }

    // Without the untold archive the total is known again; with it, not.
    web.setCurrentItem(web.FindItem("untold"));
    QTest::keyClick(&web, Qt::Key_Space);
    EXPECT_EQ(total(), "Total download:\t" + Util::FormatByteSize(100, 1));
    QTest::keyClick(&web, Qt::Key_Space);
    EXPECT_EQ(total(), "Total download:\tUnknown");

    // The installation page lists what it will fetch the same way.
    sheet.reset();
    CProgressPage* install = Open({Page::InstallProgress, Page::Finish});
    ASSERT_NE(install, nullptr);
    const MFCUtil::CStatusListBox& lines = install->GetDialog()->GetStatusPane()->GetStatusList();
    std::vector<std::string> shown;
    for (int line = 0; line < lines.GetLineCount(); ++line)
        shown.push_back(lines.GetLine(line).text);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "The Orvane installation program is ready to update your computer with the following "
                         "components:",
                         "    Remote Components",
                         "        Told (" + Util::FormatByteSize(100, 1) + " download)",
                         "        Untold (download size unknown)",
                         "Click Start when you are ready.",
                     }));
}

}  // namespace

namespace {

// What the boot unit runs: setup's runner of the waiting file operations, with
// no display; it carries each out once.
TEST(WaitingFileOperations, SetupCarriesThemOutAtBootWithoutADisplay)
{
    const fs::path folder = TestSupport::MakeScratchFolder("boot");
    TestFiles::WriteText(folder / "program", "old");
    TestFiles::WriteText(folder / ".program.new", "new");
    // The queue of the user the runner runs as.
    const Platform::PendingFileOperations queue(geteuid() == 0 ? Platform::InstallFolders::AllUsers().PendingOperationsFile()
                                                               : Platform::InstallFolders::CurrentUser().PendingOperationsFile());
    ASSERT_TRUE(queue.Add({Platform::PendingFileOperation::AtReboot, (folder / ".program.new").string(),
                           (folder / "program").string()}));
    QProcess boot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    boot.setProcessEnvironment(environment);
    boot.setProcessChannelMode(QProcess::ForwardedChannels);
    for (int run = 0; run < 2; ++run) {
        boot.start(SETUP_EXECUTABLE, {QString::fromLatin1(Setup::pendingOperationsSwitch)});
        ASSERT_TRUE(boot.waitForFinished(30000));
        EXPECT_EQ(boot.exitCode(), 0);
        EXPECT_EQ(TestFiles::ReadText(folder / "program"), "new");
        EXPECT_TRUE(queue.Entries().empty()) << "once";
    }
}

}  // namespace
