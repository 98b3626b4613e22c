/*
 * Lets the user arrange soft-key functions in a grid of cells and keeps the product's keys in step
 * with it. A drag arrives as a window message, GetDropEffect judges it, DropOnCells changes the
 * cells, and CellsChanged writes them to the product and marks the document modified. Placing a
 * chosen function takes the same path through Drop, while undo and redo restore a snapshot of the
 * cells and then also end in CellsChanged. Both directions of the exchange run through
 * DoDataExchange, and nothing is written before a first load has filled the cells.
 */
#include "ui/editors/ButtonCtrl.h"

#include "catalogues/Catalogues.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelApplication.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceTable.h"
#include "ui/editors/SoftKeyWindows.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <cstring>

using namespace MFCUtil;

namespace {

// The cursor answer of a drag: one plus the application's cursor index, 0 for
// no drop.
LRESULT DropCursorAnswer(CButtonCtrl::DropEffect effect)
{
    switch (effect) {
    case CButtonCtrl::DropEffect::Drop:
        return 1 + CAppBase::CURSOR_20006;
    case CButtonCtrl::DropEffect::Insert:
        return 1 + CAppBase::CURSOR_20007;
    case CButtonCtrl::DropEffect::Remove:
        return 1 + CAppBase::CURSOR_20005;
    case CButtonCtrl::DropEffect::None:
        break;
    }
    return 0;
}

// Cells and offered keys can both be dragged, as each is reached through CWndSoftButtons. Another
// kind of window, or a null source, gives null, which GetDropEffect turns into no drop.
const CButtonInfo* DraggedFunction(QWidget* source)
{
    auto* window = dynamic_cast<CWndSoftButtons*>(source);
    return window ? window->GetKey() : nullptr;
}

}  // namespace

// --- the history ---

std::size_t CButtonCtrl::CCellUndo::GetStateSize() const
{
    // One pointer per cell. The cells are created in the grid's constructor and their number does
    // not change afterwards, so each snapshot has the same size. A grid of two rows needs ten
    // pointers.
    return grid.cells.size() * sizeof(const CButtonInfo*);
}

// Stores the functions in the order of the cells, which RestoreState must follow. Only the
// pointers are kept, so the functions themselves have to outlive the history.
void CButtonCtrl::CCellUndo::SaveState(void* state)
{
    auto* functions = static_cast<const CButtonInfo**>(state);
    for (std::size_t at = 0; at < grid.cells.size(); ++at)
        functions[at] = grid.cells[at]->GetKey();
}

void CButtonCtrl::CCellUndo::RestoreState(const void* state)
{
    const auto* functions = static_cast<const CButtonInfo* const*>(state);
    // Cells that already show the stored function are left alone, so SetKey runs only where
    // something differs.
    for (std::size_t at = 0; at < grid.cells.size(); ++at)
        if (grid.cells[at]->GetKey() != functions[at])
            grid.cells[at]->SetKey(functions[at]);
}

// --- the grid ---

