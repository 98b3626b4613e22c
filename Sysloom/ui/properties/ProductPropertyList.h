#pragma once

// The property list of one product's items. Besides storing a value it keeps
// the system's IR controller single: making one product the "Controller"
// makes every other product stop being one, and giving that role up warns
// when no product is left to take it. A controller's "Analogue output" decides
// which of its setup or tone menus apply.

#include "ui/properties/PropertyList.h"

class CProduct;

class CProductPropertyList : public CPropertyList {
    Q_OBJECT

public:
    // The values of the "Controller" items that the rules rely on.
    enum : int { CONTROLLER = 1, AUTOMATIC = 2, NOT_CONTROLLER = 3 };

    explicit CProductPropertyList(CProduct* product, QWidget* parent = nullptr);

    CProduct* GetProduct() const { return product; }
    // Applies the rules of the changed value; the change always goes on.
    bool ValidateCellText(int row, int column, const Util::String& text) override;

private:
    CProduct* product;
};
