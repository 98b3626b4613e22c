#pragma once

// Helpers of the controller-model tests: item elements for small definition
// files, the codes of a product's cards and a free input of a kind.

#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A "Yes/No" item at the bit, "No" at first.
inline std::string YesNoItem(const std::string& name, int byte, int bit = 0)
{
    return "<item name=\"" + name + "\" type=\"Yes/No\"><address byte=\"" + std::to_string(byte) + "\" bit=\"" +
           std::to_string(bit) + "\" length=\"1\"/>No</item>";
}

inline std::string ByteItem(const std::string& name, int byte, int value = 0)
{
    return "<item name=\"" + name + "\" type=\"Byte\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + std::to_string(value) + "</item>";
}

// The codes of the fitted cards in container order.
inline std::vector<std::string> CardCodes(const CCardContainer& cards)
{
    std::vector<std::string> codes;
    for (const CCardContainer::CardInfo& info : cards.GetCards())
        codes.push_back(info.card->GetType()->GetCode());
    return codes;
}

// The product's first unlinked input of the kind.
inline CConnection* FreeInput(CProduct* product, std::uint32_t kind)
{
    for (CConnection* connector : product->GetConnections())
        if (connector->IsInput() && connector->GetKind() == kind && !connector->IsConnected())
            return connector;
    ADD_FAILURE() << "no free input";
    return nullptr;
}