CButtonCtrl::CButtonCtrl(CAvailableTab* available, QWidget* parent, CSoftButtons& keys)
    : CDialogBase(IDD, parent), available(available), keys(keys), history(*this)
{
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(6);
    for (int column = 0; column < 5; ++column) {
        auto* heading = new QLabel(QStringLiteral("Button%1").arg(column + 1), this);
        heading->setAlignment(Qt::AlignCenter);
        SetControlId(heading, IDC_FIRST_HEADING + column);
        layout->addWidget(heading, 0, column + 1);
    }
    // Rows beyond MAX_ROWS get no cells, so saving the grid never reaches their keys.
    const int rows = std::min<int>(keys.GetRowCount(), MAX_ROWS);
    for (int row = 0; row < rows; ++row) {
        auto* label = new QLabel(QStringLiteral("Set %1:").arg(row + 1), this);
        SetControlId(label, IDC_FIRST_ROW_LABEL + row);
        layout->addWidget(label, row + 1, 0);
        // Cells are appended row by row, five to a row. GetCell depends on this order when it
        // computes 5 * row + column. In the layout each cell sits one row and one column further
        // on, since row 0 holds the headings and column 0 the set labels.
        for (int column = 0; column < 5; ++column) {
            auto* cell = new CButtonCell(this, this, row, column);
            cell->setMinimumSize(64, 30);
            cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layout->addWidget(cell, row + 1, column + 1);
            cells.push_back(cell);
        }
    }
    layout->setColumnMinimumWidth(0, 48);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    SetControlId(reset, IDC_RESET);
    reset->setToolTip(QStringLiteral("Reset the buttons to their factory defaults"));
    layout->addWidget(reset, rows + 1, 1, 1, 5, Qt::AlignLeft);
    // The empty row below the reset button takes up spare height.
    layout->setRowStretch(rows + 2, 1);
    for (int column = 1; column <= 5; ++column)
        layout->setColumnStretch(column, 1);

    // The commands object is shared by the program, while these handlers act on this grid and its
    // history. The update handlers enable a command only while there is a step to undo or redo.
    CCommands& commands = CCommands::Instance();
    commands.SetHandler(ID_UNDO, this, [this] { Undo(); });
    commands.SetUpdateHandler(ID_UNDO, this, [this](CCmdUI& ui) { ui.Enable(history.GetUndoCount() > 0); });
    commands.SetHandler(ID_REDO, this, [this] { Redo(); });
    commands.SetUpdateHandler(ID_REDO, this, [this](CCmdUI& ui) { ui.Enable(history.GetRedoCount() > 0); });
}

CButtonCtrl::~CButtonCtrl() = default;

bool CButtonCtrl::OnInitDialog()
{
    // A LoadCells call made while the base class initialises is ignored. The cells are loaded
    // once, explicitly, when the flag is down again.
    initialising = true;
    CDialogBase::OnInitDialog();
    initialising = false;
    LoadCells();
    return true;
}

bool CButtonCtrl::OnCommand(int id)
{
    // The reset command counts as handled whichever answer the user gives.
    if (id == IDC_RESET) {
        if (ShowMessageBox(QStringLiteral("Reset soft keys to recommended assignments?"),
                           QStringLiteral("Use Recommended Assignments"), MB_YESNO | MB_ICONQUESTION, this) == IDYES)
            OnReset();
        return true;
    }
    return CDialogBase::OnCommand(id);
}

void CButtonCtrl::LoadCells()
{
    if (initialising)
        return;
    UpdateData(false);
}

// Until a first load has set the flag, the cells do not yet stand for the product's keys and must
// not be written over them.
void CButtonCtrl::WriteCells()
{
    if (loaded)
        UpdateData(true);
}

// Carries the cells in the direction the exchange asks for. A source key becomes the entry of the
// function table at the source's number, or an empty cell when that source is not in use. A
// command key is looked up by its key code, and an empty key gives an empty cell.
void CButtonCtrl::DoDataExchange(CDataExchange* exchange)
{
    CDialogBase::DoDataExchange(exchange);
    CItem::CPushForceValid notValidating(false);
    const auto table = SoftKeyFunctions();
    for (CButtonCell* cell : cells) {
        const int row = cell->GetRow();
        const int column = cell->GetColumn();
        if (!exchange->saveAndValidate) {
            const CSoftButtons::Key key = keys.GetKey(row, column);
            const CButtonInfo* function = nullptr;
            if (key.IsSource())
                function = IsSourceInUse(key.source) ? &table[static_cast<std::size_t>(key.source)] : nullptr;
            else if (!key.IsEmpty())
                function = CButtonInfo::FindByKeyCode(key.command);
            cell->SetKey(function);
            continue;
        }
        // Over the document's keys, a cell the user left as shown leaves
        // the key as the product holds it.
        if (!exchange->UserChanged(cell))
            continue;
        // The reverse of the loading step: a function whose source number is below kSourceCount is
        // stored as a source key, another one by its key code. An empty cell leaves the key as
        // constructed.
        const CButtonInfo* function = cell->GetKey();
        CSoftButtons::Key key;
        if (function && function->GetSource() < CSoftButtons::kSourceCount)
            key = CSoftButtons::Key::ForSource(function->GetSource());
        else if (function)
            key = CSoftButtons::Key::ForCommand(function->GetKeyCode());
        keys.AssignKey(row, column, key);
    }
    if (!exchange->saveAndValidate)
        loaded = true;
}

