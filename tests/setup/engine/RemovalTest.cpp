#include "EngineFixture.h"

#include "platform/Registry.h"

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
              "# Created by installation on 2020-01-01\r\n" + (outside / "keep").string() + "\r\n../../Orvane2/own\r\n" +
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

TEST_F(RemovalTest, WithoutARecordOnlyTheRegisteredFolderIsEmptied)
{
    // "-u" from a scratch folder that no Uninstall entry names: nothing goes.
    const fs::path scratch = TestSupport::MakeScratchFolder("downloads");
    WriteText(scratch / "holiday.jpg", "photo");
    WriteText(scratch / "setup", "setup");
    engine.installFolder = scratch.c_str();
    engine.ownProgram = (scratch / "setup").c_str();
    engine.Uninstall();
    EXPECT_EQ(Listing(scratch), "holiday.jpg;setup;");
    EXPECT_TRUE(stream.Reported("No installation record was found in " + scratch.string()));

    // The registered folder without a record is emptied, links removed, never followed.
    const fs::path outside = TestSupport::MakeScratchFolder("outside");
    WriteText(outside / "keep", "keep");
    const fs::path registered = folders.programFiles / "Orvane";
    WriteText(registered / "a/b", "b");
    fs::create_symlink(outside, registered / "a/link");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, UninstallEntry()).WriteString("InstallLocation", registered.c_str());
    engine.installFolder = registered.c_str();
    engine.Uninstall();
    EXPECT_FALSE(fs::exists(registered));
    EXPECT_EQ(ReadText(outside / "keep"), "keep");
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

TEST_F(RemovalTest, NestedRecordsAreAllCarriedOut)
{
    const std::string folder = engine.installFolder;
    WriteText(Installed("one/x"), "x");
    WriteText(Installed("one/two/y"), "y");
    WriteText(Installed("one/kept"), "not listed");
    WriteText(Installed("one/Manifest.txt"), folder + "/one/x\r\n");
    WriteText(Installed("one/two/manifest.bak"), "y\r\n" + folder + "/one/two\r\n");
    engine.Uninstall();
    EXPECT_EQ(Listing(folder), "one;one/kept;");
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
    // the software staying.
    fs::remove_all(folder);
    InstallTool();
    fs::remove(Installed("bin/tool"));
    WriteText(Installed("bin/tool/held.txt"), "held");
    stream.reports.clear();
    engine.Uninstall();
    EXPECT_FALSE(engine.softwareRemoved);
    EXPECT_TRUE(stream.Reported("2 These stay in " + folder)) << testing::PrintToString(stream.reports);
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

    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        struct KilledAtWhatStays : ScriptedStream {
            void Report(const char* text, int level) override
            {
                if (std::string_view(text).starts_with("These stay in"))
                    ::raise(SIGKILL);
                ScriptedStream::Report(text, level);
            }
        } killing;
        try {
            engine.Uninstall();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the removal was not killed";
    ASSERT_FALSE(fs::exists(Installed("bin/tool"))) << "the program went";
    for (const fs::path& program : entryPrograms())
        EXPECT_TRUE(fs::exists(program)) << "an entry starts " << program << ", which is gone";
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
