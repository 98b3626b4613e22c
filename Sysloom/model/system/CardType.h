#pragma once

// A card model: a plug-in module that modular products hold. Built once by
// BuildCatalogues with the connectors every card of the model gets.

#include "foundation/String.h"
#include "model/products/DropObject.h"
#include "model/system/Connections.h"

#include <cstdint>

class CConnectionType;

class CCardType : public CDropObject {
public:
    CCardType(const CConnectionType* connectors, int count, int cardId, const char* code, int maxPerProduct,
              int slotWidth, int sortKey, int secondSlotCount, std::uint32_t flags, const char* description);
    CCardType(const CCardType&) = delete;
    CCardType& operator=(const CCardType&) = delete;
    ~CCardType() override;

    // The code; "<NULL>" for no type.
    static Util::String GetCode(const CCardType* type);
    const Util::String& GetCode() const { return code; }
    Util::String GetDescription() const { return description; }
    const CConnections& GetConnectors() const { return connectors; }
    int GetCardId() const { return cardId; }
    int GetMaxPerProduct() const { return maxPerProduct; }
    int GetSlotWidth() const { return slotWidth; }
    int GetSortKey() const { return sortKey; }
    int GetSecondSlotCount() const { return secondSlotCount; }
    std::uint32_t GetFlags() const { return flags; }
    bool HasFlag(std::uint32_t mask) const { return (flags & mask) != 0; }
    // The slot a product with numbered slots always puts the card's top slot in; 0 for none.
    int GetFixedSlot() const { return static_cast<int>(flags & 0x1F); }

    // The first type of a null-terminated list whose code equals code exactly.
    static const CCardType* FindInList(const CCardType* const* list, const char* code);

private:
    CConnections connectors;
    int cardId;
    Util::String code;
    int maxPerProduct;
    int slotWidth;
    int sortKey;
    int secondSlotCount;
    std::uint32_t flags;
    Util::String description;
};