// Takes the column first and the row second. Column 2 of row 1 is cell 5 * 1 + 2 = 7. The column
// is checked by itself, because column 5 of row 0 would otherwise give the first cell of row 1.
// Positions outside the grid give null, which callers use to test for a neighbour.
CButtonCell* CButtonCtrl::GetCell(int column, int row) const
{
    const int at = 5 * row + column;
    if (column < 0 || column >= 5 || row < 0 || at >= static_cast<int>(cells.size()))
        return nullptr;
    return cells[static_cast<std::size_t>(at)];
}

// The point is in the grid's own coordinates, as are the cells' geometries. The gaps between rows,
// the headings and the labels belong to no cell.
CButtonCell* CButtonCtrl::CellFromPoint(int x, int y) const
{
    for (CButtonCell* cell : cells)
        if (cell->geometry().contains(x, y))
            return cell;
    return nullptr;
}

// The product is updated only when the history really went back a step.
void CButtonCtrl::Undo()
{
    if (history.Undo())
        CellsChanged();
}

void CButtonCtrl::Redo()
{
    if (history.Redo())
        CellsChanged();
}

// The cells are reloaded after the product's keys have been reset, so that the grid shows the new
// assignments.
void CButtonCtrl::OnReset()
{
    CWaitCursor wait;
    WriteCells();
    keys.ResetKeys();
    LoadCells();
}

void CButtonCtrl::RepaintPage()
{
    InvalidateTree(window());
}

// Decides what a drop would do without changing anything, so it can run on every mouse move. Drop
// asks it again before acting, and DropOnCells relies on its answer for a valid function, a source
// cell on removal and enough columns.
CButtonCtrl::DropEffect CButtonCtrl::GetDropEffect(QWidget* source, const QPoint& point, bool insert) const
{
    const CButtonInfo* function = DraggedFunction(source);
    const bool fromGrid = dynamic_cast<CButtonCell*>(source) != nullptr;
    CButtonCell* target = CellFromPoint(point.x(), point.y());
    // Only a function whose kind has the bit 0x80 can be dropped.
    if (!function || !(function->GetKind() & 0x80))
        return DropEffect::None;
    // Off the cells, only a function dragged from a cell has a meaning, namely its removal, and
    // only while the pointer is still inside the grid.
    if (!target)
        return fromGrid && rect().contains(point) ? DropEffect::Remove : DropEffect::None;
    if (!target->isEnabled())
        return DropEffect::None;
    // From here on, column is where the left edge of the function would land. The right half of a
    // pair is held over its own cell, so its pair starts one column earlier. Dropped on column 3,
    // it takes columns 2 and 3.
    int column = target->GetColumn();
    if (IsRightPairHalf(function))
        --column;
    const int width = IsPairHalf(function) ? 2 : 1;
    if (column < 0 || column + width > 5)
        return DropEffect::None;
    // For a pair this is the second cell, which has to accept keys as well. For a single function
    // it is the target again.
    if (CButtonCell* last = GetCell(column + width - 1, target->GetRow()); !last || !last->isEnabled())
        return DropEffect::None;
    if (!insert)
        return DropEffect::Drop;
    // Inserting needs an enabled cell to the right of the dropped function. A pair starting at
    // column 2 needs column 4, while one starting at column 3 fills the row to its end and cannot
    // be inserted.
    CButtonCell* next = GetCell(column + width, target->GetRow());
    return column + width < 5 && next && next->isEnabled() ? DropEffect::Insert : DropEffect::None;
}

void CButtonCtrl::CellsChanged()
{
    // The product takes every change at once: what the grid shows is what a
    // save writes and what the document is compared by.
    WriteCells();
    GetModelDocument().SetModifiedFlag();
}

// Testing the effect first keeps a refused drop from reaching the cells or the undo history.
void CButtonCtrl::Drop(QWidget* source, const QPoint& point, bool insert)
{
    if (GetDropEffect(source, point, insert) == DropEffect::None)
        return;
    if (DropOnCells(source, point, insert))
        CellsChanged();
}

