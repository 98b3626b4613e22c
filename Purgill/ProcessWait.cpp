#include "ProcessWait.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Called directly: the C library's header for it cannot be used from C++ on every
// system we build on.
int OpenProcessDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool ProcessExists(pid_t pid)
{
    // EPERM: the process exists but belongs to someone else.
    return kill(pid, 0) == 0 || errno == EPERM;
}

// For kernels (or sandboxes) without pidfd: look again every tenth of a second.
void PollUntilGone(pid_t pid)
{
    const timespec interval{0, 100'000'000};
    while (ProcessExists(pid))
        nanosleep(&interval, nullptr);
}

}  // namespace

void WaitForProcessEnd(long processId)
{
    // Ids beyond a pid_t cannot name a process; zero and negative ids would name
    // process groups for kill().
    if (processId <= 0 || processId > INT_MAX)
        return;
    const pid_t pid = static_cast<pid_t>(processId);

    const int pidfd = OpenProcessDescriptor(pid);
    if (pidfd < 0) {
        if (errno != ESRCH)
            PollUntilGone(pid);
        return;
    }
    pollfd watch{pidfd, POLLIN, 0};
    int ready;
    do
        ready = poll(&watch, 1, -1);
    while (ready < 0 && errno == EINTR);
    close(pidfd);
    if (ready < 0)
        PollUntilGone(pid);
}
