#include "EngineFixture.h"

#include "foundation/ChildCommand.h"
#include "platform/DesktopEntry.h"
#include "platform/Folders.h"
#include "platform/PendingFileOperations.h"
#include "platform/Process.h"
#include "setup/engine/DesktopIntegration.h"
#include "setup/engine/DocumentTypes.h"
#include "setup/engine/ThemeIcons.h"
#include "support/DesktopEntryReading.h"
#include "support/Sandbox.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TestFiles::ModeOf;
using TestFiles::ReadText;
using TestFiles::WriteText;

namespace {

// A program on PATH, or empty.
std::string Tool(const char* name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Runs work, which must not wait on the pipe: a read that does is let go by
// opening the pipe's other end, to fail rather than hang.
void RunWithoutWaitingOn(const fs::path& pipe, const std::function<void()>& work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "the read waits on " << pipe;
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    done.get();
}

int RunCommand(const std::vector<std::string>& command)
{
    const pid_t process = Platform::StartProcess(command);
    return process > 0 ? Platform::WaitForProcess(process) : -1;
}

using TestSupport::ExecOfEntry;

const char* const components =
    "<component name=\"Sysloom\" id=\"Sysloom\" version=\"5.2.0.1\" href=\"Sysloom.zip\" exe=\"Sysloom\" "
    "selectifnewer=\"true\"><startmenu><entry><description>Design an installation</description></entry></startmenu>"
    "</component>"
    "<component name=\"Help\" id=\"Help\" version=\"5.2.0.1\" href=\"Help.zip\" selectifnewer=\"true\">"
    "<startmenu><entry><name>Read Me</name><target>%INSTALLDIR%/Read Me.html</target></entry></startmenu>"
    "</component>";

// The value of a key of a desktop entry, or empty.
std::string ValueOf(const fs::path& entry, const std::string& key)
{
    std::istringstream lines(ReadText(entry));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

// A distinct PNG stand-in for each icon file.
std::string IconBytes(const fs::path& path) { return "\x89PNG " + path.string(); }

// The files of the icons the program's component carries, below the install folder.
std::vector<TestZip::Entry> IconFilesOf(const char* program)
{
    std::vector<TestZip::Entry> files;
    for (const Setup::ThemeIcon& icon : Setup::themeIcons) {
        for (int size : Setup::themeIconSizes) {
            const fs::path path = Setup::InstalledIconTheme("") / Setup::ThemeIconPath(icon, size);
            if (std::string_view(icon.program) == program)
                files.push_back(TestZip::File(path.string(), IconBytes(path), 0644));
        }
    }
    return files;
}

}  // namespace

class DesktopIntegrationTest : public EngineFixture {
protected:
    // The engine installs for all users, whoever runs the test.
    DesktopIntegrationTest() { folders = Platform::InstallFolders::AllUsers(); }

    void Install()
    {
        TestZip::Write(source / "Sysloom.zip", {TestZip::File("Sysloom", "#!/bin/sh\n", 0755)});
        TestZip::Write(source / "Help.zip", {TestZip::File("Read Me.html", "<p>read me</p>")});
        LoadLocal(components);
        engine.InstallAll();
    }
    // With the icons the release's Sysloom and setup components carry.
    void InstallWithIcons()
    {
        std::vector<TestZip::Entry> sysloom = IconFilesOf("Sysloom");
        sysloom.push_back(TestZip::File("Sysloom", "#!/bin/sh\n", 0755));
        TestZip::Write(source / "Sysloom.zip", sysloom);
        TestZip::Write(source / "Help.zip", {TestZip::File("Read Me.html", "<p>read me</p>")});
        TestZip::Write(source / "setup.zip", IconFilesOf("setup"));
        LoadLocal(std::string(components) +
                  "<component name=\"Setup\" id=\"setup\" version=\"5.2.0.1\" href=\"setup.zip\" "
                  "selectifnewer=\"true\"/>");
        engine.InstallAll();
    }
    fs::path Entry(const std::string& file) const { return folders.applications / "Orvane" / file; }
};

TEST_F(DesktopIntegrationTest, EntriesOpenDocumentsAndFoldersThroughTheOpenerAndPassValidation)
{
    Install();
    const std::string folder = engine.installFolder;

    EXPECT_EQ(ExecOfEntry(Entry("Sysloom.desktop")), (std::vector<std::string>{folder + "/Sysloom", "%f"}));
    EXPECT_NE(ReadText(Entry("Sysloom.desktop")).find("MimeType=application/x-orvane-layout;application/x-orvane-template;\n"),
              std::string::npos);
    EXPECT_EQ(ExecOfEntry(Entry("Read-Me.desktop")), (std::vector<std::string>{"xdg-open", folder + "/Read Me.html"}));
    EXPECT_EQ(ExecOfEntry(Entry("Browse-Installation.desktop")), (std::vector<std::string>{"xdg-open", folder}));
    EXPECT_EQ(ExecOfEntry(Entry("Remove-Orvane-Software.desktop")), (std::vector<std::string>{folder + "/setup", "-u"}));
    EXPECT_EQ(ExecOfEntry(Entry("Check-for-Updates.desktop")), (std::vector<std::string>{folder + "/setup", "-c"}));
    // The file names hold no blank; the names shown keep theirs.
    EXPECT_NE(ReadText(Entry("Remove-Orvane-Software.desktop")).find("\nName=Remove Orvane Software\n"),
              std::string::npos);
    // One main category for all, so that a menu shows them together, and the
    // category that files them in the menu's own folder.
    for (const auto& entry : fs::directory_iterator(folders.applications / "Orvane")) {
        EXPECT_EQ(entry.path().filename().string().find(' '), std::string::npos) << entry.path();
        EXPECT_NE(ReadText(entry.path()).find("\nCategories=AudioVideo;X-Orvane;\n"), std::string::npos) << entry.path();
    }

    const std::string package = ReadText(Setup::MimePackageFile(folders));
    EXPECT_NE(package.find("<glob pattern=\"*.ovl\"/>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.ovt\"/>"), std::string::npos);

    const std::string validate = Tool("desktop-file-validate");
    if (validate.empty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    for (const auto& entry : fs::directory_iterator(folders.applications / "Orvane"))
        EXPECT_EQ(RunCommand({validate, entry.path().string()}), 0) << ReadText(entry.path());
    EXPECT_EQ(RunCommand({validate, Setup::MenuDirectoryFile(folders).string()}), 0)
        << ReadText(Setup::MenuDirectoryFile(folders));
}

TEST_F(DesktopIntegrationTest, TheMenusOwnFolderGathersTheEntriesAndGoesWithThem)
{
    engine.startMenuName = "Orvane & Co";
    Install();
    EXPECT_EQ(ReadText(Setup::MenuDirectoryFile(folders)),
              "[Desktop Entry]\nType=Directory\nName=Orvane & Co\nIcon=orvane-sysloom\n");
    const std::string menu = ReadText(Setup::MergedMenuFile(folders));
    EXPECT_EQ(Setup::MergedMenuFile(folders).parent_path().filename(), "applications-merged");
    EXPECT_NE(menu.find("<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>Orvane &amp; Co</Name>\n"
                        "    <Directory>" +
                        Setup::MenuDirectoryFile(folders).filename().string() +
                        "</Directory>\n"
                        "    <Include>\n      <Category>X-Orvane</Category>\n    </Include>\n"),
              std::string::npos)
        << menu;
    const std::string xmllint = Tool("xmllint");
    ASSERT_FALSE(xmllint.empty()) << "xmllint (libxml2-utils, which the project's scripts install) is missing";
    EXPECT_EQ(RunCommand({xmllint, "--noout", "--nonet", Setup::MergedMenuFile(folders).string()}), 0) << menu;

    // Another program's menu addition keeps the folders that hold it.
    const fs::path otherMenu = folders.mergedMenus / "other.menu";
    WriteText(otherMenu, "<Menu/>");
    engine.ownProgram = (source / "other-setup").c_str();
    engine.Uninstall();
    EXPECT_FALSE(fs::exists(Setup::MenuDirectoryFile(folders)));
    EXPECT_FALSE(fs::exists(folders.menuDirectories)) << "the folder held only the menu folder's file";
    EXPECT_FALSE(fs::exists(Setup::MergedMenuFile(folders)));
    EXPECT_EQ(ReadText(otherMenu), "<Menu/>");

    fs::remove(otherMenu);
    Install();
    engine.Uninstall();
    EXPECT_FALSE(fs::exists(folders.mergedMenus.parent_path())) << "menus/applications-merged went";
}

// Each entry names an icon: a program's is its own, installed in the icon theme
// in every size, the document type's too; an opened folder or document keeps
// the theme's standard one. Removal takes them out of the theme again.
TEST_F(DesktopIntegrationTest, EachEntryNamesAnIconInstalledInEverySizeThatRemovalTakesAway)
{
    // Another program's icon shares the theme's folders.
    const fs::path otherIcon = folders.iconTheme / "48x48" / "apps" / "other.png";
    WriteText(otherIcon, "other");
    InstallWithIcons();

    auto expectInEverySize = [this](const std::string& name, const char* context, const fs::path& entry) {
        for (int size : Setup::themeIconSizes) {
            const fs::path file = Setup::ThemeIconPath({name.c_str(), context, ""}, size);
            EXPECT_EQ(ReadText(folders.iconTheme / file), IconBytes(Setup::InstalledIconTheme("") / file))
                << entry << " " << file;
        }
    };
    std::set<std::string> programIcons;
    for (const auto& entry : fs::directory_iterator(folders.applications / "Orvane")) {
        const std::string icon = ValueOf(entry.path(), "Icon");
        if (ExecOfEntry(entry.path()).front() == Platform::desktopOpener) {
            EXPECT_TRUE(icon == "folder" || icon == "text-x-generic") << entry.path();
        } else {
            programIcons.insert(icon);
            expectInEverySize(icon, "apps", entry.path());
        }
    }
    EXPECT_EQ(programIcons, (std::set<std::string>{Setup::sysloomIconName, Setup::setupIconName}));
    for (const Setup::DocumentType& type : Setup::DocumentTypesOf("Sysloom")) {
        EXPECT_NE(ReadText(Setup::MimePackageFile(folders)).find(std::string("<icon name=\"") + type.icon + "\"/>"),
                  std::string::npos);
        expectInEverySize(type.icon, "mimetypes", Setup::MimePackageFile(folders));
    }

    engine.ownProgram = (source / "other-setup").c_str();
    engine.Uninstall();
    EXPECT_EQ(ReadText(otherIcon), "other");
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(folders.iconTheme))
        left.push_back(entry.path().lexically_relative(folders.iconTheme).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"48x48", "48x48/apps", "48x48/apps/other.png"}));
    // The other program's folders were there before the installation: they
    // stay, empty; every folder the installation made goes.
    fs::remove(otherIcon);
    InstallWithIcons();
    engine.Uninstall();
    left.clear();
    for (const auto& entry : fs::recursive_directory_iterator(folders.iconTheme))
        left.push_back(entry.path().lexically_relative(folders.iconTheme).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"48x48", "48x48/apps"}));
}

