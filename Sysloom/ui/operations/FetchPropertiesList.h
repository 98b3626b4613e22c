#pragma once

// The identity read from a product, one property per row ("Property",
// "Value") in the identity's key order. A product whose identity has no
// properties gets a hidden list.

#include "foundation/String.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <utility>
#include <vector>

class CProduct;

class CFetchPropertiesList : public MFCUtil::CListCtrlBase {
    Q_OBJECT
public:
    enum : int { IDI_PROPERTY = 401 };

    explicit CFetchPropertiesList(CProduct* product, QWidget* parent = nullptr);

    void Refresh() override;
    Util::String GetCellText(int row, int column) override;
    int GetItemIconId(int row) override;

private:
    CProduct* product;
    std::vector<std::pair<Util::String, Util::String>> properties;
};
