#pragma once

// One connector of a product, card or catalogue row, built from its descriptor.
// Two connectors are linked by entering each in the other's peer list.

#include "model/products/DropObject.h"
#include "model/system/ConnectionType.h"
#include "model/system/Connections.h"

#include <cstdint>

class CProduct;

class CConnection : public CDropObject {
public:
    // Named by the kind code followed by the label; channels from the flags.
    explicit CConnection(const CConnectionType& type);
    // Copies every field, the owner and the peer list included.
    CConnection(const CConnection& other) = default;
    CConnection& operator=(const CConnection&) = delete;
    // A linked connector leaves the peer lists of its peers first.
    ~CConnection() override;

    CProduct* GetProduct() const { return product; }
    void SetProduct(CProduct* owner) { product = owner; }
    const CConnectionType& GetType() const { return type; }
    const CConnections& GetConnections() const { return peers; }
    int GetConnectorNumber() const { return type.GetConnectorNumber(); }
    std::uint32_t GetKind() const { return type.GetKind(); }

    const Util::String& GetName() const { return name; }
    void SetName(const Util::String& text) { name = text; }

    bool IsInput() const { return HasFlags(ConnectorFlag::Input); }
    bool IsOutput() const { return HasFlags(ConnectorFlag::Output); }
    bool IsComms() const { return GetKind() == ConnectionKind::Comms; }
    bool HasFlags(std::uint64_t mask) const { return (type.GetFlags() & mask) != 0; }
    bool IsConnected() const { return !peers.empty(); }

    // The loudspeaker channels the connector carries as set: bit n for the
    // full-range loudspeaker at position n, bit 32 + n for its subwoofer.
    std::uint64_t GetStoredChannelMask() const { return channelMask; }
    void SetChannelMask(std::uint64_t mask) { channelMask = mask; }

private:
    std::uint64_t channelMask;
    bool multichannelLink = false;
    bool highlight = false;
    Util::String name;
    CProduct* product = nullptr;
    CConnections peers;
    CConnectionType type;
};
