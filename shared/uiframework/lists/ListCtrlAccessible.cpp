/*
 * Presents a list to screen readers as a flat run of headings, cells and, at times, an open
 * editor. The list's interface makes one part for each place a reader asks about and keeps it. A
 * part holds no texts or ticks but asks the list each time, so sorting or replacing rows needs no
 * update here. Ticks go the other way too: a reader's action ends in the list's TickRow, and the
 * list reports each changed tick through TellRowTickChanged.
 */
#include "uiframework/lists/ListCtrlAccessible.h"

#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/core/Text.h"
#include "uiframework/lists/CellAccessible.h"
#include "uiframework/lists/CellEditorAccessible.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QHeaderView>

#include <utility>

namespace MFCUtil {

namespace {

bool HasTicks(const CListCtrlBase& list)
{
    return list.AreCheckImagesShown() || list.IsRadioMode();
}

// A heading of the list, or a cell: its place, not its record, so that a
// reader that keeps it reads whatever row is there now.
class ListPartAccessible : public CCellAccessible {
public:
    ListPartAccessible(CListCtrlBase* list, int row, int column) : CCellAccessible(list, column), row(row) {}

    bool isValid() const override
    {
        // The owner is tested first because List() dereferences it. A kept part turns invalid when
        // its row or column goes, and valid again if the list grows back.
        return owner && column < List().GetColumnCount() && (IsHeading() || row < List().GetRowCount());
    }

    QAccessible::Role role() const override
    {
        if (IsHeading())
            return QAccessible::ColumnHeader;
        if (IsTick())
            return List().IsRadioMode() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Cell;
    }
    QString text(QAccessible::Text kind) const override
    {
        // Only the name is answered; it is the heading or the cell's text.
        if (kind != QAccessible::Name || !isValid())
            return {};
        CListCtrlBase& list = List();
        return IsHeading() ? ToQString(list.GetHeader()->GetItemText(column))
                           : ToQString(list.GetCellText(row, column));
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        CListCtrlBase& list = List();
        return IsHeading() ? HeadingRect(*list.GetHeader(), column)
                           : ItemViewCellRect(list, list.model()->index(row, column));
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        CListCtrlBase& list = List();
        if (IsHeading()) {
            state.invisible = !list.isVisible() || list.GetHeader()->isHidden();
            return state;
        }
        state = ItemViewCellState(list, list.model()->index(row, column));
        // The row's own flag is added to what the view reports, so a disabled row reads as
        // disabled in an enabled list.
        state.disabled = state.disabled || !list.GetItemEnabled(row);
        // Selection goes by row, so every cell of the selected row reads as selected.
        state.selected = list.GetSelectedRow() == row;
        if (IsTick()) {
            state.checkable = true;
            state.checked = list.GetItemCheck(row);
        }
        return state;
    }

    // The cell's place in the table.
    int rowIndex() const override { return row; }
    bool isSelected() const override { return isValid() && List().GetSelectedRow() == row; }

private:
    void Act(const QString& action) override
    {
        // TickRow is also what the mouse and the space bar use, so a reader cannot tick a disabled
        // row either.
        if (action == toggleAction())
            List().TickRow(row);
    }

    CListCtrlBase& List() const { return *static_cast<CListCtrlBase*>(owner.data()); }
    bool IsHeading() const override { return row < 0; }
    bool IsTick() const override { return !IsHeading() && column == 0 && HasTicks(List()); }

    int row;
};

// The children are numbered as the view numbers them in its own events: the
// headings first (shown or not), then the rows' cells, row by row; a cell's
// editor that reads as the list's own, while it is shown, comes last.
class ListAccessible : public CWidgetAccessible {
public:
    explicit ListAccessible(CListCtrlBase* list) : CWidgetAccessible(list, QAccessible::Tree) {}

    int childCount() const override { return CellCount() + (Editor() ? 1 : 0); }
    QAccessibleInterface* child(int at) const override
    {
        const int columns = List().GetColumnCount();
        // The editor's number equals the cell count, so it has to be looked for before the range
        // test below turns that number away.
        if (QAccessibleInterface* editor = Editor(); editor && at == CellCount())
            return editor;
        if (at < 0 || at >= CellCount() || columns == 0)
            return nullptr;
        // The headings take the first run of numbers, hence the minus 1. With 3 columns, child 7
        // is row 7 / 3 - 1 = 1, column 7 % 3 = 1; indexOfChild turns it back as (1 + 1) * 3 + 1 =
        // 7.
        return Part(at / columns - 1, at % columns);
    }
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        if (wanted && wanted == Editor())
            return CellCount();
        const std::pair<int, int>* place = parts.KeyOf(wanted);
        // A part kept from before its row was removed is still found by its key, but it is no
        // longer a child.
        if (!place || !wanted->isValid())
            return -1;
        return (place->first + 1) * List().GetColumnCount() + place->second;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildContaining(*this, x, y); }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = List().currentIndex();
        if (List().hasFocus() && current.isValid())
            return Part(current.row(), current.column());
        return CWidgetAccessible::focusChild();
    }

    // The interface of a cell (row -1: a heading), made once for its place.
    QAccessibleInterface* Part(int row, int column) const
    {
        return parts.Get({row, column}, [this, row, column] { return new ListPartAccessible(&List(), row, column); });
    }

private:
    CListCtrlBase& List() const { return *static_cast<CListCtrlBase*>(widget()); }
    int CellCount() const { return (List().GetRowCount() + 1) * List().GetColumnCount(); }
    // The editor shown over a cell, when it takes the list as its parent.
    QAccessibleInterface* Editor() const
    {
        QWidget* window = ShownCellEditor(List());
        QAccessibleInterface* editor = window ? QAccessible::queryAccessibleInterface(window) : nullptr;
        // An editor whose interface names another parent is left out, so that the children counted
        // here all name this list as their parent.
        return editor && editor->parent() == this ? editor : nullptr;
    }

    CAccessibleParts<std::pair<int, int>> parts;
};

}  // namespace

void InstallListAccessibility()
{
    InstallOwnInterface<CListCtrlBase, ListAccessible>();
    InstallCellEditorAccessibility();
}

void TellRowTickChanged(CListCtrlBase& list, int row)
{
    // Tested first, so that no interface is asked for when nobody listens.
    if (!ReaderListens() || !list.isVisible())
        return;
    auto* view = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(&list));
    if (!view || row < 0 || row >= list.GetRowCount())
        return;
    QAccessible::State changed;
    // This marks which state changed, not its new value. The reader asks for that through state(),
    // so the record must hold the new tick before this is called, as SetItemCheck sees to.
    changed.checked = true;
    // Column 0 is the cell that reads as the check box or radio button.
    QAccessibleStateChangeEvent event(view->Part(row, 0), changed);
    TellReader(event);
}

}  // namespace MFCUtil
