/*
 * Answers accessibility queries for a CTreeCtrlBase, its headings and its cells. The tree is laid
 * out as a table: ShownRows() flattens the items into rows on each call, so child numbers shift
 * whenever a branch opens or closes. child() and indexOfChild() convert between number and cell
 * and must stay exact inverses. Part() keeps one interface for each item and column, and each cell
 * follows its item through a persistent index.
 */
#include "uiframework/lists/TreeCtrlAccessible.h"

#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/lists/CellAccessible.h"
#include "uiframework/lists/TreeCtrlBase.h"

#include <QHeaderView>
#include <QPersistentModelIndex>

#include <utility>
#include <vector>

namespace MFCUtil {

namespace {

// A heading of the tree (item null), or a column of a shown item.
class TreePartAccessible : public CCellAccessible {
public:
    TreePartAccessible(CTreeCtrlBase* tree, QTreeWidgetItem* item, int column)
        : CCellAccessible(tree, column), index(item ? tree->indexFromItem(item, column) : QModelIndex()),
          heading(!item)
    {
    }

    bool isValid() const override
    {
        // The column test covers headings and cells alike: both turn invalid when the tree loses
        // their column.
        return owner && column < Tree().columnCount() && (IsHeading() || index.isValid());
    }
    // Null for a heading, and for a cell whose item has been deleted.
    QTreeWidgetItem* Item() const { return owner && index.isValid() ? Tree().itemFromIndex(index) : nullptr; }
    bool IsHeadingPart() const { return heading; }

    QAccessible::Role role() const override
    {
        return IsHeading() ? QAccessible::ColumnHeader : QAccessible::TreeItem;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        if (IsHeading())
            return Tree().headerItem() ? Tree().headerItem()->text(column) : QString();
        return index.data().toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        return IsHeading() ? HeadingRect(*Tree().header(), column) : ItemViewCellRect(Tree(), index);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        if (IsHeading()) {
            // A hidden header's parts stay valid and only read invisible, so the numbering of the
            // cells after them does not change.
            state.invisible = !Tree().isVisible() || Tree().isHeaderHidden();
            return state;
        }
        state = ItemViewCellState(Tree(), index);
        state.selected = Tree().selectionModel()->isSelected(index);
        // Item() cannot be null here: a valid part that is not a heading has a valid index.
        const QTreeWidgetItem& item = *Item();
        // Only the first column speaks for the branch, so a row of 3 columns is not announced as
        // expandable three times. An item without children gets none of these states.
        if (column == 0 && item.childCount() > 0) {
            state.expandable = true;
            state.expanded = item.isExpanded();
            state.collapsed = !item.isExpanded();
        }
        if (IsTick()) {
            state.checkable = true;
            state.checked = item.checkState(column) == Qt::Checked;
            // A partly checked item reads as mixed and not as checked.
            state.checkStateMixed = item.checkState(column) == Qt::PartiallyChecked;
        }
        return state;
    }

    // The cell's place in the table: its shown row.
    int rowIndex() const override;
    bool isSelected() const override { return isValid() && Tree().selectionModel()->isSelected(index); }

private:
    void Act(const QString& action) override
    {
        // Headings and deleted items have no item and are passed over. A partly checked cell
        // becomes checked, and only this column's tick changes.
        if (QTreeWidgetItem* item = Item(); item && IsTick() && action == toggleAction())
            item->setCheckState(column, item->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

    CTreeCtrlBase& Tree() const { return *static_cast<CTreeCtrlBase*>(owner.data()); }
    bool IsHeading() const override { return heading; }
    bool IsTick() const override
    {
        const QTreeWidgetItem* item = Item();
        return item && (item->flags() & Qt::ItemIsUserCheckable);
    }

    // Persistent, so it follows the item when rows are inserted, removed or sorted around it, and
    // turns invalid when the item goes.
    QPersistentModelIndex index;
    // Kept apart from the index, because a cell whose item was deleted has an invalid index too
    // and would otherwise pass for a heading.
    bool heading;
};

// The shown items from the top, as the view counts its rows.
std::vector<QTreeWidgetItem*> ShownRows(const CTreeCtrlBase& tree)
{
    std::vector<QTreeWidgetItem*> rows;
    QTreeWidgetItem* item = nullptr;
    // Finds the first top-level item that is not hidden, where the walk downwards can start.
    for (int top = 0; top < tree.topLevelItemCount() && !item; ++top)
        if (!tree.topLevelItem(top)->isHidden())
            item = tree.topLevelItem(top);
    // itemBelow() enters open branches and skips closed ones: A, open with A1 and A2, followed by
    // B gives A, A1, A2, B; with A closed it gives A, B. It returns null after the last.
    for (; item; item = tree.itemBelow(item))
        rows.push_back(item);
    return rows;
}

int TreePartAccessible::rowIndex() const
{
    // The result is -1 for a heading, a deleted item, or an item that is hidden or inside a closed
    // branch. Each call walks the shown rows anew.
    const QTreeWidgetItem* item = Item();
    const std::vector<QTreeWidgetItem*> rows = item ? ShownRows(Tree()) : std::vector<QTreeWidgetItem*>{};
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row] == item)
            return static_cast<int>(row);
    return -1;
}

// The children are numbered as the view numbers them in its own events: the
// headings first (shown or not), then the shown rows' cells, row by row.
class TreeAccessible : public CWidgetAccessible {
public:
    explicit TreeAccessible(CTreeCtrlBase* tree) : CWidgetAccessible(tree, QAccessible::Tree) {}

