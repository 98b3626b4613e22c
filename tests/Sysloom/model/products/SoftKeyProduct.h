#pragma once

// A product as the model classes with soft keys and DSP presets will be:
// CProduct with the soft-key view and the presets beside it, answering the
// product's soft-key and preset hooks from them. SoftKeyMakers registers it
// as the maker of those classes while a test lives.

#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"
#include "model/products/SoftButtons.h"
#include "model/products/families/SoftKeyModel.h"

#include <initializer_list>
#include <vector>

class SoftKeyProduct : public CSoftKeyModel<CProduct>, public CPresetProduct {
public:
    explicit SoftKeyProduct(const CProductType* type)
        : CSoftKeyModel(type, ImageSizeOf(ClassifyProductType(type))), CPresetProduct(this)
    {
    }
    void ApplyPresetDefaults(bool fresh) override { ApplyUserPresetDefaults(fresh); }
};

// Registers SoftKeyProduct for the classes while it lives.
class SoftKeyMakers {
public:
    explicit SoftKeyMakers(std::initializer_list<ProductClass> classes = {ProductClass::Tavin, ProductClass::Hovan,
                                                                          ProductClass::Lurvo, ProductClass::Falvo,
                                                                          ProductClass::Grelt})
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
    SoftKeyMakers(const SoftKeyMakers&) = delete;
    SoftKeyMakers& operator=(const SoftKeyMakers&) = delete;

private:
    std::vector<ProductClass> registered;
};

inline CSoftButtons* SoftKeysOf(CProduct* product)
{
    return dynamic_cast<CSoftButtons*>(product);
}
