#include "EngineFixture.h"

#include "platform/Folders.h"
#include "platform/PendingFileOperations.h"
#include "platform/Process.h"
#include "setup/engine/DesktopIntegration.h"
#include "setup/engine/DocumentTypes.h"

#include <cstdlib>
#include <sstream>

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

int RunCommand(const std::vector<std::string>& command)
{
    const pid_t process = Platform::StartProcess(command);
    return process > 0 ? Platform::WaitForProcess(process) : -1;
}

// The Exec key of a desktop entry, split the way desktop environments split it
// (quotes grouping, "\" escaping inside them).
std::vector<std::string> ExecOf(const fs::path& entry)
{
    std::istringstream lines(ReadText(entry));
    std::string exec;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Exec=", 0) == 0)
            exec = line.substr(5);
    }
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (quoted && exec[i] == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (exec[i] == ' ' && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += exec[i];
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

const char* const components =
    "<component name=\"Sysloom\" id=\"Sysloom\" version=\"5.2.0.1\" href=\"Sysloom.zip\" exe=\"Sysloom\" "
    "selectifnewer=\"true\"><startmenu><entry><description>Design an installation</description></entry></startmenu>"
    "</component>"
    "<component name=\"Help\" id=\"Help\" version=\"5.2.0.1\" href=\"Help.zip\" selectifnewer=\"true\">"
    "<startmenu><entry><name>Read Me</name><target>%INSTALLDIR%/Read Me.html</target></entry></startmenu>"
    "</component>";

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
    fs::path Entry(const std::string& file) const { return folders.applications / "Orvane" / file; }
};

TEST_F(DesktopIntegrationTest, EntriesOpenDocumentsAndFoldersThroughTheOpenerAndPassValidation)
{
    Install();
    const std::string folder = engine.installFolder;

    EXPECT_EQ(ExecOf(Entry("Sysloom.desktop")), (std::vector<std::string>{folder + "/Sysloom", "%f"}));
    EXPECT_NE(ReadText(Entry("Sysloom.desktop")).find("MimeType=application/x-orvane-layout;application/x-orvane-template;\n"),
              std::string::npos);
    EXPECT_EQ(ExecOf(Entry("Read-Me.desktop")), (std::vector<std::string>{"xdg-open", folder + "/Read Me.html"}));
    EXPECT_EQ(ExecOf(Entry("Browse-Installation.desktop")), (std::vector<std::string>{"xdg-open", folder}));
    EXPECT_EQ(ExecOf(Entry("Remove-Orvane-Software.desktop")), (std::vector<std::string>{folder + "/setup", "-u"}));
    EXPECT_EQ(ExecOf(Entry("Check-for-Updates.desktop")), (std::vector<std::string>{folder + "/setup", "-c"}));
    // The file names hold no blank; the names shown keep theirs.
    EXPECT_NE(ReadText(Entry("Remove-Orvane-Software.desktop")).find("\nName=Remove Orvane Software\n"),
              std::string::npos);
    // One main category for all, so that a standard menu shows them together.
    for (const auto& entry : fs::directory_iterator(folders.applications / "Orvane")) {
        EXPECT_EQ(entry.path().filename().string().find(' '), std::string::npos) << entry.path();
        EXPECT_NE(ReadText(entry.path()).find("\nCategories=AudioVideo;\n"), std::string::npos) << entry.path();
    }

    const std::string package = ReadText(Setup::MimePackageFile(folders));
    EXPECT_NE(package.find("<glob pattern=\"*.ovl\"/>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.ovt\"/>"), std::string::npos);

    const std::string validate = Tool("desktop-file-validate");
    if (validate.empty())
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    for (const auto& entry : fs::directory_iterator(folders.applications / "Orvane"))
        EXPECT_EQ(RunCommand({validate, entry.path().string()}), 0) << ReadText(entry.path());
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
    const int code = RunCommand(ExecOf(Entry("Read-Me.desktop")));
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

    const std::string verify = Tool("systemd-analyze");
    if (!verify.empty()) {
        // Offline: the unit's syntax and its program; systemd need not run.
        EXPECT_EQ(RunCommand({verify, "verify", "--man=no", unit.string()}), 0) << ReadText(unit);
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
