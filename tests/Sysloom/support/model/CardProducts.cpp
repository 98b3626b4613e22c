#include "model/CardProducts.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"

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

CardMakers::CardMakers(std::initializer_list<ProductClass> classes) : registered(classes)
{
    for (ProductClass productClass : registered)
        SetProductMaker(productClass, [](const CProductType* type) { return new CardProduct(type); });
}

CardMakers::~CardMakers()
{
    for (ProductClass productClass : registered)
        SetProductMaker(productClass, {});
}
