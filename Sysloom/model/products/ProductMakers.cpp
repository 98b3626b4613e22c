// The factory's constructors of the model classes.

#include "model/products/Kalvo.h"
#include "model/products/ProductClass.h"

CProduct* MakeBuiltInProduct(ProductClass productClass, const CProductType* type)
{
    switch (productClass) {
    case ProductClass::Kalvo3:
        return new CKalvo_3(type);
    case ProductClass::Kalvo4:
        return new CKalvo_4(type);
    default:
        return nullptr;
    }
}
