/*
 * Exercises the engine's supporting services: macro expansion, the connection step, finding an
 * earlier installation, shell lookups, component counts, clearing the old configuration folder and
 * queuing a replacement of the running program. Each test sets fields of the fixture's engine,
 * prepares registry keys, files or component trees, calls the service and then checks the fields,
 * files or records it leaves. Several tests call the engine more than once on purpose, so later
 * steps depend on what earlier ones left behind.
 */
#include "EngineFixture.h"

#include "foundation/Progress.h"
#include "foundation/RestartOperations.h"
#include "platform/PendingFileOperations.h"

#include <ctime>

namespace fs = std::filesystem;
using TestFiles::Listing;
using TestFiles::ReadText;
using TestFiles::WriteText;

namespace {

class RecordingReporter : public Util::ProgressReporter {
public:
    void Report(std::uint64_t done, std::uint64_t total, const char*) override
    {
        // Both numbers go into one string, so a single comparison checks the count of reports,
        // their order and their totals. The text is dropped.
        reports.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> reports;
};

std::string TodayUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The expected date is taken in UTC because the expansion of %INSTALLDATE% is compared with
    // it; a local date would differ for part of the day in most time zones.
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &utc);
    return text;
}

}  // namespace

using ServicesTest = EngineFixture;

TEST_F(ServicesTest, ExpandsMacrosPlainAndForXml)
{
    // This folder does not exist, so %SHORTINSTALLDIR% is expected to expand to nothing, which
    // leaves the two bars side by side in the results below.
    engine.installFolder = "/nowhere/yet";
    engine.user = "Smith & Co";
    engine.company = "<Acme>";
    Util::String text = "%INSTALLDIR%|%SHORTINSTALLDIR%|%USER%|%COMPANY%|%INSTALLDATE%|%installdir%";
    // The copy must be made before the first call, because expansion rewrites its argument in
    // place.
    Util::String xml = text;
    engine.ExpandMacros(text);
    EXPECT_EQ(text, "/nowhere/yet||Smith & Co|<Acme>|" + TodayUtc() + "|%installdir%");
    engine.ExpandMacrosForXml(xml);
    // Only the inserted values are escaped: & becomes &amp; and < becomes &lt;. The lower-case
    // %installdir% stays as it is in both forms, since macro names are matched by case.
    EXPECT_EQ(xml, "/nowhere/yet||Smith &amp; Co|&lt;Acme&gt;|" + TodayUtc() + "|%installdir%");

    // Once the folder exists, the short form is the folder's own path.
    engine.installFolder = (folders.programFiles / "Orvane").c_str();
    fs::create_directories(engine.installFolder.c_str());
    text = "%SHORTINSTALLDIR%";
    engine.ExpandMacros(text);
    EXPECT_EQ(text, engine.installFolder);
}

TEST_F(ServicesTest, ConnectInternetWritesWaitsAndReports)
{
    RecordingReporter reporter;
    Util::PushProgressReporter push(reporter);
    EXPECT_NO_THROW(engine.ConnectInternet());
    EXPECT_NE(stream.printed.find("Connecting to the Orvane web site...\r\n"), std::string::npos);
    EXPECT_EQ(reporter.reports, std::vector<std::string>{"20/100"});
    std::int64_t slept = 0;
    for (std::int64_t sleep : clock.Sleeps())
        slept += sleep;
    // The sleeps are summed, so one long wait or several short ones pass alike, provided they
    // reach 1,000,000 in the clock's unit.
    EXPECT_GE(slept, 1000 * 1000);
}

