/*
 * Runs a tree of tick boxes over install records and keeps each tick in step with its members, its
 * group, its record and the other tree. A click on the check image or the space bar goes through
 * Toggle to SetCheck, which settles the new state, then works down through CheckChildren and up
 * through UpdateParentCheck. SetImage stores a state, counts it in the parent and tells the screen
 * reader. Model signals drop the counts of departing items and mark the key index stale for the
 * next FindItem.
 */
#include "setup/wizard/StatusTree.h"

#include "setup/engine/InstallInfo.h"
#include "setup/wizard/SimplePages.h"
#include "setup/wizard/StatusPage.h"
#include "setup/wizard/StatusTreeAccessible.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/resources/BitmapResource.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace {

constexpr unsigned yesNoToAllStyle = 7 | MFCUtil::MB_DEFBUTTON2;
// A group with some members ticked shows an enabled box with a partial mark.
constexpr int checkImages[] = {MFCUtil::IDB_CHECK_OFF, MFCUtil::IDB_CHECK_ON, MFCUtil::IDB_CHECK_PARTLY};
// Holds an item's CHECK_ value. An item without it has not been counted in its parent yet.
constexpr int stateRole = Qt::UserRole + 7;

// The downgrade answer shared by both trees for one outermost SetCheck.
int rememberedAnswer = MFCUtil::IDYES;
// How many SetCheck calls are nested right now, over both trees, since one tree's call can reach
// into the other.
int checkDepth = 0;

}  // namespace

CStatusTree::CStatusTree(CStatusPage& page, bool local) : MFCUtil::CTreeCtrlBase(&page), page(page), local(local)
{
    MFCUtil::SetControlId(this, local ? IDC_LOCAL : IDC_DOWNLOADABLE);
    setHeaderHidden(true);
    setAccessibleName(local ? QStringLiteral("Local components") : QStringLiteral("Downloadable components"));
    Setup::RegisterMenuImages();
    InstallStatusTreeAccessibility(*this);
    // Every row is one line beside a check image: a change to an item need not
    // have the view measure it (and, through the column's width, its
    // neighbours) again.
    setUniformRowHeights(true);
    // Changes of rows merely mark the key index stale; the next FindItem rebuilds it once, however
    // many rows came or went.
    const auto itemsChanged = [this] { itemsIndexed = false; };
    connect(model(), &QAbstractItemModel::rowsInserted, this, itemsChanged);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, itemsChanged);
    connect(model(), &QAbstractItemModel::rowsMoved, this, itemsChanged);
    connect(model(), &QAbstractItemModel::layoutChanged, this, itemsChanged);
    // Hooked before the removal, because ForgetItems has to read the items while they are still in
    // the tree.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                // An invalid parent index stands for the top level, whose items hang below the
                // invisible root.
                ForgetItems(parent.isValid() ? itemFromIndex(parent) : invisibleRootItem(), first, last);
            });
    // Clearing the whole tree resets the model without a removal signal per row, so all counts are
    // dropped here at once.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        itemsIndexed = false;
        childrenInState.clear();
    });
}

// The lambdas would otherwise stay connected until the QObject base is destroyed, and could then
// touch the maps after their end.
CStatusTree::~CStatusTree()
{
    // The view empties its model after this tree's own members are gone.
    disconnect(model(), nullptr, this, nullptr);
}

// The item holds a bare pointer to the record that AddItem was given, so the record must outlive
// the item.
CInstallInfo* CStatusTree::GetRecord(const QTreeWidgetItem* item)
{
    return item ? static_cast<CInstallInfo*>(GetItemData(item)) : nullptr;
}

QModelIndex CStatusTree::IndexOf(QTreeWidgetItem* item) const
{
    return indexFromItem(item);
}

QTreeWidgetItem* CStatusTree::ItemAt(const QModelIndex& index) const
{
    return itemFromIndex(index);
}

// A null item and one whose state was never set both read as CHECK_OFF.
int CStatusTree::GetCheck(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, stateRole).toInt() : CHECK_OFF;
}

void CStatusTree::SetImage(QTreeWidgetItem* item, int state)
{
    // An item shown as it stands is left alone: the view would measure it again.
    const QVariant before = item->data(0, stateRole);
    // A new item has no state at all, which is not equal to CHECK_OFF, so the first call from
    // AddItem passes this test and gets the item counted.
    if (before == state)
        return;
    item->setData(0, stateRole, state);
    SetItemIconId(item, checkImages[state]);
    // Takes the item out of its old count before adding it to the new one. In a group of three
    // unticked members, ticking one turns the counts {3, 0, 0} into {2, 1, 0}.
    if (before.isValid())
        CountInParent(item, before.toInt(), -1);
    CountInParent(item, state, 1);
    TellTickChanged(*this, item);
}

