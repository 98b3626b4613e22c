#pragma once

// What the connection rules need of the card that carries a connector: its
// type, its name and its place among the owner's cards. Card containers
// answer it through CProduct::FindCardOfConnection.

#include "foundation/String.h"

class CCardType;

struct ConnectorCard {
    const void* card = nullptr;  // the card itself, for comparing two connectors' cards
    const CCardType* type = nullptr;
    Util::String name;
    int instance = -1;
};
