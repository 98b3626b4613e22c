/*
 * Builds a card model with its own connector objects, made from an array of descriptors and freed
 * with the model, and finds a model by its code in a null-terminated list.
 */
#include "model/system/CardType.h"

#include "model/system/Connection.h"

CCardType::CCardType(const CConnectionType* connectors, int count, int cardId, const char* code, int maxPerProduct,
                     int slotWidth, int sortKey, int secondSlotCount, std::uint32_t flags, const char* description)
    : cardId(cardId),
      code(code ? code : ""),
      maxPerProduct(maxPerProduct),
      slotWidth(slotWidth),
      sortKey(sortKey),
      secondSlotCount(secondSlotCount),
      flags(flags),
      description(description ? description : "")
{
    // The array must hold at least count descriptors. The list keeps plain pointers to the new
    // connectors, which is why the destructor has to delete them.
    for (int i = 0; i < count; ++i)
        this->connectors.push_back(new CConnection(connectors[i]));
}

CCardType::~CCardType()
{
    connectors.DeleteAll();
}

Util::String CCardType::GetCode(const CCardType* type)
{
    return type ? type->code : "<NULL>";
}

const CCardType* CCardType::FindInList(const CCardType* const* list, const char* code)
{
    if (!list || !code)
        return nullptr;
    for (; *list; ++list)
        if ((*list)->code == code)
            return *list;
    return nullptr;
}
