/*
 * Shows the children of one folder as rows and changes their values in place. SetFolder builds the
 * rows, and Refresh runs it again after a change. GetEditType decides whether a cell can change;
 * editing, greying, column widths and tooltips follow from its answer. A new text has to pass
 * ValidateCellText before SetCellText stores it. SetCellText ends by rebuilding and sorting the
 * rows, so a row number kept across it may stand for another item.
 */
#include "ui/properties/PropertyList.h"

#include "document/ConfigDoc.h"
#include "model/items/EnumItem.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "ui/properties/ItemEdit.h"
#include "ui/properties/ItemImages.h"
#include "ui/properties/SourceKeyChange.h"
#include "uiframework/core/Text.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

using namespace MFCUtil;

CPropertyList::CPropertyList(bool showFolders, bool showHidden, QWidget* parent)
    : CTListCtrlBase(parent), showFolders(showFolders), showHidden(showHidden)
{
    SetGridLines(true);
    InsertColumn(0, "Property", LVCFMT_LEFT);
    InsertColumn(1, "Value", LVCFMT_LEFT);
}

CPropertyList::~CPropertyList()
{
    // Ends a repeat timer that may still run from a held press.
    StopRepeat();
}

// Passing the folder already shown is allowed and rebuilds its rows; only the window title is left
// alone then. Null empties the list and keeps the last title.
void CPropertyList::SetFolder(CItem* newFolder)
{
    if (newFolder != folder) {
        folder = newFolder;
        if (folder)
            setWindowTitle(ToQString(folder->GetName()));
    }
    // An open editor belongs to a cell of the old rows, so it is cancelled before they go. An
    // editor that reports to another window is left open.
    if (CCellEdit* editor = GetCurrentCellEdit(); editor && editor->IsActive() && editor->GetNotifyWindow() == this)
        editor->CancelEdit();
    std::vector<void*> rows;
    if (folder) {
        for (CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling()) {
            if ((showFolders || !child->IsFolder()) && (showHidden || child->IsVisible()))
                rows.push_back(child);
        }
    }
    // Painting is held back until the rows are replaced, sized and sorted, so the steps in between
    // are not seen.
    setUpdatesEnabled(false);
    ReplaceRows(rows);
    AutoSizeColumns(false);
    SortAgain();
    setUpdatesEnabled(true);
}

void CPropertyList::SortAgain()
{
    // With no sort column chosen, the rows keep the order of the folder's children.
    if (GetSortColumn() != -1)
        SortByColumn(-1, SORT_TEXT | SORT_NOCASE);
}

void CPropertyList::Refresh()
{
    const int selected = GetSelectedRow();
    SetFolder(folder);
    // The index is kept, not the item. If row 4 was selected and 3 rows remain, min(4, 2) selects
    // row 2, the last one.
    if (selected != -1)
        SelectRow(std::min(selected, GetRowCount() - 1));
}

CItem* CPropertyList::GetCellItem(int row, int)
{
    return GetItemObject(row);
}

int CPropertyList::CompareRows(int column, int row1, int row2)
{
    CItem* first = GetCellItem(row1, column);
    CItem* second = GetCellItem(row2, column);
    const bool firstFolder = first && first->IsFolder();
    const bool secondFolder = second && second->IsFolder();
    // A folder goes before any other row, whatever their texts are.
    if (firstFolder != secondFolder)
        return firstFolder ? -1 : 1;
    const Util::String text1 = GetCellText(row1, column);
    const Util::String text2 = GetCellText(row2, column);
    int number1 = 0;
    int number2 = 0;
    // Two texts that both read as integers compare by value, so "9" comes before "10"; as texts
    // "10" would come first. If only one of them is a number, the texts decide.
    if (text1.ToInt(number1) && text2.ToInt(number2))
        return number1 < number2 ? -1 : number1 > number2 ? 1 : 0;
    return text1.compare(text2) < 0 ? -1 : text1 == text2 ? 0 : 1;
}

// Null makes the cell read-only for CanEditCell and everything that asks it. It is returned for
// cells outside the value column, for items that are not writable and for rows without an item.
CItemType* CPropertyList::GetEditType(int row, int column)
{
    // An optional folder with the value 0 is switched off, and none of its children can be edited
    // until it is present again.
    if (folder && folder->AsOptionalFolder() && folder->GetValue() == 0)
        return nullptr;
    CItem* item = GetCellItem(row, column);
    if (!item || column != GetValueColumn() || !item->IsWritable())
        return nullptr;
    return item->GetType();
}