// The icon cache is the cache tool's: setup makes none, and refreshes one that
// is there when it adds or takes away icons.
TEST_F(DesktopIntegrationTest, AnIconCacheIsRefreshedWhereOneIsAndNeverMade)
{
    const fs::path bin = Platform::SandboxRoot() / "bin";
    const fs::path log = TestSupport::MakeScratchFolder("tools") / "log";
    WriteText(bin / "gtk-update-icon-cache", "#!/bin/sh\necho \"$*\" >> '" + log.string() + "'\n");
    chmod((bin / "gtk-update-icon-cache").c_str(), 0755);
    engine.ownProgram = (source / "other-setup").c_str();

    InstallWithIcons();
    engine.Uninstall();
    EXPECT_FALSE(fs::exists(log)) << "no cache, no tool";

    const fs::path cache = folders.iconTheme / "icon-theme.cache";
    WriteText(cache, "cache");
    InstallWithIcons();
    engine.Uninstall();
    const std::string refresh = "--quiet --force --ignore-theme-index " + folders.iconTheme.string() + "\n";
    EXPECT_EQ(ReadText(log), refresh + refresh);
    EXPECT_EQ(ReadText(cache), "cache") << "the cache stays with the theme's folder";
}

// What stands in the place of an icon the installation carries, or of the
// desktop's cache of document types, is passed over at once, never waited on
// or read whole; the icons that are files are installed all the same.
TEST_F(DesktopIntegrationTest, WhatStandsInAnIconsOrTheDesktopCachesPlaceIsPassedOverAtOnce)
{
    const fs::path installFolder = TestSupport::MakeScratchFolder("installed");
    const fs::path theme = Setup::InstalledIconTheme(installFolder);
    const fs::path pipeIcon = Setup::ThemeIconPath(Setup::themeIcons[0], Setup::themeIconSizes[0]);
    const fs::path hugeIcon = Setup::ThemeIconPath(Setup::themeIcons[0], Setup::themeIconSizes[1]);
    for (const Setup::ThemeIcon& icon : Setup::themeIcons) {
        for (int size : Setup::themeIconSizes)
            WriteText(theme / Setup::ThemeIconPath(icon, size), IconBytes(Setup::ThemeIconPath(icon, size)));
    }
    fs::remove(theme / pipeIcon);
    ASSERT_EQ(::mkfifo((theme / pipeIcon).c_str(), 0600), 0);
    fs::resize_file(theme / hugeIcon, Setup::themeIconFile.maxBytes + 1);

    RunWithoutWaitingOn(theme / pipeIcon, [&] { Setup::InstallThemeIcons(installFolder, folders); });
    for (const Setup::ThemeIcon& icon : Setup::themeIcons) {
        for (int size : Setup::themeIconSizes) {
            const fs::path file = Setup::ThemeIconPath(icon, size);
            if (file == pipeIcon || file == hugeIcon)
                EXPECT_FALSE(fs::exists(folders.iconTheme / file)) << file;
            else
                EXPECT_EQ(ReadText(folders.iconTheme / file), IconBytes(file)) << file;
        }
    }

    Install();
    const fs::path desktopCache = folders.applications / "mimeinfo.cache";
    fs::remove(desktopCache);
    ASSERT_EQ(::mkfifo(desktopCache.c_str(), 0600), 0);
    RunWithoutWaitingOn(desktopCache, [&] { engine.Uninstall(); });
    EXPECT_EQ(fs::status(desktopCache).type(), fs::file_type::fifo) << "what is no cache is not the program's to remove";
}

