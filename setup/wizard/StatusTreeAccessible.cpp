#include "setup/wizard/StatusTreeAccessible.h"

#include "setup/wizard/StatusTree.h"
#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/controls/WidgetAccessible.h"

#include <QHeaderView>
#include <QPersistentModelIndex>

#include <algorithm>
#include <vector>

namespace {

// A check box rather than a plain tree item: the desktop's accessibility
// bridge carries a check box's ticked, unticked and partly ticked states, and
// drops whether a tree item can be ticked at all.
class StatusItemAccessible : public MFCUtil::CLeafAccessible {
public:
    StatusItemAccessible(CStatusTree* tree, QTreeWidgetItem* item) : CLeafAccessible(tree), index(tree->IndexOf(item))
    {
    }

    bool isValid() const override { return owner && index.isValid(); }
    QTreeWidgetItem* Item() const { return isValid() ? Tree().ItemAt(index) : nullptr; }

    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QString text(QAccessible::Text kind) const override
    {
        const QTreeWidgetItem* item = Item();
        return item && kind == QAccessible::Name ? item->text(0) : QString();
    }
    QRect rect() const override
    {
        const QTreeWidgetItem* item = Item();
        if (!item)
            return {};
        const QRect area = Tree().visualItemRect(item);
        return QRect(Tree().viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QTreeWidgetItem* item = Item();
        if (!item) {
            state.invisible = true;
            return state;
        }
        const int tick = Tree().GetCheck(item);
        state.checkable = true;
        state.checked = tick == CStatusTree::CHECK_ON;
        state.checkStateMixed = tick == CStatusTree::CHECK_PARTLY;
        state.selectable = true;
        state.focusable = true;
        state.selected = item->isSelected();
        state.focused = Tree().hasFocus() && Tree().currentItem() == item;
        // Only a group opens and closes.
        state.expandable = item->childCount() > 0;
        state.expanded = state.expandable && item->isExpanded();
        state.collapsed = state.expandable && !item->isExpanded();
        state.invisible = !Tree().isVisible() || !Tree().viewport()->rect().intersects(Tree().visualItemRect(item));
        return state;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
private:
    void Act(const QString& action) override
    {
        if (QTreeWidgetItem* item = Item(); item && action == toggleAction())
            Tree().Toggle(item);
    }

    CStatusTree& Tree() const { return *static_cast<CStatusTree*>(owner.data()); }

    QPersistentModelIndex index;
};

// The tree's children are numbered as the view numbers them in its own
// events: the (hidden) header first, then each shown row from the top.
class StatusTreeAccessible : public MFCUtil::CWidgetAccessible {
public:
    explicit StatusTreeAccessible(CStatusTree* tree) : CWidgetAccessible(tree, QAccessible::Tree) {}

    int childCount() const override { return 1 + static_cast<int>(Rows().size()); }
    QAccessibleInterface* child(int at) const override
    {
        if (at == 0)
            return QAccessible::queryAccessibleInterface(Tree().header());
        const std::vector<QTreeWidgetItem*> rows = Rows();
        return at > 0 && at <= static_cast<int>(rows.size()) ? ItemInterface(rows[static_cast<std::size_t>(at - 1)])
                                                              : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* wanted) const override
    {
        if (!wanted)
            return -1;
        if (wanted->object() == Tree().header())
            return 0;
        const std::vector<QTreeWidgetItem*> rows = Rows();
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (ItemInterface(rows[row]) == wanted)
                return static_cast<int>(row) + 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return MFCUtil::ChildContaining(*this, x, y); }
    QAccessibleInterface* focusChild() const override
    {
        if (Tree().hasFocus() && Tree().currentItem())
            return ItemInterface(Tree().currentItem());
        return CWidgetAccessible::focusChild();
    }

    // The item's interface, made once and kept while the item lives.
    QAccessibleInterface* ItemInterface(QTreeWidgetItem* item) const
    {
        if (const auto* known = static_cast<const StatusItemAccessible*>(items.Find(item));
            known && known->Item() != item)
            // The item was deleted and another made at its address.
            items.Release(item);
        return items.Get(item, [this, item] { return new StatusItemAccessible(&Tree(), item); });
    }
    bool IsShown(const QTreeWidgetItem* item) const
    {
        const std::vector<QTreeWidgetItem*> rows = Rows();
        return std::find(rows.begin(), rows.end(), item) != rows.end();
    }

private:
    CStatusTree& Tree() const { return *static_cast<CStatusTree*>(widget()); }
    std::vector<QTreeWidgetItem*> Rows() const
    {
        std::vector<QTreeWidgetItem*> rows;
        for (QTreeWidgetItem* item = Tree().topLevelItemCount() > 0 ? Tree().topLevelItem(0) : nullptr; item;
             item = Tree().itemBelow(item))
            rows.push_back(item);
        return rows;
    }

    MFCUtil::CAccessibleParts<QTreeWidgetItem*> items;
};

QAccessibleInterface* StatusTreeFactory(const QString&, QObject* object)
{
    if (auto* tree = qobject_cast<CStatusTree*>(object))
        return new StatusTreeAccessible(tree);
    return nullptr;
}

}  // namespace

namespace {
void TellOpenedOrClosed(CStatusTree& tree, QTreeWidgetItem* item);
}

void InstallStatusTreeAccessibility(CStatusTree& tree)
{
    // A factory already installed is not added twice.
    QAccessible::installFactory(StatusTreeFactory);
    QObject::connect(&tree, &QTreeWidget::itemExpanded, &tree,
                     [&tree](QTreeWidgetItem* item) { TellOpenedOrClosed(tree, item); });
    QObject::connect(&tree, &QTreeWidget::itemCollapsed, &tree,
                     [&tree](QTreeWidgetItem* item) { TellOpenedOrClosed(tree, item); });
}

namespace {

// Tells the reader that a shown item's state changed, one event per change:
// a bridge that tells one state per event would drop the rest (partly ticked
// behind ticked).
void TellStatesChanged(CStatusTree& tree, QTreeWidgetItem* item, std::initializer_list<QAccessible::State> changes)
{
    if (!MFCUtil::ReaderListens())
        return;
    auto* view = dynamic_cast<StatusTreeAccessible*>(QAccessible::queryAccessibleInterface(&tree));
    if (!view || !view->IsShown(item))
        return;
    for (const QAccessible::State& changed : changes) {
        QAccessibleStateChangeEvent event(view->ItemInterface(item), changed);
        MFCUtil::TellReader(event);
    }
}

// The view tells the reader nothing when a group opens or closes: without
// this it keeps the state it read first.
void TellOpenedOrClosed(CStatusTree& tree, QTreeWidgetItem* item)
{
    QAccessible::State opened;
    opened.expanded = true;
    opened.collapsed = true;
    TellStatesChanged(tree, item, {opened});
}

}  // namespace

void TellTickChanged(CStatusTree& tree, QTreeWidgetItem* item)
{
    QAccessible::State ticked;
    ticked.checked = true;
    QAccessible::State partly;
    partly.checkStateMixed = true;
    TellStatesChanged(tree, item, {ticked, partly});
}
