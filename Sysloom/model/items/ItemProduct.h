#pragma once

class CItem;

// What a settings item asks of the product that owns it. The product model
// implements it; an item made by name has no product.
class IItemProduct {
public:
    virtual ~IItemProduct() = default;

    // The product's root item: null until the definition loader creates the
    // product's first item, which then becomes it.
    virtual CItem* GetRootItem() const = 0;
    virtual void SetRootItem(CItem* item) = 0;
};
