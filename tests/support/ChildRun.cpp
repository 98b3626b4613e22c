/*
 * Runs a body in a forked child and carries its answer back through a pipe, and changes the
 * rights, mounts or limits of the calling process. Those changes apply to the whole process, so
 * functions such as KeepToPermissions belong inside the body given to RunInChild, where they end
 * with the child. The remaining helpers prepare a read-only sandbox and pick a free display name.
 */
#include "support/ChildRun.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

ChildOutcome RunInChild(const std::function<std::string()>& body)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {0, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // A child killed on purpose leaves no core behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::string said;
        try {
            said = body();
        } catch (const std::exception& error) {
            said = std::string("thrown: ") + error.what();
        } catch (...) {
            said = "thrown";
        }
        // write may take only part of the text, so the loop goes on from where it stopped.
        for (size_t at = 0; at < said.size();) {
            const ssize_t written = ::write(pipeEnds[1], said.data() + at, said.size() - at);
            if (written <= 0)
                break;
            at += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    // The pipe is emptied before the wait, since a child with more to say than the pipe holds
    // would block and never exit. read gives 0 at the end because the parent has closed its own
    // write end.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            outcome.said.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

bool KeepToPermissions()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Each data element holds 32 capabilities; numbers 1 and 2 both fall in data[0], as bits 1 and
    // 2.
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[right / 32].effective &= ~(1u << (right % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool KeepToPermissionsInProgram()
{
    if (::geteuid() != 0)
        return true;
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        if (::prctl(PR_CAPBSET_DROP, right, 0, 0, 0) != 0)
            return false;
    return true;
}

std::filesystem::path SandboxWithoutRuntimeFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const char* kept : {"temp", "config", "data", "machine", "documents", "cache", "state", "user"})
        std::filesystem::create_directories(folder / kept);
    // Write permission goes last, as the subfolders could not be made after it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return folder;
}

std::string UnansweredDisplay()
{
    for (int number = 917;; ++number) {
        const std::string digits = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + digits) && !std::filesystem::exists("/tmp/.X" + digits + "-lock"))
            return ":" + digits;
    }
}

bool MountSmallFileSystem(const std::filesystem::path& folder, unsigned long size, unsigned long inodes)
{
    // The ids are read before unshare, because in a new user namespace they have no mapping yet.
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (user == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // An unprivileged process may write gid_map only after setgroups is denied. Each temporary
        // stream closes at the end of its statement, which keeps this order.
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << user << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << group << " 1";
    }
    // Private propagation keeps the new mount from reaching the parent namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string options = "size=" + std::to_string(size) + ",nr_inodes=" + std::to_string(inodes);
    return ::mount("orvane-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes, bool killed)
{
    std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered; the hard one stays, so the destructor can raise it again.
    limit.rlim_cur = bytes;
    set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved);
}

}  // namespace TestSupport