// The state is used as an index, so it must be 0, 1 or 2. A parent seen for the first time starts
// with three zeros, and a top-level item has no parent to count in.
void CStatusTree::CountInParent(const QTreeWidgetItem* item, int state, int change)
{
    if (const QTreeWidgetItem* parent = item->parent())
        childrenInState[parent][static_cast<std::size_t>(state)] += change;
}

int CStatusTree::ChildrenIn(const QTreeWidgetItem* parent, int state) const
{
    const auto counted = childrenInState.find(parent);
    return counted == childrenInState.end() ? 0 : counted->second[static_cast<std::size_t>(state)];
}

// Counts are keyed by item address. Entries of deleted items must go, or a new item made at the
// same address would start with the old one's numbers.
void CStatusTree::ForgetItems(QTreeWidgetItem* parent, int first, int last)
{
    const std::function<void(const QTreeWidgetItem*)> forgetBelow = [&](const QTreeWidgetItem* item) {
        childrenInState.erase(item);
        for (int index = 0; index < item->childCount(); ++index)
            forgetBelow(item->child(index));
    };
    for (int row = first; row <= last; ++row) {
        const QTreeWidgetItem* item = parent->child(row);
        // An item that never got a state was never added to the count, so it must not be taken
        // off.
        if (item->data(0, stateRole).isValid())
            CountInParent(item, GetCheck(item), -1);
        forgetBelow(item);
    }
}

CStatusTree& CStatusTree::Other() const
{
    return page.GetTree(!local);
}

QTreeWidgetItem* CStatusTree::AddItem(QTreeWidgetItem* parent, CInstallInfo& record)
{
    Util::String text = record.name;
    if (!(record.installedVersion == Util::Version(0, 0, 0, 0)) && record.installedVersion == record.version)
        text += " [up-to-date]";
    QTreeWidgetItem* item = InsertItem(text, &record, checkImages[CHECK_OFF], parent);
    SetImage(item, CHECK_OFF);
    // Called for an unticked record too, because the group must be judged again with its new
    // member: an unticked item added to a ticked group makes that group partly ticked.
    SetCheck(item, record.selected ? CHECK_ON : CHECK_OFF);
    return item;
}

// A record's key must not change while its item is in the tree, since only changes of rows make
// the index be built again.
QTreeWidgetItem* CStatusTree::FindItem(const Util::String& key) const
{
    if (!itemsIndexed) {
        firstItemOfKey.clear();
        // The iterator goes depth first and emplace keeps an entry that is already there, so of
        // several items with one key the first wins.
        for (QTreeWidgetItemIterator item(const_cast<CStatusTree*>(this)); *item; ++item)
            if (const CInstallInfo* record = GetRecord(*item))
                firstItemOfKey.emplace(record->GetKey(), *item);
        itemsIndexed = true;
    }
    const auto found = firstItemOfKey.find(key);
    return found == firstItemOfKey.end() ? nullptr : found->second;
}

void CStatusTree::SetCheck(QTreeWidgetItem* item, int state)
{
    if (!item)
        return;
    ++checkDepth;
    CInstallInfo* record = GetRecord(item);
    const Util::String key = record ? record->GetKey() : Util::String();
    // The other tree is called with CHECK_OFF, which does not enter this block, so the two trees
    // cannot call each other endlessly.
    if (record && record->isComponent && state == CHECK_ON) {
        if (CInstallInfo* twin = page.Records().Find(key, !local)) {
            twin->selected = false;
            if (QTreeWidgetItem* twinItem = Other().FindItem(key))
                Other().SetCheck(twinItem, CHECK_OFF);
        }
    }
    if (record && state != CHECK_OFF && !local) {
        const QTreeWidgetItem* localItem = Other().FindItem(key);
        const CInstallInfo* localRecord = GetRecord(localItem);
        // After "Yes to All" or "No to All" the question is not put again during this outermost
        // call; a plain Yes or No covers one item. Equal versions do not ask: local 2.1 against
        // 2.0 does, 2.1 against 2.1 does not.
        if (localRecord && localRecord->version > record->version &&
            (rememberedAnswer == MFCUtil::IDYES || rememberedAnswer == MFCUtil::IDNO)) {
            MFCUtil::CMessageBox question(
                Util::String::Format("The local version [%s] is more recent.\nAre you sure you wish to download an "
                                     "older version?",
                                     localRecord->version.ToString(true).c_str())
                    .c_str(),
                record->name.c_str(), yesNoToAllStyle, this);
            rememberedAnswer = question.DoModal();
        }
        // The versions are compared again because a No given for an earlier member is still
        // remembered here, and must not untick a member that is no downgrade.
        if (localRecord && localRecord->version > record->version &&
            (rememberedAnswer == MFCUtil::IDNO || rememberedAnswer == Setup::IDNOTOALL))
            state = CHECK_OFF;
    }
    // Only a component's record follows the tick; the record of a group is left as it is.
    if (record && record->isComponent)
        record->selected = state == CHECK_ON;
    // The order matters. Each member set by CheckChildren recomputes this item on its way up, so a
    // group of three with one refused ends partly ticked, and UpdateParentCheck then carries that
    // result to the groups above.
    SetImage(item, state);
    CheckChildren(item, state != CHECK_OFF);
    UpdateParentCheck(item);
    // After a No or "No to All" the tree keeps its shape. Otherwise ticking opens the item's
    // children, not the item itself, and unticking closes the item.
    if (rememberedAnswer == MFCUtil::IDYES || rememberedAnswer == Setup::IDYESTOALL) {
        if (state != CHECK_OFF) {
            for (int index = 0; index < item->childCount(); ++index)
                item->child(index)->setExpanded(true);
        } else {
            item->setExpanded(false);
        }
    }
    // Only the outermost call forgets the answer, so "to All" spans a whole group but not the next
    // click.
    if (--checkDepth == 0)
        rememberedAnswer = MFCUtil::IDYES;
}

