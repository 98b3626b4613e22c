#include "EngineFixture.h"

#include "foundation/Progress.h"
#include "platform/Registry.h"
#include "setup/engine/InstallRecord.h"
#include "support/ChildRun.h"

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string_view>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TestFiles::Listing;
using TestFiles::ReadText;
using TestFiles::WriteText;

class RecordingStarter : public Setup::IProgramStarter {
public:
    bool Start(const std::vector<std::string>& arguments, const std::string& workingFolder) override
    {
        started.push_back(arguments);
        workingFolders.push_back(workingFolder);
        return true;
    }
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> workingFolders;
};

class RemovalTest : public EngineFixture {
protected:
    RemovalTest()
    {
        engine.programStarter = &starter;
        engine.mode = CSetupEngine::MODE_REMOVE;
    }
    void InstallTool()
    {
        TestZip::Write(source / "tool.zip", {TestZip::File("bin/tool", "t"), TestZip::File("sub/deep/x", "x")});
        WriteText(source / "extra.txt", "extra");
        LoadLocal("<component name=\"Tool\" id=\"tool\" href=\"tool.zip\" exe=\"bin/tool\" selectifnewer=\"true\">"
                  "<startmenu><entry/></startmenu></component>"
                  "<component name=\"Extra\" href=\"extra.txt\" installsubdir=\"sub/more\" selectifnewer=\"true\"/>");
        engine.InstallAll();
        ASSERT_TRUE(fs::exists(Installed("sub/more/Manifest.txt")));
    }

    RecordingStarter starter;
};

TEST_F(RemovalTest, RemovesWhatTheRecordsListAndTheRegistrations)
{
    InstallTool();
    const std::string folder = engine.installFolder;
    // Things the removal must leave: a file outside, reached by a record line
    // and through a link; a lookalike folder's registrations; other software.
    const fs::path outside = TestSupport::MakeScratchFolder("outside");
    WriteText(outside / "keep", "keep");
    WriteText(folders.programFiles / "Orvane2/own", "other");
    fs::create_symlink(outside / "keep", Installed("link"));
    fs::create_symlink(outside, Installed("linkdir"));
    WriteText(Installed("notes/Manifest.txt"),
              std::string(CInstallRecord::kMarkLine) + "\r\n# Created by installation on 2020-01-01\r\n" + (outside / "keep").string() + "\r\n../../Orvane2/own\r\n" +
                  folder + "/link\r\n" + folder + "/linkdir/keep\r\n\r\n");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, std::string(Setup::appPathsKey) + "\\other").WriteString("", folder + "2/own");
    WinUtil::CRegistryKey(HKEY_CLASSES_ROOT, "Orvane.Doc\\shell\\open\\command").WriteString("", folder + "/bin/tool %1");
    WinUtil::CRegistryKey(HKEY_CLASSES_ROOT, "Orvane.Doc").WriteString("", "A document class another program kept");
    WinUtil::CRegistryKey(HKEY_CLASSES_ROOT, ".ovd").WriteString("", "Orvane.Doc");
    WinUtil::CRegistryKey(HKEY_CLASSES_ROOT, "Other.Doc\\shell\\open\\command").WriteString("", folder + "2/own %1");
    WinUtil::CRegistryKey(HKEY_CLASSES_ROOT, ".oth").WriteString("", "Other.Doc");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, std::string(Setup::uninstallKey) + "\\orvane lower").WriteString("x", "1");
    WinUtil::CRegistryKey(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Sysloom").WriteString("x", "1");

    engine.Uninstall();

    EXPECT_FALSE(fs::exists(Installed("bin"))) << Listing(folder);
    EXPECT_FALSE(fs::exists(Installed("sub")));
    EXPECT_FALSE(fs::exists(Installed("notes")));
    EXPECT_FALSE(fs::exists(Installed("link")));
    EXPECT_EQ(ReadText(outside / "keep"), "keep");
    EXPECT_EQ(ReadText(folders.programFiles / "Orvane2/own"), "other");
    EXPECT_TRUE(stream.Reported((outside / "keep").string() + " lies outside the installation folder"));
    EXPECT_NE(stream.printed.find("Removing files..."), std::string::npos);

    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry()));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(Setup::uninstallKey) + "\\orvane lower"))
        << "the maker word compares with case";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(Setup::appPathsKey) + "\\tool"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, std::string(Setup::appPathsKey) + "\\OrvaneSetup.exe"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(Setup::appPathsKey) + "\\other"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Orvane.Doc\\shell\\open\\command"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Orvane.Doc\\shell")) << "left empty, it goes too";
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Orvane.Doc")) << "the class key itself stays while it holds something";
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".ovd"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Other.Doc\\shell\\open\\command"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".oth"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Orvane"));
    EXPECT_FALSE(fs::exists(Platform::RegistryHiveFile(Platform::RegistryHive::CurrentUser)))
        << "the user's hive held only the maker's keys: its file goes";
    EXPECT_FALSE(fs::exists(folders.applications / "Orvane"));
}

