// Test main shared by every suite: every test gets a fresh sandbox folder of its
// own, so no test ever reads or writes the real user's or the machine's folders,
// nor what an earlier test of the same process left behind.

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool KeepSandbox()
{
    return std::getenv("ORVANE_KEEP_SANDBOX") != nullptr;
}

// A test may leave a folder it made closed (to see a failure there): its
// owner's rights come back, from the top down, before the sandbox goes.
void RemoveSandbox(const std::filesystem::path& folder)
{
    std::error_code ignored;
    const auto reopen = [&ignored](const std::filesystem::path& directory, const auto& self) -> void {
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                self(entry.path(), self);
    };
    std::filesystem::remove_all(folder, ignored);
    if (std::filesystem::exists(folder, ignored)) {
        reopen(folder, reopen);
        std::filesystem::remove_all(folder, ignored);
    }
}

// A test program ended from outside (ctest kills it, with every process it
// started, when it runs past its time) cannot remove its own folder: a
// watchdog removes it once the program has ended, however it ended. The
// watchdog is no child of the program (its parent ends at once) and leads a
// session of its own, so the kill does not reach it; it holds nothing of the
// program's but the reading end of a pipe whose writing end only the program
// holds (no program it starts inherits it), and which the system closes when
// the program ends.
void RemoveOnceEnded(const std::filesystem::path& folder)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        perror("pipe2");
        return;
    }
    const pid_t starter = fork();
    if (starter == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        // Nothing else of the program's kept open: its output pipes among it.
        constexpr int watched = 3;
        dup2(ends[0], watched);
        close_range(watched + 1, ~0U, 0);
        const int nothing = open("/dev/null", O_RDWR);
        for (int standard : {0, 1, 2})
            dup2(nothing, standard);
        if (nothing > watched)
            close(nothing);
        char ignored = 0;
        while (read(watched, &ignored, 1) != 0 && errno == EINTR) {
        }
        RemoveSandbox(folder);
        _exit(0);
    }
    close(ends[0]);
    if (starter < 0) {
        perror("fork");
        close(ends[1]);
        return;
    }
    while (waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Points ORVANE_SANDBOX at a new folder under the process's own before each test
// and removes it after the test.
class SandboxPerTest : public testing::EmptyTestEventListener {
public:
    explicit SandboxPerTest(std::filesystem::path root) : root_(std::move(root)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        // Numbered, not named: local socket paths under it must stay short.
        current_ = root_ / std::to_string(++count_);
        // Private like the process's folder; a test may open it up, as the process
        // folder lets others pass through to it.
        if (mkdir(current_.c_str(), 0700) != 0)
            perror(current_.c_str());
        setenv("ORVANE_SANDBOX", current_.c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        setenv("ORVANE_SANDBOX", root_.c_str(), 1);
        if (!KeepSandbox())
            RemoveSandbox(current_);
    }

private:
    std::filesystem::path root_;
    std::filesystem::path current_;
    unsigned count_ = 0;
};

// The child process of a death test re-runs the test in the sandbox of the test
// that started it (inherited through the environment).
bool IsDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;
    return false;
}

// A test program started by a test of another one keeps its sandbox inside that
// test's own, so it goes with the test's even when the child is ended from
// outside before it can remove its own.
bool StartedByATest()
{
    const char* startingTest = std::getenv("ORVANE_SANDBOX");
    return std::getenv("ORVANE_TEST_PROCESS_SANDBOX") && startingTest && *startingTest;
}

std::string ProcessSandboxPattern()
{
    if (StartedByATest())
        return (std::filesystem::path(std::getenv("ORVANE_SANDBOX")) / "c-XXXXXX").string();
    return (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Death tests start the test program afresh rather than forking it, so the
    // child never inherits state (caches, threads) of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    if (IsDeathTestChild(argc, argv) && std::getenv("ORVANE_SANDBOX")) {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }

    // Tests run under sudo still act for themselves: no test works for the user
    // behind sudo or pkexec unless it installs an identity of its own.
    unsetenv("SUDO_UID");
    unsetenv("PKEXEC_UID");

    const bool startedByATest = StartedByATest();
    std::string pattern = ProcessSandboxPattern();
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        return 2;
    }
    chmod(pattern.c_str(), 0711);
    // A program started by a test has its folder inside that test's, which
    // goes with it.
    if (!KeepSandbox() && !startedByATest)
        RemoveOnceEnded(pattern);
    setenv("ORVANE_SANDBOX", pattern.c_str(), 1);
    setenv("ORVANE_TEST_PROCESS_SANDBOX", pattern.c_str(), 1);
    if (!TestSupport::MoveUserFoldersInto(pattern))
        return 2;

    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxPerTest(pattern));
    int result = RUN_ALL_TESTS();

    if (!KeepSandbox())
        RemoveSandbox(pattern);
    return result;
}