    int childCount() const override
    {
        // The extra row is the headings: 4 shown rows of 3 columns make (1 + 4) * 3 = 15 children.
        return (1 + static_cast<int>(ShownRows(Tree()).size())) * Tree().columnCount();
    }
    QAccessibleInterface* child(int at) const override
    {
        const int columns = Tree().columnCount();
        // Without columns the divisions below would be by zero.
        if (at < 0 || columns == 0)
            return nullptr;
        // With 3 columns, child 7 is row 7 / 3 - 1 = 1 and column 7 % 3 = 1, the second cell of
        // the second shown row. Child 2 gives row -1, the third heading.
        const int row = at / columns - 1;
        if (row < 0)
            return Part(nullptr, at % columns);
        const std::vector<QTreeWidgetItem*> rows = ShownRows(Tree());
        return row < static_cast<int>(rows.size()) ? Part(rows[static_cast<std::size_t>(row)], at % columns)
                                                   : nullptr;
    }
    // From the cell's place, as child() counts: the shown rows are walked once.
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        // The cast is sound only because a key was found, which shows that the interface is one
        // Part() made.
        const auto* cell = parts.KeyOf(wanted) ? static_cast<const TreePartAccessible*>(wanted) : nullptr;
        if (!cell || !cell->isValid())
            return -1;
        // Headings fill the first numbers, so a heading's number is its column.
        if (cell->IsHeadingPart())
            return cell->columnIndex();
        const int row = cell->rowIndex();
        // Reverses child(): row 1, column 1 of 3 columns gives (1 + 1) * 3 + 1 = 7. A cell inside
        // a closed branch has no number.
        return row < 0 ? -1 : (row + 1) * Tree().columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildContaining(*this, x, y); }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = Tree().currentIndex();
        // The focused child is the current cell, and only while the tree itself has the keyboard
        // focus.
        if (Tree().hasFocus() && current.isValid())
            return Part(Tree().itemFromIndex(current), current.column());
        return CWidgetAccessible::focusChild();
    }

private:
    CTreeCtrlBase& Tree() const { return *static_cast<CTreeCtrlBase*>(widget()); }

    // The interface of an item's column (a heading for no item), made once and
    // kept while the item lives.
    QAccessibleInterface* Part(QTreeWidgetItem* item, int column) const
    {
        // Headings share the null item and differ by column.
        const std::pair<QTreeWidgetItem*, int> place(item, column);
        // A deleted item leaves its part with an invalid index, so Item() returns null and differs
        // from the new item. For a heading both sides are null and the part is kept.
        if (const auto* known = static_cast<const TreePartAccessible*>(parts.Find(place));
            known && known->Item() != item)
            // The item was deleted and another made at its address.
            parts.Release(place);
        return parts.Get(place, [this, item, column] { return new TreePartAccessible(&Tree(), item, column); });
    }

    // The item's address serves only as a key here and is never dereferenced through it, so an
    // entry may outlast its item.
    CAccessibleParts<std::pair<QTreeWidgetItem*, int>> parts;
};

}  // namespace

void InstallTreeAccessibility()
{
    InstallOwnInterface<CTreeCtrlBase, TreeAccessible>();
}

}  // namespace MFCUtil