// The choice is held in a guarded pointer, which becomes null if the window is destroyed. The
// previous and the new choice are both reported, as both change their state.
void CButtonCtrl::ChooseFunction(CWndSoftButtons* source)
{
    CWndSoftButtons* before = chosen;
    chosen = source;
    // A reader hears the choice as the offered key's tick.
    for (CWndSoftButtons* changed : {before, source}) {
        if (!changed || !changed->isVisible() || !MFCUtil::ReaderListens())
            continue;
        QAccessible::State ticked;
        ticked.checked = true;
        QAccessibleStateChangeEvent event(changed, ticked);
        MFCUtil::TellReader(event);
    }
}

void CButtonCtrl::PlaceChosenFunction(CButtonCell& cell, bool insert)
{
    if (!chosen)
        return;
    // The cell's centre stands in for the mouse position, so the keyboard follows the same rules
    // as a drag.
    Drop(chosen, cell.geometry().center(), insert);
}

// Changes the cells only, leaving the product to CellsChanged. It must be called after
// GetDropEffect has allowed the drop. The undo snapshot is taken before the first change and not
// at all when a cell is dropped on itself, which would otherwise add an empty step.
bool CButtonCtrl::DropOnCells(QWidget* source, const QPoint& point, bool insert)
{
    const CButtonInfo* function = DraggedFunction(source);
    CButtonCell* sourceCell = dynamic_cast<CButtonCell*>(source);
    CButtonCell* target = CellFromPoint(point.x(), point.y());
    // Without a target the drop is a removal, which GetDropEffect allows only from a grid cell, so
    // sourceCell is not null here.
    if (!target) {
        PushUndo();
        sourceCell->SetKey(nullptr);
        return true;
    }
    if (target == source)
        return false;
    PushUndo();
    const int row = target->GetRow();
    int column = target->GetColumn();
    // A pair is always placed by its left half. If the right half was dragged, the function, the
    // source cell and the target all move to the left one.
    if (IsRightPairHalf(function)) {
        function = function->GetPartner();
        if (sourceCell)
            sourceCell = GetCell(sourceCell->GetColumn() - 1, sourceCell->GetRow());
        --column;
        target = GetCell(column, row);
        if (!target)
            return true;
    }
    // The source is emptied before the target is examined, so the room needed is worked out from
    // the row without the moved function.
    if (sourceCell)
        sourceCell->SetKey(nullptr);
    if (insert) {
        const bool pair = IsPairHalf(function);
        int needed = 0;
        int from = column;
        // The room depends on what the target holds. On a right half, the room has to start at the
        // left half, so that the pair there is not split. A single function dropped on a right
        // half in column 2 gives from = 1 and needed = 2, and cell 1 is asked for two places. On
        // an empty target only a pair needs room, one cell to the right for its second half.
        if (IsRightPairHalf(target->GetKey())) {
            needed = pair ? 3 : 2;
            from = column - 1;
        } else if (target->GetKey()) {
            needed = pair ? 2 : 1;
        } else if (pair) {
            needed = 1;
            from = column + 1;
        }
        if (needed > 0 && from >= 0 && from + needed < 5)
            if (CButtonCell* room = GetCell(from, row))
                room->MakeRoom(needed);
    }
    // Only the left half of a pair is handed over here, as the function was switched to it above.
    target->SetKey(function);
    return true;
}

bool CButtonCtrl::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The Ctrl key is read when each message is handled, so pressing or releasing it during a drag
    // changes the next answer.
    const auto insertHeld = [] { return (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0; };
    switch (message) {
    case IMainWindowServices::WM_DRAG_OVER:
    case IMainWindowServices::WM_DRAG_DROP: {
        QPoint point;
        GetMessagePos(point);
        // The message carries the window the drag started from as a pointer in wParam.
        auto* source = reinterpret_cast<QWidget*>(wParam);
        if (message == IMainWindowServices::WM_DRAG_OVER) {
            *result = DropCursorAnswer(GetDropEffect(source, point, insertHeld()));
        } else {
            Drop(source, point, insertHeld());
            *result = 0;
        }
        return true;
    }
    case IMainWindowServices::WM_DRAG_END:
    case IMainWindowServices::WM_DRAG_BEGIN:
        *result = 0;
        return true;
    default:
        break;
    }
    return CDialogBase::OnWndMsg(message, wParam, lParam, result);
}

#include "moc_ButtonCtrl.cpp"
