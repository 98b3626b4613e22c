#pragma once

// The one wait of the serial links: for input on a port, a wake descriptor
// (a cancel) or a deadline on the current clock. Under a PeerClock (a test's
// simulated product) a wait first lets the peer settle and then moves the clock
// straight to the deadline or the peer's next event, so long time-outs cost no
// real time and nothing depends on guessed grace periods.

#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Platform {

// A manual clock that knows the simulated peer at the far end of a port.
class PeerClock : public ManualClock {
public:
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

    using ManualClock::ManualClock;
    // The link wrote or read that many bytes on its port.
    virtual void NoteWritten(std::size_t count) = 0;
    virtual void NoteRead(std::size_t count) = 0;
    // Discards what is on its way both ways on the link's port fd (tcflush),
    // so that the peer no longer waits for bytes that will never arrive.
    virtual void Flush(int fd) = 0;
    // Blocks until the peer has taken in every byte written to it and sent every
    // byte due by now, and what it sent is readable at the link's end. Answers
    // the clock time by which its scheduled events will have sent `wanted`
    // bytes more, or that of an earlier event that sends nothing (a cut line),
    // or of its last event when fewer are scheduled (never: none).
    virtual std::int64_t Settle(std::size_t wanted) = 0;
    std::int64_t Settle() { return Settle(1); }
};

// The installed clock when it is a PeerClock, else null.
PeerClock* CurrentPeerClock();

enum class WaitResult { Ready, Woken, TimedOut, Failed };

// Waits until fd is readable or has hung up (Ready), wakeFd (-1: none) is
// readable (Woken), or the current clock reaches deadline in microseconds
// (TimedOut; -1: no limit). Failed leaves errno set. `wanted` is how many
// bytes the caller needs before it acts on any of them: a real port is ready
// with the first; under a simulated peer the clock moves on at once to when
// that many have come (or the deadline), as the caller does nothing between.
WaitResult WaitForInput(int fd, int wakeFd, std::int64_t deadline, std::size_t wanted = 1);

}  // namespace Platform
