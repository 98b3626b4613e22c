/*
 * Small shell commands are started, and the tests check what reached them: their arguments and
 * their working folder, read back from a file the command writes, and their exit code, as
 * WaitForProcess returns it. The output file is read only after that wait, when the command has
 * finished writing. A program that cannot be started must already fail in the start call.
 */
#include "platform/Process.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

TEST(Process, HandsEveryArgumentOverExactlyWithoutAShell)
{
    auto folder = TestSupport::MakeScratchFolder("process");
    auto output = folder / "arguments.txt";
    // If a shell evaluated the second argument, it would create the file "injected". The empty
    // string comes last to show that an empty argument is not dropped.
    const std::vector<std::string> tricky = {"two words", "$(touch " + (folder / "injected").string() + ")",
                                             "a;b|c", "'quoted' \"too\"", ""};
    // After -c and the script, sh takes the next argument as $0, here the output file, and the
    // rest as "$@". Each argument is printed on a line of its own, so none of them may contain a
    // line break.
    std::vector<std::string> command = {"/bin/sh", "-c", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"",
                                        output.string()};
    command.insert(command.end(), tricky.begin(), tricky.end());

    pid_t process = Platform::StartProcess(command);
    ASSERT_GT(process, 0);
    EXPECT_EQ(Platform::WaitForProcess(process), 0);

    std::ifstream in(output);
    std::vector<std::string> received;
    for (std::string line; std::getline(in, line);)
        received.push_back(line);
    EXPECT_EQ(received, tricky);
    EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
}

TEST(Process, ReportsExitCodesAndProgramsThatDoNotExist)
{
    pid_t process = Platform::StartProcess({"/bin/sh", "-c", "exit 3"});
    ASSERT_GT(process, 0);
    EXPECT_EQ(Platform::WaitForProcess(process), 3);

    // Named by its path: a search along a PATH holding a folder this user may
    // not enter would end in EACCES instead.
    errno = 0;
    // The failure to execute the program has to come back to the caller as -1 with its errno, not
    // as the exit code of a child.
    EXPECT_EQ(Platform::StartProcess({"/orvane-no-such-folder/no-such-program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Platform::StartDetachedProcess({"orvane-no-such-program"}));
    EXPECT_TRUE(Platform::StartDetachedProcess({"/bin/true"}));
}

TEST(Process, StartsInTheWorkingFolderGiven)
{
    const auto folder = TestSupport::MakeScratchFolder("working");
    const auto output = folder / "pwd.txt";
    for (const std::string& working : {folder.string(), std::string("/")}) {
        SCOPED_TRACE(working);
        // The output path is absolute, so it names the same file from either working folder. The
        // redirection empties the file, so the second round doesn't read the first one's answer.
        pid_t process = Platform::StartProcess({"/bin/sh", "-c", "pwd > \"$0\"", output.string()}, working);
        ASSERT_GT(process, 0);
        EXPECT_EQ(Platform::WaitForProcess(process), 0);
        std::ifstream in(output);
        std::string printed;
        std::getline(in, printed);
        EXPECT_EQ(printed, working);
    }
}

}  // namespace
