#include "setup/wizard/StatusTreeAccessible.h"

#include "setup/wizard/StatusTree.h"
#include "uiframework/controls/LeafAccessible.h"
#include "uiframework/controls/PressRule.h"
#include "uiframework/controls/ReaderEvents.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPersistentModelIndex>

#include <algorithm>

#include <unordered_map>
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
    void doAction(const QString& action) override
    {
        if (QTreeWidgetItem* item = Item(); item && action == toggleAction() && MFCUtil::TakesPress(Tree()))
            Tree().Toggle(item);
    }

private:
    CStatusTree& Tree() const { return *static_cast<CStatusTree*>(owner.data()); }

    QPersistentModelIndex index;
};

// The tree's children are numbered as the view numbers them in its own
// events: the (hidden) header first, then each shown row from the top.
class StatusTreeAccessible : public QAccessibleWidget {
public:
    explicit StatusTreeAccessible(CStatusTree* tree) : QAccessibleWidget(tree, QAccessible::Tree) {}
    ~StatusTreeAccessible() override
    {
        for (const auto& [item, id] : items)
            QAccessible::deleteAccessibleInterface(id);
    }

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
        return QAccessibleWidget::focusChild();
    }

    // The item's interface, made once and kept while the item lives.
    QAccessibleInterface* ItemInterface(QTreeWidgetItem* item) const
    {
        if (const auto found = items.find(item); found != items.end()) {
            auto* known = static_cast<StatusItemAccessible*>(QAccessible::accessibleInterface(found->second));
            if (known && known->Item() == item)
                return known;
            // An item deleted and another made at its address.
            QAccessible::deleteAccessibleInterface(found->second);
            items.erase(found);
        }
        auto* made = new StatusItemAccessible(&Tree(), item);
        items[item] = QAccessible::registerAccessibleInterface(made);
        return made;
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

    mutable std::unordered_map<QTreeWidgetItem*, QAccessible::Id> items;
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
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&tree);
    if (made && !dynamic_cast<StatusTreeAccessible*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        QAccessible::queryAccessibleInterface(&tree);
    }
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