TEST_F(RemovalTest, StartsTheFolderRemoverFromAPrivateCopy)
{
    InstallTool();
    fs::copy_file(PURGILL_PROGRAM, source / Setup::folderRemoverName);
    engine.Uninstall();
    ASSERT_EQ(starter.started.size(), 1u);
    const std::vector<std::string>& arguments = starter.started[0];
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(fs::path(arguments[0]).parent_path().string() + "/",
              std::string(Util::FileName::GetTempDirectory()));
    EXPECT_EQ(fs::path(arguments[0]).extension(), ".dat");
    EXPECT_EQ(fs::file_size(arguments[0]), fs::file_size(PURGILL_PROGRAM));
    EXPECT_EQ(arguments[1], "-wait=" + std::to_string(getpid()));
    EXPECT_EQ(arguments[2], "-dir=\"" + std::string(engine.installFolder) + "\"");
    // Started from the root: the folder remover never removes its own working
    // folder, which the desktop's removal entry makes the install folder.
    EXPECT_EQ(starter.workingFolders, std::vector<std::string>{"/"});
    EXPECT_TRUE(engine.leftBehind.empty()) << "the emptied folder goes with the folder remover";

    // A folder name holding a double quote is not handed over.
    starter.started.clear();
    engine.installFolder = (folders.programFiles / "Or\"vane").c_str();
    fs::create_directories(engine.installFolder.c_str());
    engine.Uninstall();
    EXPECT_TRUE(starter.started.empty());
}

// Only a record tells the installation's files from others: "-u" on a folder
// without one removes no file there. A folder no Uninstall entry names stays
// without a word; the registered installation whose records were deleted by
// hand keeps its files and the user's, names them and is no success, while
// its registrations go.
TEST_F(RemovalTest, WithoutARecordNoFileIsRemoved)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("downloads");
    WriteText(scratch / "holiday.jpg", "photo");
    WriteText(scratch / "setup", "setup");
    engine.installFolder = scratch.c_str();
    engine.ownProgram = (scratch / "setup").c_str();
    engine.Uninstall();
    EXPECT_EQ(Listing(scratch), "holiday.jpg;setup;");
    EXPECT_TRUE(stream.Reported("No installation record was found in " + scratch.string()));

    engine.installFolder = (folders.programFiles / "Orvane").c_str();
    engine.ownProgram = ownProgram.c_str();
    InstallTool();
    const std::string folder = engine.installFolder;
    WriteText(Installed("mine/notes.txt"), "the user's own");
    fs::remove(Installed(Setup::recordFileName));
    fs::remove(Installed(std::string("sub/more/") + Setup::recordFileName));
    const std::string installed = Listing(folder);
    stream.reports.clear();
    engine.Uninstall();
    EXPECT_EQ(Listing(folder), installed);
    EXPECT_EQ(ReadText(Installed("mine/notes.txt")), "the user's own");
    EXPECT_TRUE(engine.recordMissing);
    EXPECT_FALSE(engine.softwareRemoved);
    EXPECT_EQ(engine.leftBehind,
              (std::vector<Util::String>{folder + "/bin", folder + "/mine", folder + "/setup", folder + "/sub"}));
    EXPECT_TRUE(stream.Reported("1 No installation record was found in " + folder + "; no file was removed from it."))
        << testing::PrintToString(stream.reports);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry()));
    EXPECT_FALSE(fs::exists(folders.applications / "Orvane"));
}

