#pragma once

// The Cindro switcher: the input of each system-remote key and the power-up
// input travel as one line of digits.

#include "model/products/Product.h"

class CCindro : public CProduct {
public:
    CCindro();

    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    bool IsSelectableSource() const override { return false; }
    bool OnInsert() override { return CProduct::OnInsert(); }

private:
    // The "Input" items of keys 0 to 11, then "Power-up input"; null where
    // the definition lacks one.
    std::vector<CItem*> SettingItems() const;
};
