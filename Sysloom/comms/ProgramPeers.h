#pragma once

// The maker's other running programs, asked about a port before the link opens
// it. The application answers over its single-instance socket; tests fake it.

#include "foundation/String.h"

#include <optional>
#include <vector>

class IProgramPeers {
public:
    virtual ~IProgramPeers() = default;

    struct Peer {
        Util::String displayName;  // the program's display name, for messages
        int id = 0;
    };
    // Every running program of the maker other than this one.
    virtual std::vector<Peer> RunningPeers() = 0;
    // The numeric form of the port the peer holds (0: none); nothing when it
    // does not answer within its time-out.
    virtual std::optional<int> HeldPort(const Peer& peer) = 0;
    // Whether the peer's link is busy; nothing when it does not answer.
    virtual std::optional<bool> IsBusy(const Peer& peer) = 0;
    // Asks an idle peer to let go of its port.
    virtual void Release(const Peer& peer) = 0;
};
