#include "platform/ProcessAsUser.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {

std::optional<uid_t> InvokingUser()
{
    if (getuid() != 0)
        return getuid();
    for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
        const char* text = std::getenv(variable);
        if (!text || !*text)
            continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long number = std::strtoul(text, &end, 10);
        if (errno == 0 && *end == '\0' && number <= static_cast<unsigned long>(static_cast<uid_t>(-2)))
            return static_cast<uid_t>(number);
    }
    return std::nullopt;
}

namespace {

// In the started process: become the user, enter the folder, run the program.
// Answers only on failure, with errno set.
void BecomeAndExec(const std::vector<std::string>& arguments, const std::string& folder, uid_t user)
{
    if (user != geteuid()) {
        const passwd* entry = getpwuid(user);
        if (!entry)
            return;
        if (initgroups(entry->pw_name, entry->pw_gid) != 0 || setgid(entry->pw_gid) != 0 || setuid(user) != 0)
            return;
        if (setuid(0) == 0) {  // the change must not be undoable
            errno = EPERM;
            return;
        }
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        return;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
}

}  // namespace

bool StartDetachedProcessAs(const std::vector<std::string>& arguments, const std::string& folder, uid_t user)
{
    if (arguments.empty()) {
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
            BecomeAndExec(arguments, folder, user);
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

}  // namespace Platform
