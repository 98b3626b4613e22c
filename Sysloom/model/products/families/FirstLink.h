#pragma once

// The product at the far end of a connector's first link, which the model
// rules that follow a connector's link look at.

#include "model/system/Connection.h"

inline const CProduct* FirstLinkedProduct(const CConnection* connector)
{
    const CConnection* peer = connector ? connector->GetFirstPeer() : nullptr;
    return peer ? peer->GetProduct() : nullptr;
}