TEST_F(DesktopIntegrationTest, ADocumentEntryOpensThroughTheDesktopsOpener)
{
    Install();
    // A stand-in opener first on PATH records what it was asked to open.
    const fs::path bin = TestSupport::MakeScratchFolder("bin");
    const fs::path opened = bin / "opened";
    WriteText(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + opened.string() + "'\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    const int code = RunCommand(ExecOfEntry(Entry("Read-Me.desktop")));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadText(opened), engine.installFolder + "/Read Me.html\n");
}

TEST_F(DesktopIntegrationTest, TheBootUnitAndThePolkitActionComeAndGoWithTheInstallation)
{
    Install();
    const std::string setupCopy = engine.installFolder + "/setup";
    const fs::path unit = folders.systemUnits / Setup::bootUnitName;
    EXPECT_EQ(ReadText(unit), Setup::BootUnitText(setupCopy, folders.PendingOperationsFile()));
    EXPECT_NE(ReadText(unit).find("ExecStart=\"" + setupCopy + "\" -pending\n"), std::string::npos);
    EXPECT_EQ(fs::read_symlink(folders.systemUnits / (std::string(Setup::bootUnitTarget) + ".wants") / Setup::bootUnitName), unit)
        << "enabled for the next boot";
    EXPECT_EQ(ReadText(Setup::PolkitPolicyFile(folders)), Setup::PolkitPolicyText(setupCopy));
    EXPECT_NE(ReadText(Setup::PolkitPolicyFile(folders))
                  .find("<annotate key=\"org.freedesktop.policykit.exec.path\">" + setupCopy + "</annotate>"),
              std::string::npos);

    const std::string analyze = Tool("systemd-analyze");
    if (!analyze.empty()) {
        // Offline: the unit's syntax and its program; systemd need not run.
        // Checked by a user's manager, whose runtime folder is the one it is
        // given: the system's makes /run/systemd first, which only root may
        // where systemd does not run. What systemd passes over with a warning
        // (an unknown key, a value it cannot read) is as wrong as a refusal.
        const fs::path runtime = TestSupport::MakeScratchFolder("runtime");
        int code = -1;
        const std::string said = Util::RunCommand("env \"XDG_RUNTIME_DIR=" + runtime.string() + "\" \"" + analyze +
                                                      "\" verify --user --man=no --generators=no \"" + unit.string() + "\"",
                                                  code);
        EXPECT_EQ(code, 0) << said << ReadText(unit);
        EXPECT_EQ(said.find(Setup::bootUnitName), std::string::npos) << said << ReadText(unit);
    }

    engine.ownProgram = (source / "other-setup").c_str();
    engine.Uninstall();
    EXPECT_FALSE(fs::exists(unit));
    EXPECT_FALSE(fs::is_symlink(folders.systemUnits / (std::string(Setup::bootUnitTarget) + ".wants") / Setup::bootUnitName));
    EXPECT_FALSE(fs::exists(Setup::PolkitPolicyFile(folders)));
    EXPECT_FALSE(fs::exists(Setup::MimePackageFile(folders)));
    EXPECT_FALSE(fs::exists(folders.applications / "Orvane"));
}

TEST_F(DesktopIntegrationTest, TheDesktopsCachesAreRefreshedAfterRemovalHasDeletedWhatTheyName)
{
    // Stand-ins for the cache tools record what each found when it ran: a
    // cache built from it would keep naming whatever was still there.
    const fs::path bin = Platform::SandboxRoot() / "bin";
    const fs::path log = TestSupport::MakeScratchFolder("tools") / "log";
    WriteText(bin / "update-desktop-database",
              "#!/bin/sh\n{ echo 'entries with document types:'; cd \"$1\" && grep -rl '^MimeType=' . | sort; } >> '" +
                  log.string() + "'\n");
    WriteText(bin / "update-mime-database",
              "#!/bin/sh\n{ echo 'MIME packages:'; ls \"$1/packages\"; } >> '" + log.string() + "'\n");
    for (const char* tool : {"update-desktop-database", "update-mime-database"})
        chmod((bin / tool).c_str(), 0755);

    Install();
    const std::string package = Setup::MimePackageFile(folders).filename().string();
    EXPECT_EQ(ReadText(log), "MIME packages:\n" + package + "\nentries with document types:\n./Orvane/Sysloom.desktop\n")
        << "installing refreshes the caches once its entry and package are in place";

    fs::remove(log);
    engine.Uninstall();
    EXPECT_EQ(ReadText(log), "entries with document types:\n") << "a database without packages is not rebuilt";
}

TEST_F(DesktopIntegrationTest, SetupReplacingItselfIsStagedBesideItAndKeepsItsMode)
{
    // setup runs from the install folder; the new one comes without Unix modes.
    const fs::path running = Installed("setup");
    WriteText(running, "old setup");
    chmod(running.c_str(), 0751);
    engine.ownProgram = running.c_str();
    TestZip::Write(source / "setup.zip", {TestZip::File("setup", "new setup")});
    LoadLocal("<component name=\"Setup\" id=\"setup\" href=\"setup.zip\" selectifnewer=\"true\"/>");
    engine.InstallAll();

    EXPECT_EQ(ReadText(running), "old setup") << "replaced only when setup ends";
    const auto waiting = Platform::PendingFileOperations::ForThisProcess().Entries();
    ASSERT_EQ(waiting.size(), 1u);
    const fs::path staged = waiting[0].path;
    EXPECT_EQ(staged.parent_path(), running.parent_path()) << "on the program's own file system, whatever the "
                                                              "temporary folder's";
    struct stat stagedInfo {}, folderInfo {};
    ASSERT_EQ(stat(staged.c_str(), &stagedInfo), 0);
    ASSERT_EQ(stat(running.parent_path().c_str(), &folderInfo), 0);
    EXPECT_EQ(stagedInfo.st_dev, folderInfo.st_dev);
    EXPECT_FALSE(engine.restartNeeded) << "setup's end replaces it";

    ASSERT_TRUE(Platform::PendingFileOperations::ForThisProcess().Run());
    EXPECT_EQ(ReadText(running), "new setup");
    EXPECT_EQ(ModeOf(running), 0751u) << "an entry without Unix modes keeps the program's";
    EXPECT_FALSE(fs::exists(staged));
}

// Removal leaves no cache the desktop's tools made for what it removed; what
// other software put in the same folders keeps its cache. systemctl runs only
// where systemd runs, which in the sandbox is "<sandbox>/run/systemd/system".
TEST_F(DesktopIntegrationTest, RemovalLeavesNoEmptiedCachesAndSystemctlRunsOnlyUnderSystemd)
{
    // Stand-ins that make what the real tools make.
    const fs::path bin = Platform::SandboxRoot() / "bin";
    const fs::path log = TestSupport::MakeScratchFolder("tools") / "log";
    WriteText(bin / "update-mime-database",
              "#!/bin/sh\nmkdir -p \"$1/application\" && ls \"$1/packages\" > \"$1/mime.cache\"\n");
    WriteText(bin / "update-desktop-database",
              "#!/bin/sh\n{ echo '[MIME Cache]'; grep -rh '^MimeType=' \"$1\" | sort; } > \"$1/mimeinfo.cache\"\n");
    WriteText(bin / "systemctl", "#!/bin/sh\necho \"systemctl $*\" >> '" + log.string() + "'\n");
    for (const char* tool : {"update-desktop-database", "update-mime-database", "systemctl"})
        chmod((bin / tool).c_str(), 0755);
    const fs::path desktopCache = folders.applications / "mimeinfo.cache";

    Install();
    ASSERT_TRUE(fs::exists(folders.mimeDatabase / "mime.cache"));
    ASSERT_NE(ReadText(desktopCache), "[MIME Cache]\n");
    engine.Uninstall();
    EXPECT_FALSE(fs::exists(folders.mimeDatabase)) << "the database held only what was made from its package";
    EXPECT_FALSE(fs::exists(desktopCache)) << "a cache naming no entry goes";
    EXPECT_FALSE(fs::exists(log)) << "no systemd runs: systemctl is not asked";

    // Another program's package and entry stay, and so do their caches, rebuilt.
    fs::create_directories(Platform::SandboxRoot() / "run/systemd/system");
    WriteText(folders.mimeDatabase / "packages/other.xml", "<mime-info/>");
    WriteText(folders.applications / "other.desktop", "[Desktop Entry]\nMimeType=text/x-other;\n");
    Install();
    engine.Uninstall();
    EXPECT_EQ(ReadText(folders.mimeDatabase / "mime.cache"), "other.xml\n");
    EXPECT_EQ(ReadText(desktopCache), "[MIME Cache]\nMimeType=text/x-other;\n");
    EXPECT_EQ(ReadText(log), "systemctl daemon-reload\nsystemctl daemon-reload\n");
}

// Removal takes the folders the installation made once they are empty, and
// keeps every folder that was there before it, empty or not.
TEST_F(DesktopIntegrationTest, RemovalTakesExactlyTheFoldersTheInstallationMade)
{
    const std::vector<fs::path> shared = {folders.applications,
                                          folders.mimeDatabase,
                                          folders.mimeDatabase / "packages",
                                          folders.menuDirectories,
                                          folders.mergedMenus.parent_path(),
                                          folders.mergedMenus,
                                          folders.iconTheme.parent_path(),
                                          folders.iconTheme,
                                          folders.iconTheme / "48x48",
                                          folders.iconTheme / "48x48" / "apps",
                                          folders.systemUnits / (std::string(Setup::bootUnitTarget) + ".wants"),
                                          folders.polkitActions};
    for (bool wereThere : {true, false}) {
        SCOPED_TRACE(wereThere ? "empty folders that were there" : "folders the installation made");
        for (const fs::path& folder : shared) {
            if (wereThere)
                fs::create_directories(folder);
            else
                fs::remove_all(folder);
        }
        InstallWithIcons();
        ASSERT_TRUE(fs::exists(Entry("Sysloom.desktop")));
        for (const fs::path& folder : shared)
            ASSERT_TRUE(fs::is_directory(folder)) << folder;
        engine.ownProgram = (source / "other-setup").c_str();
        engine.Uninstall();
        for (const fs::path& folder : shared) {
            EXPECT_EQ(fs::exists(folder), wereThere) << folder;
            std::error_code none;
            for (const auto& left : fs::directory_iterator(folder, none))
                EXPECT_NE(std::find(shared.begin(), shared.end(), left.path()), shared.end()) << left.path();
        }
        EXPECT_FALSE(fs::exists(folders.applications / "Orvane"));
        engine.ownProgram = ownProgram.c_str();
    }
}
