#pragma once

// One connector of a product, card or catalogue row, built from its descriptor.
// Two connectors are linked by entering each in the other's peer list.

#include "model/products/DropObject.h"
#include "model/system/ConnectionType.h"
#include "model/system/Connections.h"

#include <cstdint>

class CProduct;
class CSpeakerType;

class CConnection : public CDropObject {
public:
    // Named by the kind code followed by the label; channels from the flags.
    explicit CConnection(const CConnectionType& type);
    // Copies every field, the owner and the peer list included.
    CConnection(const CConnection& other) = default;
    CConnection& operator=(const CConnection&) = delete;
    // A linked connector is disconnected first.
    ~CConnection() override;

    CProduct* GetProduct() const { return product; }
    void SetProduct(CProduct* owner) { product = owner; }
    const CConnectionType& GetType() const { return type; }
    const CConnections& GetConnections() const { return peers; }
    // How many links any connector has made or taken away: what a window
    // works out from the links is worked out again only once it changes.
    static std::uint64_t GetLinkChanges();
    int GetConnectorNumber() const { return type.GetConnectorNumber(); }
    std::uint32_t GetKind() const { return type.GetKind(); }

    const Util::String& GetName() const { return name; }
    void SetName(const Util::String& text) { name = text; }
    // The user's edit of an unlinked connector: another kind and flag word.
    // Its label, numbers and name stay; its channels follow the new flags.
    void Redefine(std::uint32_t kind, std::uint64_t flags);

    bool IsInput() const { return HasFlags(ConnectorFlag::Input); }
    bool IsOutput() const { return HasFlags(ConnectorFlag::Output); }
    bool IsComms() const { return GetKind() == ConnectionKind::Comms; }
    bool HasFlags(std::uint64_t mask) const { return (type.GetFlags() & mask) != 0; }
    bool IsConnected() const { return !peers.empty(); }
    bool IsAudioKind() const { return (GetKind() & ConnectionKind::AnalogueAudioMask) != 0; }
    bool IsDigitalAudioKind() const { return (GetKind() & ConnectionKind::DigitalAudioMask) != 0; }
    bool HasAudioKind() const { return (GetKind() & ConnectionKind::AudioMask) != 0; }
    // Linked as part of a multichannel connection.
    bool IsActive() const;
    bool IsMultichannelLink() const { return multichannelLink; }

    // --- names ---
    Util::String GetDirectionText() const;
    // The owner's description and card before the name, as the options ask.
    Util::String GetFullName(bool withProduct = false, bool shortForm = false, bool withoutName = false) const;
    // A name for the connector among its owner's connectors.
    Util::String MakeUniqueName() const;
    // The cable a link stands for.
    Util::String GetLeadType() const;
    void Dump() const;

    // --- links ---
    bool IsConnectedTo(const CConnection* other) const;
    bool IsConnectedToProduct(const CProduct* owner) const;
    CProduct* GetPeerProduct() const;
    Util::String GetPeerNames() const;
    bool Matches(const CConnectionType& pattern) const;
    // Links the two (as a group: their multichannel groups member by member);
    // a pair the link rules refuse stays unlinked.
    void Connect(CConnection* other, bool asGroup);
    // Why a link to the other connector is refused: "Cannot connect <product>
    // <connector> to <product> <connector>", and each side already connected.
    Util::String RefusalText(const CConnection* other) const;
    void Disconnect();

    // --- groups and companions ---
    CConnections GetMultichannelGroup() const;
    bool IsInMultichannelGroup() const { return !GetMultichannelGroup().empty(); }
    CConnection* GetFeedingInput() const;
    CConnection* GetFedOutput() const;
    CConnection* FindLinkedAudioInput() const;
    CConnection* FindCompanion() const;

    // --- channels and the diagram ---
    std::uint64_t GetChannelMask() const;
    // Whether the diagram treats the link as part of a loudspeaker route;
    // without countLinks as if the connector were unlinked.
    bool IsAudioPath(bool countLinks = true) const;
    bool IsUserConnectable() const;
    bool IsShownInDiagram() const;

    // --- link rules ---
    bool IsSpeakerFeed() const;
    int GetMaxLinks() const;
    int CountSpeakerLoads() const;
    bool IsCompatibleWith(const CConnection* other, bool ignoreOwnLinks = false, bool ignoreOtherLinks = false) const;
    bool CanConnect(const CProduct* owner, bool ignoreOwnLinks = false, bool ignoreOtherLinks = false) const;
    bool CanConnectMultichannel(const CConnection* other, bool ignoreOwnLinks = false,
                                bool ignoreOtherLinks = false) const;
    bool CanConnectMultichannelToProduct(const CProduct* owner, bool ignoreOwnLinks = false,
                                         bool ignoreOtherLinks = false) const;
    bool GetMultichannelGroups(const CConnection* other, CConnections& own, CConnections& others) const;

    // The loudspeaker channels the connector carries as set: bit n for the
    // full-range loudspeaker at position n, bit 32 + n for its subwoofer.
    std::uint64_t GetStoredChannelMask() const { return channelMask; }
    void SetChannelMask(std::uint64_t mask) { channelMask = mask; }

    // Whether the connector feeds a loudspeaker of the type at the position:
    // its channel bit is set, and a Dravik's digitally fed output carries no
    // front-centre subwoofer except on "P2".
    bool CarriesChannel(const CSpeakerType* speakerType, int position) const;

    // --- links the user makes ---
    // Links the two as the user asked (groupMode -1 asks, 0 single, 1 as
    // groups; completeGroups links two full groups as groups), then lets the
    // settings of the products involved follow. 1 when done, 2 when cancelled.
    // A question it asks may open a window whose runs take the two away: a
    // caller that holds them (or anything of their products) across the call
    // asks its own watches (ProductWatch.h) before it reads them after.
    int ConnectInteractive(CConnection* other, int groupMode, bool completeGroups);
    // On the output of a new link: each system source's input follows the
    // signal paths through this connector's product.
    void ChooseSourceInput();
    void SetMultichannelLink(bool on) { multichannelLink = on; }
    CConnection* GetFirstPeer() const { return peers.empty() ? nullptr : peers.front(); }

private:
    // The link rules with each side's links counted or not.
    bool IsCompatible(const CConnection* other, bool countOwnLinks, bool countOtherLinks) const;
    void AddPeer(CConnection* other);
    void RedrawLinks();

    std::uint64_t channelMask;
    bool multichannelLink = false;
    Util::String name;
    CProduct* product = nullptr;
    CConnections peers;
    CConnectionType type;
};

// Whether two lists link member by member: equal, non-empty and each pair
// compatible.
bool ConnectionListsMatch(const CConnections& a, const CConnections& b, bool ignoreLinksOfA, bool ignoreLinksOfB);
