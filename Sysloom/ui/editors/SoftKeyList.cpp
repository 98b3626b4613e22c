/*
 * Shows each key row of the product as one list row and reads captions and functions from the key
 * table when a cell is asked for, so the list holds no copy of them. Refresh only brings the
 * number of rows into line.
 */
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
    // The row object is the row number itself cast to a pointer, not an address. It must never be
    // dereferenced, and row 0 is a null pointer.
    for (int row = 0; row < keys.GetRowCount(); ++row)
        rows.push_back(reinterpret_cast<void*>(static_cast<std::intptr_t>(row)));
    ReplaceRows(rows);
}

Util::String CSoftKeyList::GetCellText(int row, int column)
{
    return keys.GetKeyText(row, column);
}

const CButtonInfo* CSoftKeyList::FunctionAt(int row, int column) const
{
    // IsJoinedToNextCell asks for column + 1, which lies past the end for the last cell. The null
    // returned here means that cell has no neighbour to join.
    if (column < 0 || column >= CSoftButtons::kCellsPerRow)
        return nullptr;
    const CSoftButtons::Key key = keys.GetKey(row, column);
    return key.IsSource() || key.IsEmpty() ? nullptr : CButtonInfo::FindByKeyCode(key.command);
}

int CSoftKeyList::GetPrintCellFormat(int row, int column)
{
    const CButtonInfo* function = FunctionAt(row, column);
    int alignment = Qt::AlignHCenter;
    // A left half is aligned right and a right half left, so the two captions meet at the shared
    // edge.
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

bool CSoftKeyList::IsJoinedToNextCell(int row, int column)
{
    const CButtonInfo* function = FunctionAt(row, column);
    // The partner is tested for null first, because a half without one would otherwise equal the
    // null of an empty next cell and be joined to it.
    return function && (function->GetKind() & 0x10) && function->GetPartner() &&
           function->GetPartner() == FunctionAt(row, column + 1);
}

#include "moc_SoftKeyList.cpp"
