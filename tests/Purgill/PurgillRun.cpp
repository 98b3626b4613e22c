#include "PurgillRun.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace PurgillTest {

namespace {

std::vector<std::string> EnvironmentWithHome(const std::filesystem::path& home)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).substr(0, 5) != "HOME=")
            environment.emplace_back(*entry);
    environment.push_back("HOME=" + home.string());
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// True when the process has ended (and was reaped), its status in `status`.
bool Reap(pid_t pid, int options, int& status)
{
    pid_t result;
    do
        result = waitpid(pid, &status, options);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        throw std::runtime_error("waitpid failed");
    return result == pid;
}

// Lowers this process's limit of open files while it lives, for a child to
// inherit.
class OpenFileLimit {
public:
    explicit OpenFileLimit(long limit)
    {
        if (limit <= 0 || getrlimit(RLIMIT_NOFILE, &saved_) != 0)
            return;
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        active_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit()
    {
        if (active_)
            setrlimit(RLIMIT_NOFILE, &saved_);
    }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit saved_{};
    bool active_ = false;
};

// Appends what the pipe brings until its writer closes it, then closes it.
void ReadToEnd(int& pipe, std::string& text)
{
    if (pipe < 0)
        return;
    char buffer[512];
    ssize_t count;
    while ((count = read(pipe, buffer, sizeof buffer)) != 0) {
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
        else if (errno != EINTR)
            break;
    }
    close(pipe);
    pipe = -1;
}

}  // namespace

PurgillRun::PurgillRun(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                       const RunOptions& options)
{
    std::vector<std::string> argumentTexts = options.launcher;
    argumentTexts.push_back(PURGILL_PROGRAM);
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = EnvironmentWithHome(home);
    std::vector<char*> argv = Pointers(argumentTexts);
    std::vector<char*> envp = Pointers(environmentTexts);

    int errorEnds[2];
    int outputEnds[2];
    if (pipe2(errorEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(outputEnds, O_CLOEXEC) != 0) {
        close(errorEnds[0]);
        close(errorEnds[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputEnds[1], STDOUT_FILENO);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    const OpenFileLimit limit(options.openFileLimit);
    const int spawnError = posix_spawnp(&pid_, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errorEnds[1]);
    close(outputEnds[1]);
    errorPipe_ = errorEnds[0];
    outputPipe_ = outputEnds[0];
    if (spawnError != 0) {
        close(errorPipe_);
        close(outputPipe_);
        throw std::runtime_error("cannot start " PURGILL_PROGRAM);
    }
}

PurgillRun::~PurgillRun()
{
    if (!finished_) {
        kill(pid_, SIGKILL);
        Finish();
    }
}

bool PurgillRun::IsRunning()
{
    int status = 0;
    if (finished_ || !Reap(pid_, WNOHANG, status))
        return !finished_;
    // Ended: keep what it left for Finish().
    finished_ = true;
    outcome_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

Outcome PurgillRun::Finish()
{
    // Both streams are short: one is read to its end, then the other.
    ReadToEnd(errorPipe_, outcome_.errorText);
    ReadToEnd(outputPipe_, outcome_.outputText);
    if (!finished_) {
        int status = 0;
        Reap(pid_, 0, status);
        finished_ = true;
        outcome_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return outcome_;
}

Outcome RunPurgill(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                   const RunOptions& options)
{
    return PurgillRun(arguments, home, options).Finish();
}

ProcessToWaitFor::ProcessToWaitFor()
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(pipeEnds[1]);
        pollfd release{pipeEnds[0], POLLIN, 0};
        poll(&release, 1, 60'000);
        _exit(0);
    }
    close(pipeEnds[0]);
    releasePipe_ = pipeEnds[1];
}

ProcessToWaitFor::~ProcessToWaitFor()
{
    End();
}

bool ProcessToWaitFor::IsRunning()
{
    int status = 0;
    if (!reaped_ && Reap(pid_, WNOHANG, status))
        reaped_ = true;
    return !reaped_;
}

void ProcessToWaitFor::End()
{
    if (releasePipe_ >= 0) {
        close(releasePipe_);
        releasePipe_ = -1;
    }
    int status = 0;
    if (!reaped_)
        Reap(pid_, 0, status);
    reaped_ = true;
}

}  // namespace PurgillTest
