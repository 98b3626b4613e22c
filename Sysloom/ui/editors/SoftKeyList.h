#pragma once

// The printable list of a product's soft keys: one row per key row, one
// column per cell, each cell the key's caption. Rows without keys are not
// printed; the halves of a pair lean towards each other.

#include "uiframework/lists/ListCtrlBase.h"

class CSoftButtons;

class CSoftKeyList : public MFCUtil::CListCtrlBase {
    Q_OBJECT
public:
    explicit CSoftKeyList(CSoftButtons& keys, QWidget* parent = nullptr);

    void Refresh() override;
    Util::String GetCellText(int row, int column) override;
    int GetPrintCellFormat(int row, int column) override;
    bool IsRowPrinted(int row) override;

private:
    CSoftButtons& keys;
};
