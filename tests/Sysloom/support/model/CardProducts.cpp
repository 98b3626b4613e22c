/*
 * Picks a card list by product class and builds products that hold cards, with or without numbered
 * slots. CardMakers puts constructors for these products into the factory and empties the entries
 * again when it goes. The slotted product decides placement from the card flags, which a test can
 * override for each type, and counts its placements.
 */
#include "model/CardProducts.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/system/Card.h"

const CCardType* const* CardListOf(const CProductType* type)
{
    switch (ClassifyProductType(type)) {
    case ProductClass::Tavin:
        if (type == ProductRoles::TavinV6())
            return TavinV6CardTypes();
        if (type == ProductRoles::TavinV8())
            return TavinV8CardTypes();
        return TavinCardTypes();
    case ProductClass::Hovan:
        return HovanCardTypes();
    case ProductClass::Kalvo4:
    case ProductClass::Kalvo3:
        return KalvoCardTypes();
    case ProductClass::Mirta:
        return MirtaCardTypes();
    case ProductClass::Vexa:
        return VexaCardTypes();
    case ProductClass::Sorvek:
        return SorvekCardTypes();
    default:
        return nullptr;
    }
}

CardProduct::CardProduct(const CProductType* type)
    : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CCardContainer(this)
{
}

SlottedCardProduct::SlottedCardProduct(const CProductType* type)
    : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CCardInsertable(this)
{
}

std::uint32_t SlottedCardProduct::GetCardFlags(const CCardType* type) const
{
    // An override replaces the type's flags entirely; nothing is merged with the base value.
    const auto found = flagOverrides.find(type);
    return found != flagOverrides.end() ? found->second : CCardInsertable::GetCardFlags(type);
}

bool SlottedCardProduct::AllocateSlots(SlotMap& map)
{
    // Counted before the possible throw, so failed placements are included.
    ++allocations;
    if (failAllocation)
        throw Util::Exception("The placement failed.");
    Set rest = GetCardsByFlags(-1, 0);
    // The index moves on only past cards that stay; erasing brings the next card to the same
    // index.
    for (std::size_t i = 0; i < rest.size();) {
        // The low five bits name the fixed slot and 0 means none: flags 0x23 give slot 3.
        const int fixed = static_cast<int>(GetCardFlags(rest[i]->GetType()) & 0x1F);
        if (fixed == 0) {
            ++i;
            continue;
        }
        // The map keeps the cards already placed when this fails.
        if (!FitsAt(map, fixed, rest[i]))
            return false;
        map[static_cast<std::size_t>(fixed)] = rest[i];
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Runs after the fixed cards are down, so that a free card cannot take their slots.
    PlaceCardsUp(map, rest, 0, kSlotCount);
    return rest.empty();
}

CardMakers::CardMakers(std::initializer_list<ProductClass> classes, bool slotted) : registered(classes)
{
    for (ProductClass productClass : registered) {
        if (slotted)
            SetProductMaker(productClass, [](const CProductType* type) { return new SlottedCardProduct(type); });
        else
            SetProductMaker(productClass, [](const CProductType* type) { return new CardProduct(type); });
    }
}

CardMakers::~CardMakers()
{
    // Clears the makers and does not bring back any that were set earlier.
    for (ProductClass productClass : registered)
        SetProductMaker(productClass, {});
}
