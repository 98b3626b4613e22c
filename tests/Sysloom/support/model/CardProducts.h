#pragma once

// Products that hold cards, as the model classes with cards will be: a plain
// product with the card container beside it and the catalogue's card list of
// its class. CardMakers registers them as the makers of those classes while a
// test lives.

#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/system/CardContainer.h"
#include "model/system/CardInsertable.h"

#include <map>

#include <initializer_list>
#include <vector>

// The catalogue's card list of the product's class (the Tavin's by firmware).
const CCardType* const* CardListOf(const CProductType* type);

class CardProduct : public CProduct, public CCardContainer {
public:
    explicit CardProduct(const CProductType* type);
    void AddStandardCards() override {}
    const CCardType* const* GetAllowedCardTypes() const override { return CardListOf(GetProductType()); }
};

// A product with numbered slots. Its placement puts the cards with a fixed
// slot there, then the others from the lowest slot up. A test may give card
// types other flags in this product.
class SlottedCardProduct : public CProduct, public CCardInsertable {
public:
    explicit SlottedCardProduct(const CProductType* type);
    void AddStandardCards() override {}
    const CCardType* const* GetAllowedCardTypes() const override { return CardListOf(GetProductType()); }
    std::uint32_t GetCardFlags(const CCardType* type) const override;
    bool AllocateSlots(SlotMap& map) override;

    std::map<const CCardType*, std::uint32_t> flagOverrides;
    int allocations = 0;
    bool failAllocation = false;  // throws instead of placing
};

// Registers the card products for the classes while it lives (slotted: the
// products with numbered slots).
class CardMakers {
public:
    explicit CardMakers(std::initializer_list<ProductClass> classes = {ProductClass::Tavin, ProductClass::Hovan,
                                                                       ProductClass::Kalvo4, ProductClass::Kalvo3,
                                                                       ProductClass::Mirta, ProductClass::Vexa,
                                                                       ProductClass::Sorvek},
                        bool slotted = false);
    ~CardMakers();
    CardMakers(const CardMakers&) = delete;
    CardMakers& operator=(const CardMakers&) = delete;

private:
    std::vector<ProductClass> registered;
};

inline CCardContainer* CardsOf(CProduct* product)
{
    return product ? product->GetCardContainer() : nullptr;
}

inline SlottedCardProduct* SlotsOf(CProduct* product)
{
    return dynamic_cast<SlottedCardProduct*>(product);
}
