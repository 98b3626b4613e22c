#pragma once

// The connector lookups the loudspeaker wiring repeats: a product's first
// input or output of a kind, a connector's first linked peer, and the links
// it makes and breaks.

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

// The product's first input (output) of the kind; null for no product or none.
inline CConnection* SpeakerInput(const CProduct* product, std::uint32_t kind)
{
    return product ? product->GetConnections().Find(kind, ConnectorFlag::Input) : nullptr;
}
inline CConnection* SpeakerOutput(const CProduct* product, std::uint32_t kind)
{
    return product ? product->GetConnections().Find(kind, ConnectorFlag::Output) : nullptr;
}

inline bool IsLinkedConnector(const CConnection* connector)
{
    return connector && connector->IsConnected();
}

// The first linked peer; null for no connector or none.
inline CConnection* FirstPeerOf(const CConnection* connector)
{
    return connector ? connector->GetFirstPeer() : nullptr;
}

// Whether the connector's first peer is of the kind.
inline bool IsLinkedToKind(const CConnection* connector, std::uint32_t kind)
{
    const CConnection* peer = FirstPeerOf(connector);
    return peer && peer->GetKind() == kind;
}

// Breaks every link of both and links them.
inline void RelinkPair(CConnection* a, CConnection* b)
{
    a->Disconnect();
    b->Disconnect();
    a->Connect(b, false);
}

// The system's controller: the first product of the list; null when none.
inline CProduct* SystemController()
{
    return GetFirstProduct();
}

// A controller setting such as "Audio\\Analogue Out": under the top-level
// folders ("Setup", "System", "Orvane") where the models keep their settings,
// else from the root of the controller's items; null when neither holds it.
CItem* ControllerSetting(const CProduct& controller, const char* path);

// The slave patch cards the product holds.
int CountSlavePatchCards(const CProduct& product);