TEST_F(ServicesTest, FindsAnInstallationByItsUninstallEntry)
{
    // Without an entry the engine must keep an empty folder and install mode, and the search must
    // not create the key it looks for.
    engine.FindInstallation();
    EXPECT_TRUE(engine.installFolder.empty());
    EXPECT_EQ(engine.mode, CSetupEngine::MODE_INSTALL);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, Setup::uninstallKey)) << "looking creates no key";

    const std::string programs = CSetupEngine::GetProgramFilesFolder(false);
    // Each row gives the recorded location, the folder expected from it and the uninstall command.
    // Below either program folder the location is cut after the Orvane part, whatever its case, so
    // /Orvane/Sysloom gives /Orvane. The part must match whole: /Orvane2/Sysloom stays uncut, as
    // does a location elsewhere. A command corrects the location only when its folder differs from
    // it by blanks at the ends.
    struct Case {
        std::string location;
        std::string found;
        std::string command = "";
    } cases[] = {
        {"/srv/apps/Orvane Suite", "/srv/apps/Orvane Suite"},
        {programs + "/Orvane/Sysloom", programs + "/Orvane"},
        {programs + "/ORVANE/Sysloom", programs + "/ORVANE"},
        {programs + "/Orvane2/Sysloom", programs + "/Orvane2/Sysloom"},
        {std::string(CSetupEngine::GetProgramFilesFolder(true)) + "/Orvane/x",
         std::string(CSetupEngine::GetProgramFilesFolder(true)) + "/Orvane"},
        // The location as it was installed into, blanks at its ends included.
        {"/srv/ Orvane ", "/srv/ Orvane ", "/srv/ Orvane /setup -u"},
        // An entry of an earlier version, which wrote the location without
        // the blanks at its ends: its command names the folder.
        {"/srv/Orvane", "/srv/Orvane \t", "/srv/Orvane \t/setup -u"},
        {programs + "/Orvane", programs + "/Orvane ", programs + "/Orvane /setup -u"},
        // A command elsewhere names no folder of the location's.
        {"/srv/Orvane", "/srv/Orvane", "/srv/Other /setup -u"},
        {"/srv/Orvane", "/srv/Orvane", "/srv/Orvane /Tool/setup -u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location + " " + c.command);
        WinUtil::CRegistryKey entry(HKEY_LOCAL_MACHINE, std::string(Setup::uninstallKey) + "\\ORVANE Software");
        entry.WriteString("InstallLocation", c.location.c_str());
        // All rows write to the same key, so the command is written even when empty; a row placed
        // after one with a command would otherwise inherit it.
        entry.WriteString("UninstallString", c.command.c_str());
        entry.WriteString("RegOwner", "Owner");
        // These fields start with values that differ from the expected ones, so the checks prove
        // that the search set them. The entry has no company value, and the old "stale" must
        // therefore give way to an empty string.
        engine.allUsers = 0;
        engine.mode = CSetupEngine::MODE_INSTALL;
        engine.company = "stale";
        engine.FindInstallation();
        EXPECT_EQ(engine.installFolder, c.found);
        EXPECT_EQ(engine.mode, CSetupEngine::MODE_MAINTENANCE);
        EXPECT_EQ(engine.allUsers, 1);
        EXPECT_EQ(engine.user, "Owner");
        EXPECT_EQ(engine.company, "");
    }
}

TEST_F(ServicesTest, StartMenuAndAssociatedProgramLookups)
{
    EXPECT_EQ(engine.GetStartMenuFolder(true), (Platform::InstallFolders::AllUsers().applications / "Orvane").string());
    EXPECT_EQ(engine.GetStartMenuFolder(false),
              (Platform::InstallFolders::CurrentUser().applications / "Orvane").string());

    // A lookup takes two steps: the extension's key names a class, and that class's open command
    // names the program. Here .ovl leads to Orvane.Layout and on to the quoted path, of which only
    // the file name Sysloom is returned, without folder, quotes or the "%1" argument.
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.ovl").WriteString("", "Orvane.Layout");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Orvane.Layout\\shell\\open\\command")
        .WriteString("", "\"/opt/Orvane/Sysloom\" \"%1\"");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.txt").WriteString("", "Text");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Text\\shell\\open\\command")
        .WriteString("", "/usr/bin/editor %1");
    WinUtil::CRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\.txt").WriteString("", "Mine");
    WinUtil::CRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Classes\\Mine\\shell\\open\\command").WriteString("", "mine");
    // Leading dots are normalised: "..ovl" finds the key .ovl, and "txt" below finds .txt.
    EXPECT_EQ(CSetupEngine::GetAssociatedProgram("..ovl"), "Sysloom");
    EXPECT_EQ(CSetupEngine::GetAssociatedProgram("txt"), "mine") << "the user's association first";
    EXPECT_EQ(CSetupEngine::GetAssociatedProgram(".none"), "");
}

