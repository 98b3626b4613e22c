/*
 * Checks the text of desktop entries and what becomes of them on disk. The first tests format
 * entries and compare them with literal text, reading one back through the helpers in TestSupport.
 * The later ones write entries to a scratch folder, where one is validated and launched with the
 * desktop's own tools, if installed, and another is replaced to check its mode and its folder.
 * Tool and RunCommand find and run those outside programs.
 */
#include "platform/DesktopEntry.h"
#include "platform/Process.h"
#include "support/DesktopEntryReading.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(DesktopEntry, ValuesWithQuotesDollarsPercentsAndLineBreaksReadBackExactly)
{
    // Between them the two strings hold the characters that Exec treats specially: quote, dollar,
    // percent, backtick, backslash, space and line break.
    const std::string program = "/opt/My \"Tools\"/run $HOME.sh";
    const std::string argument = "50% `done`\\ and\nmore";
    Platform::DesktopEntry entry;
    entry.name = "Check for Updates";
    // The second line looks like a key of its own; written raw, it would put another Exec into the
    // entry.
    entry.comment = "Line one\nExec=/bin/false\n  indented";
    entry.command = {program, argument, "-nocheck"};
    entry.workingFolder = " /opt/odd folder";

    const std::string text = Platform::FormatDesktopEntry(entry);
    // Exec is escaped twice: quoting puts a backslash before a quote, dollar, backtick or
    // backslash, then the string rules double each backslash. So $ becomes \\$ and a single
    // backslash becomes four. Percent is doubled, and -nocheck, with nothing special in it, stays
    // unquoted. In Path the leading space is written \s, as a reader would otherwise strip it.
    EXPECT_EQ(text,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Check for Updates\n"
              "Comment=Line one\\nExec=/bin/false\\n  indented\n"
              "Exec=\"/opt/My \\\\\"Tools\\\\\"/run \\\\$HOME.sh\" \"50%% \\\\`done\\\\`\\\\\\\\ and\\nmore\" -nocheck\n"
              "Path=\\s/opt/odd folder\n");

    // The header and five keys make six lines; the line breaks inside the comment and the argument
    // must not add to them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << "no value added a line";
    auto keys = TestSupport::DesktopEntryKeys(text);
    EXPECT_EQ(keys["Comment"], entry.comment);
    EXPECT_EQ(keys["Path"], entry.workingFolder);
    EXPECT_EQ(keys.count("Exec"), 1u);
    EXPECT_EQ(TestSupport::ExecArguments(keys["Exec"]), entry.command);
}

TEST(DesktopEntry, AFolderOpensThroughTheOpenerAndDocumentTypesAreListed)
{
    // The empty comment leaves out the Comment line altogether instead of writing an empty one.
    EXPECT_EQ(Platform::FormatDesktopEntry(Platform::OpenerEntry("Orvane", "", "/opt/Orvane Software/é", true)),
              "[Desktop Entry]\nType=Application\nName=Orvane\nExec=xdg-open \"/opt/Orvane Software/é\"\n"
              "Icon=folder\n");
    Platform::DesktopEntry entry;
    entry.name = "Sysloom";
    entry.command = {"/opt/Orvane/Sysloom", "-x"};
    entry.categories = {"AudioVideo"};
    // Having document types also adds %f to Exec, which is how the desktop hands over the opened
    // file; the command itself does not name it.
    entry.mimeTypes = {"application/x-a", "application/x-b"};
    EXPECT_EQ(Platform::FormatDesktopEntry(entry),
              "[Desktop Entry]\nType=Application\nName=Sysloom\nExec=/opt/Orvane/Sysloom -x %f\n"
              "Categories=AudioVideo;\nMimeType=application/x-a;application/x-b;\n");
}

// A program on PATH, or empty.
std::string Tool(const char* name)
{
    // An unset PATH reads as empty, so the loop runs zero times and the tool counts as not
    // installed.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Waits for the command to end and gives WaitForProcess's result, or -1 if it could not be
// started, so a comparison with 0 covers both failures.
int RunCommand(const std::vector<std::string>& command)
{
    const pid_t process = Platform::StartProcess(command);
    return process > 0 ? Platform::WaitForProcess(process) : -1;
}

// A program in a folder whose name holds "%": the desktop's loader looks for
// the entry's program before it reads "%%" as "%", so the program's path must
// hold none; the program is started through env, which gets its path as an
// argument with "%" restored. The entry passes desktop-file-validate and
// gio launch runs the program with its arguments as given.
TEST(DesktopEntry, AProgramInAFolderWhoseNameHoldsAPercentSignIsStarted)
{
    const auto folder = TestSupport::MakeScratchFolder("desktop") / "50% off";
    const auto program = folder / "run me";
    const auto said = folder / "said.txt";
    std::filesystem::create_directories(folder);
    // The script writes each argument followed by a bar to a side file, then renames that to
    // said.txt. The rename is one step in the same folder, so the wait below cannot find said.txt
    // half written.
    TestSupport::WriteFile(program, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.said\"\nmv \"$0.said\" \"" +
                                        said.string() + "\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    Platform::DesktopEntry entry;
    entry.name = "Run Me";
    entry.command = {program.string(), "-u", "100%"};
    const auto file = folder / "run-me.desktop";
    Platform::WriteDesktopEntry(file, entry);

    const std::string exec = TestSupport::DesktopEntryKeys(TestSupport::ReadFile(file))["Exec"];
    // The helper has undone quotes and doubled percents here, so this shows the arguments the
    // program should get, after env itself.
    EXPECT_EQ(TestSupport::ExecArguments(exec), (std::vector<std::string>{"env", program.string(), "-u", "100%"}));
    // The program as the loader looks for it: the first word, quotes undone,
    // "%%" not yet read.
    EXPECT_EQ(exec.substr(0, exec.find(' ')).find('%'), std::string::npos) << exec;

    // Without the validator this check is passed over and the test goes on; without gio the rest
    // of the test is skipped.
    if (const std::string validate = Tool("desktop-file-validate"); !validate.empty()) {
        EXPECT_EQ(RunCommand({validate, file.string()}), 0) << TestSupport::ReadFile(file);
    }
    const std::string gio = Tool("gio");
    if (gio.empty())
        GTEST_SKIP() << "gio is not installed: the entry was checked by its text only";
    ASSERT_EQ(RunCommand({gio, "launch", file.string()}), 0) << TestSupport::ReadFile(file);
    // The program may still be running when gio returns, so its answer is awaited for up to 6000
    // times 10 ms, one minute.
    for (int wait = 0; wait < 6000 && !std::filesystem::exists(said); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The argument 100% stood as 100%% in the entry and must arrive with a single percent sign.
    EXPECT_EQ(TestSupport::ReadFile(said), "-u|100%|");
}

TEST(DesktopEntry, IsWrittenReadableByAllAndReplacedInOneStep)
{
    const auto folder = TestSupport::MakeScratchFolder("desktop");
    // The test does not make menu/Orvane, so the first write has to create both folders.
    const auto file = folder / "menu" / "Orvane" / "Sysloom.desktop";
    Platform::DesktopEntry entry;
    entry.name = "Sysloom";
    entry.command = {"/opt/Orvane/Sysloom"};
    Platform::WriteDesktopEntry(file, entry);
    // A changed comment makes the second text differ from the first, so the comparison below fails
    // if the old file stays in place.
    entry.comment = "second";
    Platform::WriteDesktopEntry(file, entry);

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly 0644.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(TestSupport::ReadFile(file), Platform::FormatDesktopEntry(entry));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
        << "no temporary file is left beside it";
}

}  // namespace
