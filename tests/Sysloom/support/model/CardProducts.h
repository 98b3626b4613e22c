#pragma once

// Products that hold cards, as the model classes with cards will be: a plain
// product with the card container beside it and the catalogue's card list of
// its class. CardMakers registers them as the makers of those classes while a
// test lives.

#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/system/CardContainer.h"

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

// Registers the card products for the classes while it lives.
class CardMakers {
public:
    explicit CardMakers(std::initializer_list<ProductClass> classes = {ProductClass::Tavin, ProductClass::Hovan,
                                                                       ProductClass::Kalvo4, ProductClass::Kalvo3,
                                                                       ProductClass::Mirta, ProductClass::Vexa,
                                                                       ProductClass::Sorvek});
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
