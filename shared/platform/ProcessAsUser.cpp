#include "platform/ProcessAsUser.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {
namespace {

ProcessLauncher systemLauncher;
std::atomic<ProcessLauncher*> installedLauncher{nullptr};

// In the started process: become the user, enter the folder, run the program.
// Answers only on failure, with errno set.
void BecomeAndExec(const UserProcess& process)
{
    if (process.account && process.account->uid != geteuid()) {
        const UserAccount& account = *process.account;
        if (initgroups(account.login.c_str(), account.gid) != 0 || setgid(account.gid) != 0 ||
            setuid(account.uid) != 0)
            return;
        if (setuid(0) == 0) {  // the change must not be undoable
            errno = EPERM;
            return;
        }
    }
    if (!process.folder.empty() && chdir(process.folder.c_str()) != 0)
        return;
    std::vector<char*> argv;
    for (const std::string& argument : process.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!process.account) {
        execvp(argv[0], argv.data());
        return;
    }
    std::vector<char*> envp;
    for (const std::string& entry : process.environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    execvpe(argv[0], argv.data(), envp.data());
}

}  // namespace

bool ProcessLauncher::Start(const UserProcess& process)
{
    if (process.arguments.empty()) {
        errno = EINVAL;
        return false;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        errno = error;
        return false;
    }
    if (child == 0) {
        // The child starts the program in a grandchild and ends at once, so the
        // program is reaped by init and nobody here waits for it.
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            BecomeAndExec(process);
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            (void)!write(report[1], &error, sizeof error);
        }
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        errno = error;
        return false;
    }
    return true;
}

ProcessLauncher& CurrentProcessLauncher()
{
    ProcessLauncher* launcher = installedLauncher.load();
    return launcher ? *launcher : systemLauncher;
}

ScopedProcessLauncher::ScopedProcessLauncher(ProcessLauncher& launcher)
    : previous_(installedLauncher.exchange(&launcher))
{
}

ScopedProcessLauncher::~ScopedProcessLauncher()
{
    installedLauncher.store(previous_);
}

std::optional<UserProcess> ProcessForInvokingUser(const std::vector<std::string>& arguments, const std::string& folder)
{
    UserProcess process{arguments, folder, std::nullopt, {}};
    if (!InvokingUser()) {
        errno = EPERM;
        return std::nullopt;
    }
    if (ActsForInvokingUser()) {
        process.account = InvokingUserAccount();
        if (!process.account) {
            errno = EPERM;
            return std::nullopt;
        }
        process.environment = EnvironmentFor(*process.account, CurrentEnvironment());
    }
    return process;
}

bool StartForInvokingUser(const std::vector<std::string>& arguments, const std::string& folder)
{
    const auto process = ProcessForInvokingUser(arguments, folder);
    return process && CurrentProcessLauncher().Start(*process);
}

}  // namespace Platform