int CPropertyList::GetValueColumn()
{
    return 1;
}

void CPropertyList::OnDABStationChosen(const Util::String&)
{
}

bool CPropertyList::CanEditCell(int row, int column)
{
    return GetEditType(row, column) != nullptr;
}

bool CPropertyList::IsCellDisabled(int row, int column)
{
    // Column 0 holds the names and is never greyed, although it cannot be edited either.
    return column > 0 && !CanEditCell(row, column);
}

Util::String CPropertyList::GetCellText(int row, int column)
{
    CItem* item = GetCellItem(row, column);
    if (!item)
        return Util::String();
    if (column != GetValueColumn()) {
        Util::String name = item->GetName();
        // The asterisk marks a modified item. It is part of the cell's text, so sorting by name
        // and the column width take it in.
        if (item->IsModified())
            name += "*";
        return name;
    }
    return item->GetText();
}

int CPropertyList::GetItemIconId(int row)
{
    if (AreCheckImagesShown())
        return CTListCtrlBase::GetItemIconId(row);
    CItem* item = GetItemObject(row);
    return item ? item->GetImageIndex() : 0;
}

QIcon CPropertyList::GetItemIcon(int row)
{
    return AreCheckImagesShown() ? QIcon() : ItemImage(GetItemIconId(row));
}

// Gives the larger of the text's width and the width of the editor that would open over the cell,
// so a column sized by it has room for both. Cells that cannot be edited count with their text
// alone.
int CPropertyList::GetCellTextWidth(int row, int column, const QFontMetrics* metrics)
{
    const QFontMetrics own(font());
    if (!metrics)
        metrics = &own;
    const int width = CTListCtrlBase::GetCellTextWidth(row, column, metrics);
    CItemType* type = GetEditType(row, column);
    if (!type)
        return width;
    // The cache exists only while AutoSizeColumns runs; at other times the editor's width is
    // worked out anew.
    if (!editorWidths)
        return std::max(width, GetEditorWidth(*type, *metrics));
    auto found = editorWidths->find(type);
    if (found == editorWidths->end())
        found = editorWidths->emplace(type, GetEditorWidth(*type, *metrics)).first;
    return std::max(width, found->second);
}

// Types other than enumerations and integers give 0, which leaves the cell at its text's width.
int CPropertyList::GetEditorWidth(const CItemType& type, const QFontMetrics& metrics)
{
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    auto textWidth = [&metrics](const Util::String& text) { return metrics.horizontalAdvance(ToQString(text)); };
    int width = 0;
    if (const auto* choices = dynamic_cast<const CEnumItemType*>(&type)) {
        const CEnumItemType::ChoiceList list = choices->GetChoiceList();
        // The widest choice counts, plus the arrow and 8 pixels: with a widest text of 60 and an
        // arrow of 16 the result is 84.
        for (const auto& choice : *list)
            width = std::max(width, textWidth(choice.first) + arrow + 8);
    } else if (const auto* integer = dynamic_cast<const CIntegerItemType*>(&type)) {
        const auto limits = integer->GetLimits();
        // The longer of the two limits stands for every value in between. Texts of 20 and 30
        // pixels with an arrow of 16 give 30 + 16 + 4 = 50.
        width = std::max(textWidth(integer->Format(limits.minimum)), textWidth(integer->Format(limits.maximum))) +
                arrow + 4;
        if (integer->HasUndefinedValue())
            width = std::max(width, textWidth(integer->GetSpecialText()) + arrow + 4);
    }
    return width;
}

void CPropertyList::AutoSizeColumns(bool stretchLast)
{
    std::map<const CItemType*, int> widths;
    // The map is local, so the pointer has to be cleared again before this method returns. A cache
    // kept longer could also hold widths of choices that have changed since.
    editorWidths = &widths;
    CTListCtrlBase::AutoSizeColumns(stretchLast);
    editorWidths = nullptr;
}

