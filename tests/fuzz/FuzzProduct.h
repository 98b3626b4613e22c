#pragma once

// The product that owns the items of the item fuzz targets.

#include "model/items/ItemProduct.h"

namespace FuzzInput {

class Product : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }
    CItem* root = nullptr;
};

}  // namespace FuzzInput
