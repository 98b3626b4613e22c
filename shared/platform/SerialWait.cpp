/*
 * Waits on a port and an optional wake descriptor with poll, looping until one is ready, the
 * deadline passes or poll fails. Under a PeerClock poll is mostly a brief look, and the loop
 * itself moves the clock on between looks.
 */
#include "platform/SerialWait.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>

namespace Platform {

PeerClock* CurrentPeerClock()
{
    return dynamic_cast<PeerClock*>(&CurrentClock());
}

namespace {

// Milliseconds for poll: rounded up so that a real wait never ends early.
int PollTimeout(std::int64_t deadline, std::int64_t now)
{
    if (deadline < 0)
        return -1;
    if (now >= deadline)
        return 0;
    // With 1 µs left this gives 1 ms; rounding down would give 0 and spin. A wait capped at
    // INT_MAX goes round the loop again.
    return static_cast<int>(std::min<std::int64_t>((deadline - now + 999) / 1000, INT_MAX));
}

}  // namespace

WaitResult WaitForInput(int fd, int wakeFd, std::int64_t deadline, std::size_t wanted)
{
    for (;;) {
        Clock& clock = CurrentClock();
        PeerClock* peer = dynamic_cast<PeerClock*>(&clock);
        std::int64_t next = peer ? peer->Settle(std::max<std::size_t>(wanted, 1)) : PeerClock::never;
        std::int64_t now = clock.NowMicroseconds();
        int timeout = PollTimeout(deadline, now);
        // A simulation with nothing scheduled and no limit waits for the test in
        // short real steps; otherwise it only looks.
        if (peer)
            timeout = (deadline < 0 && next == PeerClock::never) ? 10 : 0;

        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Failed;
        }
        // Tested before the port, so a wake wins when both are ready.
        if (wakeFd >= 0 && fds[1].revents)
            return WaitResult::Woken;
        // poll itself succeeds on a closed descriptor, so errno is set by hand.
        if (fds[0].revents & POLLNVAL) {
            errno = EBADF;
            return WaitResult::Failed;
        }
        if (fds[0].revents)
            return WaitResult::Ready;

        now = clock.NowMicroseconds();
        if (deadline >= 0 && now >= deadline)
            return WaitResult::TimedOut;
        if (peer) {
            // With an event at 300 and the deadline at 500, the clock moves to 300 and the loop
            // looks again.
            std::int64_t target = std::min(deadline < 0 ? PeerClock::never : deadline, next);
            if (target != PeerClock::never && target > now)
                peer->Advance(target - now);
        }
    }
}

}  // namespace Platform