// An Uninstall entry an earlier version wrote holds its folder without the
// blank at its end; beside it the user keeps a folder of that name. The
// installation found from the entry is the one installed, and its removal
// leaves the user's folder as it was.
TEST_F(RemovalTest, AnEarlierVersionsEntryRemovesItsOwnFolderAndNotTheUsersOfTheTrimmedName)
{
    const fs::path installed = folders.programFiles / "Orvane ";
    const fs::path users = folders.programFiles / "Orvane";
    engine.installFolder = installed.c_str();
    InstallTool();
    WriteText(users / "notes.txt", "the user's own");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, UninstallEntry()).WriteString("InstallLocation", users.c_str());

    engine.FindInstallation();
    EXPECT_EQ(engine.installFolder, installed.string());
    engine.Uninstall();
    EXPECT_EQ(Listing(users), "notes.txt;");
    EXPECT_EQ(ReadText(users / "notes.txt"), "the user's own");
    EXPECT_EQ(Listing(installed), "") << "the folder remover takes the emptied folder";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry()));
}

// A record is a file setup wrote: named as setup names its records and
// holding its mark first, or (written by a setup that wrote none) only header
// lines and absolute paths below its folder. Records in nested folders are
// all carried out; the user's files named like records, and what they list,
// stay.
TEST_F(RemovalTest, OnlyRecordsSetupWroteAreCarriedOut)
{
    const std::string folder = engine.installFolder;
    WriteText(Installed("one/x"), "x");
    WriteText(Installed("one/Manifest.txt"), "# Created by installation on 2020-01-01\r\n" + folder + "/one/x\r\n");
    WriteText(Installed("one/two/y"), "y");
    WriteText(Installed("one/two/Manifest.txt"), std::string(CInstallRecord::kMarkLine) + "\r\ny\r\n");
    const struct {
        const char* file;
        std::string text;
    } users[] = {
        {"packing/photo1.jpg", "photo"},
        {"packing/photo2.jpg", "photo"},
        {"packing/manifest.txt", "photo1.jpg\nphoto2.jpg\n"},
        {"app/META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
        {"web/index.html", "<p>hi</p>"},
        {"web/manifest.json", "{\"start_url\": \"index.html\"}"},
        {"mine/a.txt", "a"},
        {"mine/b.txt", "b"},
        {"mine/Manifest of my scans.txt", folder + "/mine/a.txt\r\n" + folder + "/mine/b.txt\r\n"},
        // Named as setup's records are, holding what setup never writes.
        {"notes/n.txt", "n"},
        {"notes/Manifest.txt", "n.txt\r\n"},
        {"lists/Manifest.txt", "# Created by installation on 2020-01-01\r\n" + folder + "/mine/a.txt\r\n"},
    };
    for (const auto& file : users)
        WriteText(Installed(file.file), file.text);
    engine.Uninstall();
    for (const auto& file : users)
        EXPECT_EQ(ReadText(Installed(file.file)), file.text) << file.file;
    EXPECT_FALSE(fs::exists(Installed("one"))) << Listing(folder);
    EXPECT_EQ(engine.leftBehind, (std::vector<Util::String>{folder + "/app", folder + "/lists", folder + "/mine",
                                                             folder + "/notes", folder + "/packing", folder + "/web"}));
    EXPECT_TRUE(engine.softwareRemoved);
}

TEST_F(RemovalTest, RemoveEmptyFoldersKeepsFilesAndLinks)
{
    const fs::path root = TestSupport::MakeScratchFolder("empty");
    fs::create_directories(root / "a/b/c");
    fs::create_directories(root / "d");
    WriteText(root / "d/file", "f");
    const fs::path outside = TestSupport::MakeScratchFolder("outside-empty");
    fs::create_directories(outside / "x");
    fs::create_symlink(outside, root / "link");
    CSetupEngine::RemoveEmptyFolders(root.c_str());
    EXPECT_EQ(Listing(root), "d;d/file;link;");
    EXPECT_TRUE(fs::exists(outside / "x"));
}

// What stays after the folder remover has run is named: files the records do
// not list, or the folder itself when no folder remover runs. Only the user's
// own files staying is a warning; the software staying is an error.
TEST_F(RemovalTest, WhatStaysIsNamed)
{
    InstallTool();
    fs::copy_file(PURGILL_PROGRAM, source / Setup::folderRemoverName);
    WriteText(Installed("sub/notes.txt"), "the user's own");
    WriteText(Installed("mine.txt"), "the user's own");
    engine.Uninstall();
    const std::string folder = engine.installFolder;
    EXPECT_EQ(engine.leftBehind, (std::vector<Util::String>{folder + "/mine.txt", folder + "/sub"}));
    EXPECT_TRUE(stream.Reported("1 These stay in " + folder + "; remove them yourself:\n" + folder + "/mine.txt\n" +
                                folder + "/sub"))
        << testing::PrintToString(stream.reports);
    EXPECT_TRUE(engine.softwareRemoved) << "only the user's own files stay";

    // Setup's own copy in the folder goes when setup ends; without a folder
    // remover beside it the emptied folder stays.
    fs::remove(source / Setup::folderRemoverName);
    fs::remove(Installed("mine.txt"));
    fs::remove_all(Installed("sub"));
    InstallTool();
    ASSERT_FALSE(fs::exists(Installed(Setup::folderRemoverName)));
    engine.ownProgram = Installed("setup").c_str();
    engine.Uninstall();
    EXPECT_EQ(engine.leftBehind, std::vector<Util::String>{folder});
    EXPECT_TRUE(stream.Reported("1 The folder " + folder + " stays; remove it yourself."));
    EXPECT_TRUE(engine.softwareRemoved);

    // An installed file that cannot be deleted (a folder took its name) is
    // the software staying; its record stays for a later removal.
    fs::remove_all(folder);
    InstallTool();
    fs::remove(Installed("bin/tool"));
    WriteText(Installed("bin/tool/held.txt"), "held");
    stream.reports.clear();
    engine.Uninstall();
    EXPECT_FALSE(engine.softwareRemoved);
    EXPECT_TRUE(stream.Reported("2 These stay in " + folder)) << testing::PrintToString(stream.reports);
    EXPECT_TRUE(CInstallRecord::IsRecord(Installed(Setup::recordFileName).c_str()));
}

// A folder the installation made that another program has since put a file
// in stays, and so does setup's note of it, for a later removal to take it
// once it is empty: the removal names both, wherever they are, as a warning.
TEST_F(RemovalTest, FoldersThatOtherProgramsUseStayWithTheNoteAndAreNamed)
{
    fs::remove_all(folders.applications);
    InstallTool();
    const fs::path note = folders.setupState / "CreatedFolders.txt";
    ASSERT_TRUE(fs::exists(note));
    WriteText(folders.applications / "other.desktop", "another program's entry");
    engine.Uninstall();
    EXPECT_EQ(engine.keptForOthers, std::vector<Util::String>{folders.applications.string()});
    // The note, and every folder that stays for it, the settings folder too.
    EXPECT_EQ(engine.setupNoteKept, (std::vector<Util::String>{note.string(), folders.setupState.string(),
                                                                folders.setupState.parent_path().string()}));
    EXPECT_TRUE(fs::exists(note));
    EXPECT_TRUE(stream.Reported("1 These folders that the installation made stay, because other programs keep "
                                "files in them:\n" + folders.applications.string() +
                                "\nSetup's note of them stays too, so that a later removal takes them once they are "
                                "empty, with the folders that hold it:\n" + note.string() + "\n" +
                                folders.setupState.string() + "\n" + folders.setupState.parent_path().string()))
        << testing::PrintToString(stream.reports);
    EXPECT_FALSE(fs::exists(folders.applications / "Orvane"));

    // Once the other program's file is gone, the next removal takes the rest.
    fs::remove(folders.applications / "other.desktop");
    engine.Uninstall();
    EXPECT_TRUE(engine.keptForOthers.empty());
    EXPECT_TRUE(engine.setupNoteKept.empty());
    EXPECT_FALSE(fs::exists(folders.applications));
    EXPECT_FALSE(fs::exists(note));
}

// A removal killed once the programs' files have gone (here as it reports
// the user's file that stays) leaves no menu entry that starts nothing: the
// entries went before the programs did.
TEST_F(RemovalTest, ARemovalKilledAfterTheProgramWentLeavesNoEntryThatStartsNothing)
{
    InstallTool();
    // Each entry's program (the first word of its command).
    const auto entryPrograms = [&] {
        std::vector<fs::path> programs;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folders.applications, error)) {
            if (entry.path().extension() != ".desktop")
                continue;
            std::istringstream text(ReadText(entry.path()));
            for (std::string line; std::getline(text, line);) {
                if (!line.starts_with("Exec="))
                    continue;
                std::string command = line.substr(5);
                programs.emplace_back(command.starts_with('"') ? command.substr(1, command.find('"', 1) - 1)
                                                               : command.substr(0, command.find(' ')));
            }
        }
        return programs;
    };
    const std::vector<fs::path> before = entryPrograms();
    ASSERT_NE(std::find(before.begin(), before.end(), Installed("bin/tool")), before.end())
        << "the tool has its entry: " << testing::PrintToString(before);
    WriteText(Installed("notes.txt"), "the user's own");

    const TestSupport::ChildOutcome run = TestSupport::RunInChild([this] {
        struct KilledAtWhatStays : ScriptedStream {
            void Report(const char* text, int level) override
            {
                if (std::string_view(text).starts_with("These stay in"))
                    ::raise(SIGKILL);
                ScriptedStream::Report(text, level);
            }
        } killing;
        engine.Uninstall();
        return std::string();
    });
    ASSERT_EQ(run.signal, SIGKILL) << "the removal was not killed";
    ASSERT_FALSE(fs::exists(Installed("bin/tool"))) << "the program went";
    for (const fs::path& program : entryPrograms())
        EXPECT_TRUE(fs::exists(program)) << "an entry starts " << program << ", which is gone";
}

