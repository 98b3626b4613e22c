#pragma once

// A product with soft keys as the model classes will be: CProduct with the
// soft-key view beside it, registered as the maker of the soft-key product
// classes while a test lives.

#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/SoftButtons.h"

#include <initializer_list>

class SoftKeyProduct : public CProduct, public CSoftButtons {
public:
    explicit SoftKeyProduct(const CProductType* type)
        : CProduct(type, ImageSizeOf(ClassifyProductType(type))), CSoftButtons(this)
    {
    }
    bool HasSoftKeys() const override { return true; }
    Util::String GetSoftKeyLabel(int key) const override { return GetLabel(key); }
};

// Registers SoftKeyProduct for the classes while it lives.
class SoftKeyMakers {
public:
    explicit SoftKeyMakers(std::initializer_list<ProductClass> classes = {ProductClass::Hovan, ProductClass::Lurvo,
                                                                          ProductClass::Falvo, ProductClass::Grelt})
        : registered(classes)
    {
        for (ProductClass productClass : registered)
            SetProductMaker(productClass, [](const CProductType* type) { return new SoftKeyProduct(type); });
    }
    ~SoftKeyMakers()
    {
        for (ProductClass productClass : registered)
            SetProductMaker(productClass, {});
    }

private:
    std::vector<ProductClass> registered;
};

inline CSoftButtons* SoftKeysOf(CProduct* product)
{
    return dynamic_cast<CSoftButtons*>(product);
}
