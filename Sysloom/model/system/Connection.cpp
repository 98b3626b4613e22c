/*
 * Creates connectors from their descriptors, derives their channel masks from the flags, and
 * undoes their links when they are destroyed.
 */
#include "model/system/Connection.h"

#include "model/products/ProductWatch.h"
#include "model/system/SpeakerWiring.h"

namespace {

std::uint64_t ChannelsOf(const CConnectionType& type)
{
    const std::uint64_t channels = ConnectorFlag::SpeakerChannels;
    return type.GetFlags() & (channels | channels << ConnectorFlag::SubwooferShift);
}

}  // namespace

// The initialisers read the parameter and not the member of the same name, which is declared last
// and so isn't built yet.
CConnection::CConnection(const CConnectionType& type)
    : channelMask(ChannelsOf(type)), name(CConnectionType::KindCode(type.GetKind()) + type.GetLabel()), type(type)
{
}

void CConnection::Redefine(std::uint32_t kind, std::uint64_t flags)
{
    type = CConnectionType(kind, flags, type.GetLabel().c_str(), type.GetConnectorNumber(), type.GetGroupNumber(),
                           type.GetGroupLabel().c_str());
    // Replaces any mask set since, such as one from a jumper setting.
    channelMask = ChannelsOf(type);
}

CConnection::~CConnection()
{
    CWatch<CConnection>::TellGoing(*this);
    if (IsConnected())
        Disconnect();
    ForgetSpeakerLinksOf(this);
}

// Appends to the list; existing entries stay.
void CConnections::CopyFrom(const CConnections& other)
{
    reserve(size() + other.size());
    for (const CConnection* connection : other)
        push_back(new CConnection(*connection));
}

void CConnections::DeleteAll()
{
    while (!empty()) {
        delete back();
        pop_back();
    }
}
