// The sandbox every test program makes in the temporary folder goes with the
// program, also when the program is ended from outside as ctest ends one that
// runs past its time: it and every process it started are killed at once.

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Entries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    return entries;
}

TEST(TestSandbox, AProgramKilledFromOutsideLeavesNoFolderBehind)
{
    const fs::path temporary = TestSupport::MakeScratchFolder("tmp");
    // This test program again, started as ctest starts it, its temporary
    // folder one the test can look into, running only the half below.
    std::vector<std::string> variables{"TMPDIR=" + temporary.string()};
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (text.rfind("TMPDIR=", 0) != 0 && text.rfind("ORVANE_SANDBOX=", 0) != 0 &&
            text.rfind("ORVANE_TEST_PROCESS_SANDBOX=", 0) != 0)
            variables.push_back(text);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char name[] = "test";
    char filter[] = "--gtest_filter=TestSandboxChild.WaitsToBeEnded";
    char* const arguments[] = {name, filter, nullptr};
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t program = fork();
    if (program == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    close(output[1]);
    ASSERT_GT(program, 0);
    std::string said;
    char buffer[256];
    for (ssize_t got; said.find("waiting") == std::string::npos && (got = read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ASSERT_NE(said.find("waiting"), std::string::npos) << said;
    const std::vector<fs::path> made = Entries(temporary);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].filename().string().rfind("orvane-test-", 0), 0u) << made[0];

    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    close(output[0]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Entries(temporary).empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Entries(temporary).empty()) << made[0] << " is left behind";
}

// The program the test above kills: it says when its sandbox is made and
// waits; never run but by that test.
TEST(TestSandboxChild, WaitsToBeEnded)
{
    std::printf("waiting in %s\n", TestSupport::ProcessSandboxPath().c_str());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    FAIL() << "not ended";
}

}  // namespace
