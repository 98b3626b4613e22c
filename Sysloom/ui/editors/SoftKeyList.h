#pragma once

// The printable list of a product's soft keys: one row per key row, one
// column per cell, each cell the key's caption. Rows without keys are not
// printed; the halves of a pair side by side print as one caption.

#include "uiframework/lists/ListCtrlBase.h"

class CButtonInfo;
class CSoftButtons;

class CSoftKeyList : public MFCUtil::CListCtrlBase {
    Q_OBJECT
public:
    explicit CSoftKeyList(CSoftButtons& keys, QWidget* parent = nullptr);

    void Refresh() override;
    Util::String GetCellText(int row, int column) override;
    int GetPrintCellFormat(int row, int column) override;
    bool IsRowPrinted(int row) override;
    bool IsJoinedToNextCell(int row, int column) override;

private:
    const CButtonInfo* FunctionAt(int row, int column) const;

    CSoftButtons& keys;
};
