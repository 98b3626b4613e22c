/*
 * Shows one row per source key and carries the user's ticks, renames and deletions into the model
 * and the selection into the sources grid. Refresh fills the rows with refilling set, so that
 * filling moves neither the grid nor the model, and then selects the first row. A legend is edited
 * in place from EditLegend, through ValidateCellText, to SetCellText. F2 starts that edit at once,
 * while a second click on a selected legend goes through the slowClick timer, which a double
 * click, a loss of focus or hiding stops.
 */
#include "ui/properties/PexilList.h"

#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "ui/productspage/PaletteImages.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/MenuStates.h"
#include "ui/properties/ProductRenameDialog.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <cstdint>

using namespace MFCUtil;

namespace {

// The legend editor over a row: the legend's own edit, ended and cancelled as
// any cell editor is.
class CLegendCellEdit : public CLabelEdit, public CCellEdit {
public:
    CLegendCellEdit(QWidget* parent, const QRect& rectangle) : CLabelEdit(parent), CCellEdit(this, true)
    {
        setFrame(true);
        setGeometry(rectangle);
    }
};

void* KeyObject(int key)
{
    // Stored one higher so that key 0 is not a null pointer: key 3 is kept as 4, and GetKey takes
    // the one off again.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(key + 1));
}

}  // namespace

CPexilList::CPexilList(CProduct& product, CSourcePropertyList* grid, QWidget* parent)
    : CListCtrlBase(parent), product(product), grid(grid), slowClick(new QTimer(this))
{
    ShowCheckImages(true);
    SetNoSortHeader(true);
    InsertColumn(0, "Source", LVCFMT_LEFT);
    slowClick->setObjectName(QStringLiteral("slowClick"));
    slowClick->setSingleShot(true);
    connect(slowClick, &QTimer::timeout, this, [this] {
        // The selection may have moved while the timer ran, so the edit starts only if the clicked
        // row is still the selected one.
        if (slowClickRow != -1 && slowClickRow == GetSelectedRow())
            EditLegend(slowClickRow);
    });
}

Util::String CPexilList::GetKeyName(int key)
{
    return key >= 0 && key < kSourceKeyCount ? DefaultSourceLegends[key] : "";
}

int CPexilList::GetKey(int row) const
{
    // A row without an object reads as null and gives -1, which is no key.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(GetItemObject(row))) - 1;
}

int CPexilList::FindRow(int key) const
{
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetKey(row) == key)
            return row;
    return -1;
}

// Builds all rows anew and ends on row 0, so a caller that wants another row has to select it
// afterwards, as DeleteKeyProduct does.
void CPexilList::Refresh()
{
    refilling = true;
    const bool switchable = product.HasStoredTypes();
    std::vector<void*> keys;
    for (int pass = 0; pass < 3; ++pass) {
        for (int key = 0; key < kSourceKeyCount; ++key) {
            // Each key falls into exactly one group, so the three passes list every key once. If
            // key 0 is logical, key 1 has a product without fixed connectors and key 2 one with
            // them, the rows come out as 2, 1, 0.
            const CProduct* keyProduct = CProduct::GetPexilKeyProduct(key);
            const int group = !keyProduct ? 2 : keyProduct->HasFixedConnectors() ? 0 : 1;
            if (group == pass)
                keys.push_back(KeyObject(key));
        }
    }
    ReplaceRows(keys);
    for (int row = 0; row < GetRowCount(); ++row) {
        const int key = GetKey(row);
        const bool physical = CProduct::GetPexilKeyProduct(key) != nullptr;
        // The base is called by name, because this class's own SetItemCheck selects rows and,
        // outside a refill, changes the model. Where sources cannot be switched, each row shows as
        // ticked and is disabled below.
        CListCtrlBase::SetItemCheck(row, IsSourceInUse(key) || !switchable);
        SetItemEnabled(row, !physical && switchable);
    }
    AutoSizeColumns(true);
    refilling = false;
    // Comes after refilling is cleared, since OnSelectRow would otherwise return before passing
    // the key to the grid.
    SelectRow(0);
}

Util::String CPexilList::GetCellText(int row, int column)
{
    return column == 0 ? GetPexilKeyLegend(GetKey(row)) : Util::String();
}

QIcon CPexilList::GetItemIcon(int row)
{
    const CProduct* keyProduct = CProduct::GetPexilKeyProduct(GetKey(row));
    const CProductType* type = keyProduct ? keyProduct->GetProductType() : nullptr;
    return type ? PaletteImage::Icon(type->GetBitmapId()) : QIcon();
}