void CPropertyList::EditCell(int row, int column)
{
    CItemType* type = GetEditType(row, column);
    CItem* item = GetCellItem(row, column);
    // Rows of derived lists may be edited without an item of their own.
    if (!type || (item && item->AsBinary()) || !GetItemEditorFactory())
        return;
    QRect cell = GetCellRect(row, column);
    const int needed = GetCellTextWidth(row, column);
    // A cell too narrow for its editor takes the missing width from the column to its left. With
    // 60 pixels where 100 are needed, a left column of 150 shrinks to 110; it never goes below 0.
    // The rectangle is read again afterwards because the cell has moved.
    if (cell.width() < needed && column > 0) {
        const int missing = needed - cell.width();
        setColumnWidth(column - 1, std::max(columnWidth(column - 1) - missing, 0));
        setColumnWidth(column, needed);
        cell = GetCellRect(row, column);
    }
    ItemEditorParent parent(*viewport());
    // QRect's right() and bottom() are the last pixels inside, while the editor gets the edges
    // just past them: a cell from 100 with a width of 80 has right() 179 and passes 180.
    IItemEditor* made = type->CreateEditor({cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1}, parent,
                                           false, false);
    auto* editor = dynamic_cast<CItemEdit*>(made);
    // Only a CItemEdit can be run as a cell editor. Any other object made by the type still
    // belongs to this method and is deleted.
    if (!editor) {
        delete made;
        return;
    }
    BeginCellEdit(editor, row, column);
    if (auto* line = qobject_cast<QLineEdit*>(editor->GetEditorWindow()))
        line->selectAll();
}

namespace {

// The source key whose legend the item is; kNoSourceKey for any other item.
int LegendKey(const CItem& item)
{
    return item.GetName() == "Legend" ? SourceKeyOfFolder(item.GetParent()) : kNoSourceKey;
}

}  // namespace

bool CPropertyList::ValidateCellText(int row, int column, const Util::String& text)
{
    const CItem* item = GetCellItem(row, column);
    // An unchanged text passes without a check, so the user is not asked again about a legend the
    // key already has.
    if (!item || text == item->GetText())
        return true;
    const int key = LegendKey(*item);
    return key == kNoSourceKey || AcceptSourceLegend(key, text, this);
}

// Callers may have changed the item already, as StepValue and the revert command do. Equal texts
// then skip the storing, but the product update and the refresh still run.
void CPropertyList::SetCellText(int row, int column, const Util::String& text)
{
    CItem* item = GetCellItem(row, column);
    if (!item)
        return;
    // A legend is its key's: the key and every product's folder of it take
    // it, as when the source is renamed.
    if (const int key = LegendKey(*item); key != kNoSourceKey && text != item->GetText())
        SetPexilKeyLegend(key, text);
    else if (text != item->GetText())
        item->SetText(text);
    // For these two kinds of first product a changed value also updates the document's products.
    // This comes before Refresh so that the rows show the result.
    CProduct* controller = GetFirstProduct();
    if (controller && (controller->IsKemro() || controller->IsJultz())) {
        if (CConfigDoc* document = CConfigDoc::GetCurrent())
            document->UpdateProducts(true, true);
    }
    Refresh();
}

bool CPropertyList::HelpCellAt(const QPoint& point, int& row, int& column)
{
    if (IsCellEditActive())
        return false;
    // HitTestCell takes viewport coordinates, while the point is given in those of the whole list.
    const QPoint at = viewport()->mapFrom(this, point);
    return HitTestCell(at.x(), at.y(), row, column);
}

// Returns an identifier of the cell for its tooltip, or 0 when there is nothing to show.
int CPropertyList::GetHelpText(const QPoint& point, Util::String& text)
{
    int row = -1;
    int column = -1;
    if (!HelpCellAt(point, row, column))
        return 0;
    CItem* item = GetCellItem(row, column);
    if (!item)
        return 0;
    text = item->GetTooltip();
    if (!item->GetDerivedFrom().empty())
        text += " " + item->GetDerivedFrom();
    // In a two-column list the tooltip over the name also tells whether the value can change.
    const int valueColumn = GetColumnCount() == 2 ? GetValueColumn() : column;
    if (!text.empty() && !CanEditCell(row, valueColumn)) {
        const auto* choices = item->AsEnum() ? dynamic_cast<const CEnumItemType*>(item->GetType()) : nullptr;
        const CEnumItemType::ChoiceList list = choices ? choices->GetChoiceList() : nullptr;
        // With a single choice the tooltip names that choice instead of saying only that the value
        // is fixed.
        if (list && list->size() == 1)
            text += Util::String::Format(" The value of this property can currently only be set to \"%s\".",
                                         list->front().first.c_str());
        else
            text += " The value of this property cannot currently be changed.";
    }
    text.Trim();
    // Doubling and adding 1 keeps the result odd, so even row 0, column 0 gives 1 and not the 0
    // for no tooltip. Row 2, column 1 gives (65536 + 1) * 2 + 1 = 131075.
    return text.empty() ? 0 : (row * 32768 + column) * 2 + 1;
}

#include "moc_PropertyList.cpp"
