#pragma once

// The maker's other running programs as the link asks them about a port:
// each is found and asked through its single-instance socket (the user's own
// programs only), with a fixed set of questions.

#include "comms/ProgramPeers.h"

class CInstancePeers final : public IProgramPeers {
public:
    // ownRow: the program table row of this program, never asked.
    explicit CInstancePeers(int ownRow) : ownRow(ownRow) {}

    std::vector<Peer> RunningPeers() override;
    std::optional<int> HeldPort(const Peer& peer) override;
    std::optional<bool> IsBusy(const Peer& peer) override;
    void Release(const Peer& peer) override;

private:
    int ownRow;
};
