#pragma once

// An ordered list of connectors. The list of a product, card or catalogue row
// owns its connectors (the owner deletes them); peer lists and query results
// only refer to connectors owned elsewhere.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <cstdint>

class CConnection;
class CConnectionType;
class CProduct;

class CConnections : public Util::Vector<CConnection*> {
public:
    CConnections() = default;
    CConnections(const CConnections&) = default;
    CConnections& operator=(const CConnections&) = default;
    ~CConnections() override = default;

    int GetCount() const { return static_cast<int>(size()); }

    // Appends an unlinked copy of every connector of other, in order; each copy
    // keeps the owner of its original until its new owner sets itself.
    void CopyFrom(const CConnections& other);
    // Deletes every member, last first, and empties the list (for owning lists).
    void DeleteAll();

    // Searches: a member of a kind in the mask with a flag of the low-word mask
    // (and the name, when given); one that takes another link; one matching
    // a pattern.
    CConnection* Find(std::uint32_t kindMask, std::uint32_t flagMask, const Util::String& name = {}) const;
    CConnection* FindFree(std::uint32_t kindMask, std::uint32_t flagMask) const;
    CConnection* FindMatching(const CConnectionType& pattern) const;
    int CountMatching(const CConnectionType& pattern) const;
    int CountOfKind(std::uint32_t kindMask) const;
    // Linked members of the kinds; -1 counts every kind.
    int CountConnected(std::int64_t kindMask) const;
    int CountShownInDiagram() const;
    bool AnyConnectedToProduct(const CProduct* owner) const;
    bool AnyCanConnect(const CConnection* connector) const;
    bool AnyCanConnectTo(const CConnections& other) const;
    bool HasAnalogueAudioOutput() const;
    bool HasVideoOutput() const;
    bool HasVideoInput() const;
    void DisconnectAll();

    // Names every member labelled "<AUTO>": the kind code, numbered per kind
    // and direction when there are two or more.
    void AssignAutoNames();
    // A name for a new connector of the kind and direction bits.
    Util::String MakeUniqueName(std::uint32_t kind, std::uint64_t directionBits) const;
    // The run of three grouped members that holds the connector; empty when none.
    CConnections GetMultichannelGroup(const CConnection* connector) const;
};
