#pragma once

// An ordered list of connectors. The list of a product, card or catalogue row
// owns its connectors (the owner deletes them); peer lists and query results
// only refer to connectors owned elsewhere.

#include "foundation/Vector.h"

class CConnection;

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
};
