/*
 * These tests cover parsing version text, decoding the binary record, and writing a new version
 * into a program file. The write test copies the probe program, stamps the copy, runs it and reads
 * its output, so the result is confirmed by the loader as well as by the file reader. Messages are
 * caught by making a buffer stream the current one for the length of the test. The last tests
 * cover a file that has no record, which must stay as it was, and the table of build information.
 */
#include "foundation/BufferStream.h"
#include "foundation/Exception.h"
#include "foundation/Version.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;
using Util::Version;

TEST(VersionText, ParsesTheFormsManifestsAndTheRegistryUse)
{
    const struct {
        const char* text;
        Version expected;
        const char* shown;
    } cases[] = {
        {"2.5", {2, 50, 0, 0}, "2.5"},
        {"3.7 build 3615", {3, 70, 0, 3615}, "3.7 build 3615"},
        {"1.2.3.4", {1, 20, 3, 4}, "1.2.3 build 4"},
        {"2.05.1.0", {2, 5, 1, 0}, "2.05.1"},
        {"3.05", {3, 5, 0, 0}, "3.05"},
        {"4", {4, 0, 0, 0}, "4.0"},
        {"", {0, 0, 0, 0}, "None"},
        {"x.1", {0, 0, 0, 0}, "None"},
        {"6.0.2900.2180", {6, 0, 2900, 2180}, "6.0.2900 build 2180"},
    };
    for (const auto& entry : cases) {
        const Version parsed(entry.text);
        EXPECT_TRUE(parsed == entry.expected) << entry.text << " gave " << parsed.ToString();
        EXPECT_EQ(parsed.ToString(true), entry.shown) << entry.text;
    }
    int parts[4];
    // Four big-endian 32-bit numbers: the bytes 0, 0, 1, 0 make 256, and the last group is the
    // largest positive int.
    const unsigned char record[16] = {0, 0, 0, 5, 0, 0, 0, 20, 0, 0, 1, 0, 0x7f, 0xff, 0xff, 0xff};
    Util::DecodeVersionRecord(record, parts[0], parts[1], parts[2], parts[3]);
    EXPECT_EQ(std::vector<int>(parts, parts + 4), (std::vector<int>{5, 20, 256, 0x7fffffff}));
}

// The first line the program prints, run as it is named (no shell reads the
// name, whatever it holds).
std::string OutputOf(const fs::path& program)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and the child drops the read
    // end it has no use for.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end before reading, or read would never report the end
    // of the output and the loop would hang.
    close(ends[1]);
    std::string text;
    char chunk[64];
    // A failed spawn skips the loop, as nothing would be written. Output is drained before
    // waitpid, so the child cannot block on a full pipe while the parent waits for it.
    for (ssize_t got; !failed && (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(ends[0]);
    if (!failed)
        waitpid(child, nullptr, 0);
    // Without a newline find gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\n'));
}

TEST(VersionWrite, ACopyOfAProgramReportsTheVersionWrittenIntoItAndKeepsItsTimes)
{
    const auto folder = TestSupport::MakeScratchFolder("version-write");
    const fs::path copy = folder / "probe";
    fs::copy_file(ORVANE_VERSION_PROBE, copy);
    // The access time comes first, then the modification time. They differ so that a mix-up of the
    // two would show.
    utimbuf times{1000000000, 1200000000};
    ASSERT_EQ(utime(copy.c_str(), &times), 0);
    struct stat before {};
    stat(copy.c_str(), &before);

    Util::BufferStream out(0, Util::Stream::UPDATE | static_cast<unsigned>(Util::Stream::FORMAT_TEXT));
    Util::PushCurrentStream current(out);
    const Version wanted(7, 5, 3, 1234);
    wanted.WriteToFile(copy.c_str());
    // Taken before the copy is run or read again, as either may move its access time.
    struct stat after {};
    stat(copy.c_str(), &after);
    EXPECT_EQ(after.st_mtime, 1200000000);
    EXPECT_EQ(after.st_atime, 1000000000);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_NE(after.st_ino, before.st_ino) << "written through a copy renamed into place";

    EXPECT_EQ(OutputOf(copy), "7.5.3.1234");
    EXPECT_TRUE(Version(Util::String(copy.c_str())) == wanted);

    wanted.WriteToFile(copy.c_str());
    struct stat again {};
    stat(copy.c_str(), &again);
    EXPECT_EQ(again.st_ino, after.st_ino) << "the same version again changes nothing";
    out.Close();
    const std::string printed = out.GetText();
    // Position 0 means the text starts with the message. The search from position 1 further down
    // must then find no second one, although WriteToFile ran twice.
    EXPECT_EQ(printed.find("Version changed from "), 0u) << printed;
    EXPECT_NE(printed.find("to 7.5.3.1234 in " + copy.string()), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Version changed", 1), std::string::npos) << "printed once";
}

TEST(VersionWrite, AFileWithoutARecordIsRefusedAndUntouched)
{
    const auto folder = TestSupport::MakeScratchFolder("version-none");
    const fs::path text = folder / "notes.txt";
    TestSupport::WriteFile(text, "no record here");
    const auto written = fs::last_write_time(text);
    // A try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE records
    // the failure without throwing, so it cannot land in the handler.
    try {
        Version(1, 0, 0, 0).WriteToFile(text.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const Util::Exception& error) {
        EXPECT_EQ(std::string(error.GetMessage()), "Version number not found in " + text.string());
    }
    EXPECT_EQ(fs::last_write_time(text), written);
    EXPECT_EQ(fs::file_size(text), 14u);
    EXPECT_THROW(Version(1, 0, 0, 0).WriteToFile((folder / "missing").c_str()), Util::Exception);
}

TEST(BuildInfo, NamesTheProgramTheSystemAndTheCompiler)
{
    const auto info = Util::GetBuildInfo();
    // The name is that of the test executable itself, so renaming that target means changing this
    // line.
    EXPECT_EQ(info.at("Executable"), "test_foundation");
    EXPECT_EQ(info.at("Version"), Version::GetProgramVersionText());
    EXPECT_EQ(info.at("Compiler Version"), Util::GetCompilerVersion().ToString(true));
    EXPECT_EQ(info.count("Computer name"), Util::GetHostName().empty() ? 0u : 1u);
    // The computer name is the one optional entry, present only when the host name is known: six
    // entries without it, seven with it.
    EXPECT_EQ(info.size(), Util::GetHostName().empty() ? 6u : 7u);
    EXPECT_EQ(info.at("Run Time").size(), 19u);
    EXPECT_TRUE(Util::GetCompilerVersion() > Version(4, 0, 0, 0));
    EXPECT_TRUE(Util::GetProgramFileVersion() == Version());
}

}  // namespace