void CPexilList::OnSelectRow(int row)
{
    CListCtrlBase::OnSelectRow(row);
    if (!grid || refilling || row < 0)
        return;
    grid->SetKey(GetKey(row));
    setFocus();
}

// Ticks the row, then brings the model in line, and only then has the grid show the key, so that
// the grid is built from the changed source. During a refill only the tick changes.
void CPexilList::SetItemCheck(int row, bool checked)
{
    CListCtrlBase::SetItemCheck(row, checked);
    if (refilling)
        return;
    const int key = GetKey(row);
    CProduct::UpdateSourceItems(key, checked);
    if (checked) {
        // Switching a source on also makes sure that each product with soft keys, speakers aside,
        // has a source for it; switching off leaves those alone.
        for (CProduct* each : SystemProducts())
            if (!each->IsSpeaker() && each->HasSoftKeys())
                each->EnsureSoftKeySource(key);
    }
    if (product.IsKemro() || product.IsJultz())
        if (CItem* folder = product.GetSourceFolder(key))
            if (CItem* enabled = folder->Find("Enabled"))
                enabled->SetValue(checked ? 1 : 0);
    // The grid shows the source just ticked, so the highlight goes to its row:
    // its rows are built anew even when the row was already highlighted.
    if (grid)
        grid->SetKey(kNoSourceKey);
    SelectRow(row);
    if (grid)
        grid->SetKey(key);
    viewport()->update();
    setFocus();
}

bool CPexilList::IsPagesOwnUnit(const CProduct* keyProduct) const
{
    // Two different objects can stand for one unit, so comparing addresses alone is not enough.
    return keyProduct == &product || CProduct::IsSameUnit(keyProduct, &product);
}

int CPexilList::ShowItemMenu(int x, int y, int row, int column, QMenu* menu)
{
    if (row < 0 || !menu)
        return 0;
    const int key = GetKey(row);
    AppendMenuItem(menu, IsSourceInUse(key) ? MF_STRING : MF_GRAYED, ID_RENAME, tr("&Rename"));
    // Logical keys have no product and get no Delete entry. For the page's own unit the entry is
    // greyed by the same test with which DeleteKeyProduct refuses.
    if (const CProduct* keyProduct = CProduct::GetPexilKeyProduct(key))
        AppendMenuItem(menu, IsPagesOwnUnit(keyProduct) ? MF_GRAYED : MF_STRING, ID_DELETE, tr("&Delete..."));
    // Has to follow the last AppendMenuItem, because the states are taken down at this call.
    KeepMenuStates(*menu);
    const int command = CListCtrlBase::ShowItemMenu(x, y, row, column, menu);
    if (command == ID_RENAME)
        RenameKey(row);
    else if (command == ID_DELETE)
        DeleteKeyProduct(row);
    return command;
}

void CPexilList::OnDoubleClickRow(int row)
{
    RenameKey(row);
}

bool CPexilList::RenameKey(int row)
{
    // An absent row turns into key -1, which the next test refuses together with keys out of range
    // or not in use.
    const int key = row < 0 ? -1 : GetKey(row);
    if (key < 0 || key >= kSourceKeyCount || !IsSourceInUse(key))
        return false;
    CProductRenameDialog dialog(key, this);
    if (dialog.DoModal() != IDOK)
        return false;
    AutoSizeColumns(true);
    viewport()->update();
    return true;
}

void CPexilList::DeleteKeyProduct(int row)
{
    const int key = row < 0 ? -1 : GetKey(row);
    CProduct* keyProduct = key < 0 ? nullptr : CProduct::GetPexilKeyProduct(key);
    if (!keyProduct || IsPagesOwnUnit(keyProduct))
        return;
    const Util::String question = Util::String::Format(
        "Are you sure you wish to delete the source associated with %s?", keyProduct->GetDescription().c_str());
    // No is the default button, and any answer other than Yes leaves the product alone.
    if (MessageBoxNoRemind(question.c_str(), "Confirm Deletion", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION,
                           1u << IDNO) != IDYES)
        return;
    keyProduct->ConfirmDelete();
    Refresh();
    // Refresh has selected row 0, so the old position is put back. The rows may have been
    // regrouped by then, so the same position can show a different key.
    SelectRow(std::min(row, GetRowCount() - 1));
}