// A removal stopped by a signal at each moment it tells of (its lines, its
// reports, each step of its progress), then run again: the second run says
// the first stopped and finishes its work, the installation's files go and
// every file of the user's stays.
TEST_F(RemovalTest, ARemovalStoppedAtAnyMomentIsFinishedByTheNext)
{
    const std::string folder = engine.installFolder;
    const std::vector<std::pair<std::string, std::string>> users = {
        {"mine/notes.txt", "the user's own"}, {"sub/mine.txt", "the user's own"}, {"mine/Manifest.txt", "notes.txt\n"}};
    struct Stopping {
        int left;
        void Tick()
        {
            if (--left == 0)
                ::raise(SIGTERM);
        }
    };
    struct StoppingStream : ScriptedStream {
        explicit StoppingStream(Stopping& stop) : stop(stop) {}
        void WriteAt(std::uint64_t at, const void* bytes, std::size_t count) override
        {
            stop.Tick();
            ScriptedStream::WriteAt(at, bytes, count);
        }
        void Report(const char* text, int level) override
        {
            stop.Tick();
            ScriptedStream::Report(text, level);
        }
        Stopping& stop;
    };
    struct StoppingProgress : Util::ProgressReporter {
        explicit StoppingProgress(Stopping& stop) : stop(stop) {}
        void Report(std::uint64_t, std::uint64_t, const char*) override { stop.Tick(); }
        Stopping& stop;
    };
    int stopsSeen = 0;
    for (int moment = 1;; ++moment) {
        SCOPED_TRACE(moment);
        InstallTool();
        for (const auto& [file, text] : users)
            WriteText(Installed(file), text);
        const TestSupport::ChildOutcome run = TestSupport::RunInChild([this, moment] {
            std::signal(SIGTERM, SIG_DFL);
            Stopping stop{moment};
            StoppingStream stopping(stop);
            StoppingProgress progress(stop);
            const Util::PushProgressReporter reporting(progress);
            engine.Uninstall();
            return std::string();
        });
        if (run.signal == 0)
            break;  // no moment left to stop at
        ASSERT_EQ(run.signal, SIGTERM);
        ++stopsSeen;
        stream.reports.clear();
        engine.Uninstall();
        EXPECT_TRUE(stream.Reported("1 An earlier removal of the software from " + folder +
                                    " was stopped before it finished; this removal completes it."))
            << testing::PrintToString(stream.reports);
        EXPECT_EQ(Listing(folder), "mine;mine/Manifest.txt;mine/notes.txt;sub;sub/mine.txt;");
        for (const auto& [file, text] : users)
            EXPECT_EQ(ReadText(Installed(file)), text) << file;
        EXPECT_TRUE(engine.softwareRemoved);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallEntry()));
        // Removed whole, the next installation's removal says nothing of a stop.
        stream.reports.clear();
    }
    EXPECT_GE(stopsSeen, 5) << "the line, each file's progress and what stays";
    EXPECT_FALSE(stream.Reported("earlier removal")) << testing::PrintToString(stream.reports);
}