// Goes through the full SetCheck, so each member gets its own handling of the other tree and of
// older versions.
void CStatusTree::CheckChildren(QTreeWidgetItem* item, bool ticked)
{
    for (int index = 0; index < item->childCount(); ++index)
        SetCheck(item->child(index), ticked ? CHECK_ON : CHECK_OFF);
}

void CStatusTree::UpdateParentCheck(QTreeWidgetItem* item)
{
    // A group takes its members' state when they all share it, else it is partly ticked.
    for (QTreeWidgetItem* parent = item->parent(); parent; item = parent, parent = parent->parent()) {
        const int state = GetCheck(item);
        // One partly ticked member settles the matter. Otherwise the count decides: with three
        // children, {0, 3, 0} gives ticked and {1, 2, 0} gives partly ticked.
        const bool alike = state != CHECK_PARTLY && ChildrenIn(parent, state) == parent->childCount();
        SetImage(parent, alike ? state : CHECK_PARTLY);
    }
}

// Removes groups that hold no component at any depth; a null item starts from the invisible root,
// which itself stays. A pointer to a group may dangle after this call.
void CStatusTree::PruneEmptyGroups(QTreeWidgetItem* item)
{
    QTreeWidgetItem* from = item ? item : invisibleRootItem();
    const CInstallInfo* record = GetRecord(item);
    if (record && record->isComponent)
        return;
    // Runs backwards because the call may delete the child, which shifts the later ones. Children
    // go first, so a group emptied here is removed as well.
    for (int index = from->childCount() - 1; index >= 0; --index)
        PruneEmptyGroups(from->child(index));
    if (item && item->childCount() == 0)
        delete item;
}

void CStatusTree::Toggle(QTreeWidgetItem* item)
{
    if (!item)
        return;
    setCurrentItem(item);
    // A partly ticked group counts as ticked here and is cleared by the first toggle.
    SetCheck(item, GetCheck(item) == CHECK_OFF ? CHECK_ON : CHECK_OFF);
    page.UpdateDetails();
}

void CStatusTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && event->button() == Qt::LeftButton) {
        const QRect text = visualItemRect(item);
        // The check image sits at the start of the item's row.
        if (event->position().x() >= text.left() && event->position().x() < text.left() + iconSize().width() + 4) {
            Toggle(item);
            return;
        }
    }
    CTreeCtrlBase::mousePressEvent(event);
}

void CStatusTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && currentItem()) {
        Toggle(currentItem());
        return;
    }
    CTreeCtrlBase::keyPressEvent(event);
}

// Answers 0, which is no command of this menu, for an item without a record.
int CStatusTree::ShowDetailsMenu(QTreeWidgetItem* item)
{
    const CInstallInfo* record = GetRecord(item);
    if (!record)
        return 0;
    // A plain menu: whether "Details" is offered is the tree's own decision, not
    // that of the program's command handlers.
    auto menu = std::make_unique<QMenu>();
    detailsMenuEnabled = !record->description.empty();
    MFCUtil::AppendMenuItem(menu.get(), detailsMenuEnabled ? MFCUtil::MF_STRING : MFCUtil::MF_GRAYED, ID_DETAILS,
                            QStringLiteral("&Details"), Setup::IDB_DETAILS_MENU);
    const int command = page.ShowContextMenu(menu.get(), mapToGlobal(visualItemRect(item).bottomLeft()));
    if (command == ID_DETAILS) {
        CDetailsDialog details(record->description, Util::String::Format("%s Details", record->name.c_str()), this);
        details.DoModal();
    }
    return command;
}

void CStatusTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The point (-1, -1) marks a menu asked for by key, as in the Windows context menu message.
    QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos();
    if (QTreeWidgetItem* item = GetContextMenuPoint(point))
        ShowDetailsMenu(item);
}

#include "moc_StatusTree.cpp"