int CPexilList::GetHelpText(const QPoint& point, Util::String& text)
{
    // The point arrives in the list's coordinates, while the cell test works in those of the
    // viewport.
    const QPoint at = viewport()->mapFrom(this, point);
    int row = -1;
    int column = -1;
    if (!HitTestCell(at.x(), at.y(), row, column) || row < 0)
        return 0;
    const int key = GetKey(row);
    const CProduct* keyProduct = CProduct::GetPexilKeyProduct(key);
    text = Util::String::Format("Input assignment for %s (%s source).",
                                keyProduct ? keyProduct->GetDescription().c_str() : GetKeyName(key).c_str(),
                                keyProduct ? "physical" : "phantom");
    // One is added because 0 is the answer for a point over no row: row 0 answers 1.
    return row + 1;
}

// --- the legend edited in place ---

bool CPexilList::CanEditCell(int row, int column)
{
    // Only the edit EditLegend starts: a click on a row selects it.
    return column == 0 && row == legendRow;
}

void CPexilList::EditCell(int row, int)
{
    EditLegend(row);
}

bool CPexilList::EditLegend(int row)
{
    // Every way into the in-place edit passes this test, so a key not in use cannot get a legend
    // here.
    if (row < 0 || row >= GetRowCount() || !IsSourceInUse(GetKey(row)))
        return false;
    auto* editor = new CLegendCellEdit(viewport(), GetCellRect(row, 0));
    SetControlId(editor, GetUnusedControlId());
    // CanEditCell agrees only while legendRow names this row, so it is set just around
    // BeginCellEdit and cleared at once, which keeps other attempts to edit a cell refused.
    legendRow = row;
    BeginCellEdit(editor, row, 0);
    legendRow = -1;
    editor->selectAll();
    return true;
}

// Checks in turn for an empty text, the length, the legend type's own rules and a name already
// taken. The first failure ends the check, and only the empty text starts the edit again.
bool CPexilList::ValidateCellText(int row, int, const Util::String& text)
{
    if (text.empty()) {
        ShowMessageBox(QStringLiteral("Please supply a non-empty source legend."), QString(),
                       MB_OK | MB_ICONEXCLAMATION, this);
        // The edit starts again once this one has ended.
        QTimer::singleShot(0, this, [this, row] { EditLegend(row); });
        return false;
    }
    const int key = GetKey(row);
    // The legend type checks the characters; the length is the system
    // sources' own limit, which the edit also keeps.
    Util::String reason;
    const CItemType* type = CItemType::Find("Source Legend");
    bool valid = true;
    // The length is tested first, so a text that is too long gets this reason and not the type's.
    // If the type is not found, only length and uniqueness are checked.
    if (text.size() > kLegendLength) {
        reason.AssignFormat("The string exceeds the maximum length of %d characters", static_cast<int>(kLegendLength));
        valid = false;
    } else if (type) {
        valid = type->IsValidText(text, &reason);
    }
    if (!valid) {
        ShowMessageBox(ShownText(reason + "."), QString(), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    return IsSourceNameUnique(key, text);
}

void CPexilList::SetCellText(int row, int, const Util::String& text)
{
    SetPexilKeyLegend(GetKey(row), text);
    // The new legend may be wider or narrower than the column was sized for.
    AutoSizeColumns(true);
}

void CPexilList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int row = -1;
    int column = -1;
    const bool onLegend = event->button() == Qt::LeftButton && HitTestRow(point.x(), point.y()) == -1 &&
                          HitTestCell(point.x(), point.y(), row, column);
    // Read before the base class handles the press, which can move the selection; read afterwards,
    // the click that first selects a row could pass for a second click.
    const bool selectedBefore = onLegend && row == GetSelectedRow();
    CListCtrlBase::mousePressEvent(event);
    // A press elsewhere clears the row and stops the timer. Otherwise the edit waits a full
    // double-click interval, so that a second press in that time can still make it a double click.
    slowClickRow = selectedBefore ? row : -1;
    if (selectedBefore)
        slowClick->start(QApplication::doubleClickInterval());
    else
        slowClick->stop();
}

void CPexilList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Stopped before the rename dialog runs, and again after: the view's own
    // handling may pass the double click on as a press.
    slowClick->stop();
    CListCtrlBase::mouseDoubleClickEvent(event);
    slowClick->stop();
    slowClickRow = -1;
}

void CPexilList::focusOutEvent(QFocusEvent* event)
{
    slowClick->stop();
    CListCtrlBase::focusOutEvent(event);
}

void CPexilList::hideEvent(QHideEvent* event)
{
    slowClick->stop();
    CListCtrlBase::hideEvent(event);
}

void CPexilList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && GetSelectedRow() != -1) {
        // The result is not looked at: F2 on a key not in use does nothing, and the key press
        // still goes no further.
        EditLegend(GetSelectedRow());
        return;
    }
    CListCtrlBase::keyPressEvent(event);
}

#include "moc_PexilList.cpp"