// An install and an update killed while unpacking a chosen file (a file-size
// limit its write passes) leave their partial files; the next update clears
// them, and the removal then takes everything and succeeds.
TEST_F(RemovalTest, PartialFilesOfKilledRunsAreClearedByTheNextUpdateAndTheRemoval)
{
    fs::copy_file(PURGILL_PROGRAM, source / Setup::folderRemoverName);
    constexpr rlim_t kFileSizeLimit = 64 << 10;
    const std::string large(kFileSizeLimit * 2, 'L');
    auto component = [&](const char* version, const char* largeName) {
        std::vector<TestZip::Entry> files = {TestZip::File("bin/tool", "t"), TestZip::File("sub/deep/x", "x")};
        if (largeName)
            files.push_back(TestZip::File(largeName, large));
        TestZip::Write(source / "tool.zip", files);
        Setup::ResetComponentTrees();
        LoadLocal(std::string("<component name=\"Tool\" id=\"tool\" version=\"") + version +
                  "\" href=\"tool.zip\" exe=\"bin/tool\" selectifnewer=\"true\"/>");
    };
    // A run in a child process that the limit kills at the large file.
    auto killedRun = [&] {
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{kFileSizeLimit, kFileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                engine.InstallAll();
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the run was not killed at the large file";
    };

    component("1.0.0.0", "data/large.bin");
    killedRun();
    EXPECT_EQ(TestFiles::HiddenBelow(engine.installFolder.c_str()).size(), 1u) << "the killed install's partial file";
    component("1.1.0.0", "more/large2.bin");
    killedRun();
    EXPECT_EQ(TestFiles::HiddenBelow(engine.installFolder.c_str()).size(), 1u) << "the killed update's partial file alone";

    component("1.2.0.0", nullptr);
    engine.InstallAll();
    EXPECT_EQ(TestFiles::HiddenBelow(engine.installFolder.c_str()), std::vector<std::string>{});
    EXPECT_EQ(ReadText(Installed("bin/tool")), "t");

    engine.Uninstall();
    EXPECT_TRUE(engine.leftBehind.empty()) << testing::PrintToString(engine.leftBehind);
    EXPECT_FALSE(stream.Reported("These stay in")) << stream.printed;
}