TEST_F(ServicesTest, CountsComponentsOfEachTree)
{
    WriteText(source / "f", "x");
    LoadLocal("<node name=\"g\"><component name=\"a\" href=\"f\"/><node name=\"h\"><component name=\"b\" href=\"f\"/>"
              "</node></node><component name=\"c\" href=\"f\"/>");
    LoadWeb("<component name=\"d\" href=\"d.zip\"/>");
    // Components are counted at any depth and groups are not: a in g, b in h and c at the top give
    // 3.
    EXPECT_EQ(engine.CountLocalComponents(), 3);
    EXPECT_EQ(engine.CountDownloadableComponents(), 1);
}

TEST_F(ServicesTest, TheLegacyConfigFolderIsClearedEvenWhenNotSelected)
{
    const std::string folder = engine.installFolder;
    WriteText(Installed("Config/listed"), "l");
    WriteText(Installed("Config/kept"), "k");
    // The record lists full paths, one to a line, with CR and LF at the end.
    WriteText(Installed("Config/Manifest.txt"), folder + "/Config/listed\r\n");
    WriteText(Installed("other"), "o");
    WriteText(source / "f.txt", "x");
    LoadLocal("<component name=\"Configuration Program\" href=\"f.txt\"/>"
              "<component name=\"F\" href=\"f.txt\" installsubdir=\"f\" selectifnewer=\"true\"/>");
    engine.InstallAll();
    // The listed file and the record itself are gone. The folder stays because it still holds a
    // file the record does not name.
    EXPECT_EQ(Listing(Installed("Config")), "kept;");

    // Without a record the whole folder goes; a link named Config is left alone.
    engine.InstallAll();
    EXPECT_FALSE(fs::exists(Installed("Config")));
    const fs::path outside = TestSupport::MakeScratchFolder("outside");
    WriteText(outside / "keep", "keep");
    // The link can take this name only because the run before removed the real folder. Following
    // it would delete the file outside.
    fs::create_symlink(outside, Installed("Config"));
    engine.InstallAll();
    EXPECT_EQ(ReadText(outside / "keep"), "keep");
}

TEST_F(ServicesTest, AnArchiveThatUpdatesSetupItselfIsQueued)
{
    engine.installFolder = source.c_str();
    fs::create_directories(source / "inst");
    engine.installFolder = (source / "inst").c_str();
    // The program's own path is the very place where the archive's "setup" entry lands, which is
    // what makes the update concern the running file.
    engine.ownProgram = (source / "inst/setup").c_str();
    WriteText(source / "inst/setup", "running setup");
    engine.ownVersion = Util::Version(0, 0, 0, 0);
    TestZip::Write(source / "same.zip", {TestZip::File("setup", "running setup")});
    TestZip::Write(source / "new.zip", {TestZip::File("setup", "newer setup")});
    LoadLocal("<component name=\"Same\" href=\"same.zip\" selectifnewer=\"true\"/>");
    engine.InstallAll();
    EXPECT_FALSE(engine.restartNeeded);
    // The packed file has the same content as the installed one, so there is nothing to replace
    // and nothing is queued.
    EXPECT_TRUE(Platform::PendingFileOperations::ForThisProcess().Entries().empty());

    // The trees are emptied first so that the second run works on the new component alone.
    Setup::ResetComponentTrees();
    LoadLocal("<component name=\"New\" href=\"new.zip\" selectifnewer=\"true\"/>");
    engine.InstallAll();
    EXPECT_EQ(ReadText(source / "inst/setup"), "running setup") << "replaced when setup ends";
    EXPECT_EQ(Platform::PendingFileOperations::ForThisProcess().Entries().size(), 1u);
    // The expected value is whatever the pending-restart query returns at this point, not a fixed
    // true.
    EXPECT_EQ(engine.restartNeeded, WinUtil::IsRestartPending());
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry()));
}
