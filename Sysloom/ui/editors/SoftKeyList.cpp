#include "ui/editors/SoftKeyList.h"

#include "catalogues/ButtonInfo.h"
#include "model/products/SoftButtons.h"

CSoftKeyList::CSoftKeyList(CSoftButtons& keys, QWidget* parent) : CListCtrlBase(parent), keys(keys)
{
    for (int column = 0; column < CSoftButtons::kCellsPerRow; ++column)
        InsertColumn(column, "");
}

void CSoftKeyList::Refresh()
{
    std::vector<void*> rows;
    for (int row = 0; row < keys.GetRowCount(); ++row)
        rows.push_back(reinterpret_cast<void*>(static_cast<std::intptr_t>(row)));
    ReplaceRows(rows);
}

Util::String CSoftKeyList::GetCellText(int row, int column)
{
    return keys.GetKeyText(row, column);
}

int CSoftKeyList::GetPrintCellFormat(int row, int column)
{
    const CSoftButtons::Key key = keys.GetKey(row, column);
    const CButtonInfo* function = key.IsSource() || key.IsEmpty() ? nullptr : CButtonInfo::FindByKeyCode(key.command);
    int alignment = Qt::AlignHCenter;
    if (function && (function->GetKind() & 0x10))
        alignment = Qt::AlignRight;
    else if (function && (function->GetKind() & 0x20))
        alignment = Qt::AlignLeft;
    return alignment | Qt::AlignVCenter | Qt::TextSingleLine;
}

bool CSoftKeyList::IsRowPrinted(int row)
{
    for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
        if (!keys.GetKey(row, cell).IsEmpty())
            return true;
    return false;
}
