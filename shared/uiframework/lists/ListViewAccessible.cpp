/*
 * Answers accessibility queries for a QListView and its rows. The view's interface creates row
 * interfaces on demand through Part() and keeps them by row number. A row stores only that number
 * and looks up its model index afresh for each query, so it must pass isValid() before the index
 * is used. Actions go the other way, writing the tick to the model or the choice to the selection
 * model.
 */
#include "uiframework/lists/ListViewAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/lists/CellAccessible.h"

#include <QComboBox>
#include <QListView>

namespace MFCUtil {

namespace {

// The drop list whose rows the view shows; null for a list of its own.
QComboBox* DropListOf(const QListView& view)
{
    // A drop list's view sits in a popup container whose parent is the combo box. The last test
    // makes sure that the box really uses this view and is not just an ancestor of it.
    QWidget* popup = view.parentWidget();
    auto* box = popup ? qobject_cast<QComboBox*>(popup->parentWidget()) : nullptr;
    return box && box->view() == &view ? box : nullptr;
}

// A row by its place, so that a reader that keeps it reads whatever row is
// there now.
class ListViewRowAccessible : public CCellAccessible {
public:
    // The column given to the base is always 0; the model column actually read comes from the
    // view, in Index().
    ListViewRowAccessible(QListView* view, int row) : CCellAccessible(view, 0), row(row) {}

    bool isValid() const override
    {
        // The owner is tested first because View() dereferences it. Row 5 turns invalid when the
        // list shrinks to 3 rows, and valid again once it has 6.
        return owner && View().model() && row < View().model()->rowCount(View().rootIndex());
    }
    QAccessible::Role role() const override { return IsTick() ? QAccessible::CheckBox : QAccessible::ListItem; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        const QModelIndex index = Index();
        // A text the model supplies for accessibility takes the place of the displayed one, even
        // if it is empty.
        const QVariant spoken = index.data(Qt::AccessibleTextRole);
        return spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString();
    }
    QRect rect() const override { return isValid() ? ItemViewCellRect(View(), Index()) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        const QModelIndex index = Index();
        state = ItemViewCellState(View(), index);
        // A row that cannot be chosen (a line of a list that only shows) is
        // read so, as Qt's own lines are.
        state.selectable = View().selectionMode() != QAbstractItemView::NoSelection &&
                           (index.flags() & Qt::ItemIsSelectable);
        // Built on selectable, so a row that cannot be chosen never reads as selected, whatever
        // the selection model holds.
        state.selected = state.selectable && View().selectionModel() && View().selectionModel()->isSelected(index);
        if (IsTick()) {
            state.checkable = true;
            state.checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Offered only when there is an action to perform. The cast is needed because the caller
        // gets a void pointer and must receive the address of exactly this base.
        if (type == QAccessible::ActionInterface && !actionNames().isEmpty())
            return static_cast<QAccessibleActionInterface*>(this);
        return CCellAccessible::interface_cast(type);
    }
    // A row is chosen (or ticked) by its action, as by the space bar.
    QStringList actionNames() const override
    {
        return IsTick() || View().selectionMode() != QAbstractItemView::NoSelection ? QStringList{toggleAction()}
                                                                                    : QStringList{};
    }

    int rowIndex() const override { return row; }
    bool isSelected() const override { return isValid() && state().selected; }

private:
    void Act(const QString& action) override
    {
        if (action != toggleAction() || !isValid())
            return;
        const QModelIndex index = Index();
        // Ticking comes before choosing: a row with a tick box toggles it and leaves the selection
        // alone. A partly checked row becomes checked.
        if (IsTick()) {
            const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            View().model()->setData(index, static_cast<int>(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
            return;
        }
        QItemSelectionModel* selection = View().selectionModel();
        if (!selection || View().selectionMode() == QAbstractItemView::NoSelection)
            return;
        // A chosen row is released, even in a single-selection list. With row 1 chosen, acting on
        // row 3 leaves only row 3 in single selection, and rows 1 and 3 in the other modes.
        if (selection->isSelected(index))
            selection->select(index, QItemSelectionModel::Deselect);
        else if (View().selectionMode() == QAbstractItemView::SingleSelection)
            selection->select(index, QItemSelectionModel::ClearAndSelect);
        else
            selection->select(index, QItemSelectionModel::Select);
    }

    QListView& View() const { return *static_cast<QListView*>(owner.data()); }
    // Built for each use, since a plain model index must not be kept across changes to the model.
    QModelIndex Index() const { return View().model()->index(row, View().modelColumn(), View().rootIndex()); }
    bool IsHeading() const override { return false; }
    bool IsTick() const override
    {
        // The validity test must come first, as the flags are read through the model.
        return isValid() && (View().model()->flags(Index()) & Qt::ItemIsUserCheckable);
    }

    int row;
};

class ListViewAccessible : public CWidgetAccessible {
public:
    explicit ListViewAccessible(QListView* view) : CWidgetAccessible(view, QAccessible::List) {}

    // A drop list's rows are the drop list's, not those of the window that
    // pops them up.
    QAccessibleInterface* parent() const override
    {
        if (QComboBox* box = DropListOf(View()))
            return QAccessible::queryAccessibleInterface(box);
        return CWidgetAccessible::parent();
    }
    int childCount() const override { return View().model() ? View().model()->rowCount(View().rootIndex()) : 0; }
    QAccessibleInterface* child(int at) const override
    {
        return at >= 0 && at < childCount() ? Part(at) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        // An interface that is not among the kept parts has no key and gives -1, as does a kept
        // row now past the end of the list.
        const int* row = parts.KeyOf(wanted);
        return row && wanted->isValid() ? *row : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildContaining(*this, x, y); }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = View().currentIndex();
        // The current row counts as focused only while the view is visible and has the keyboard
        // focus; otherwise the base class answers.
        if (View().isVisible() && View().hasFocus() && current.isValid())
            return Part(current.row());
        return CWidgetAccessible::focusChild();
    }

private:
    QListView& View() const { return *static_cast<QListView*>(widget()); }
    QAccessibleInterface* Part(int row) const
    {
        // Asking for the same row again gives the same interface, which is what lets
        // indexOfChild() recognise it.
        return parts.Get(row, [this, row] { return new ListViewRowAccessible(&View(), row); });
    }

    // Keyed by row number, not by content: after a sort or a removal the same interface speaks for
    // whichever row took that place.
    CAccessibleParts<int> parts;
};

}  // namespace

void InstallListViewAccessibility()
{
    InstallOwnInterface<QListView, ListViewAccessible>();
}

}  // namespace MFCUtil
