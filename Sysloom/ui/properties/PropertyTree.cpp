/*
 * Shows the folders below a root item as a tree and keeps a property list on the selected one.
 * SetRoot rebuilds all nodes, each of which carries a pointer to its folder, and
 * OnSelectionChanged passes a new selection to the list and records the old one for undo.
 * Searching, switching optional folders, reverting and renaming start from a node and act on its
 * folder. Node pointers become invalid when the tree is rebuilt, so stored ones are looked up with
 * ContainsItem before they are selected again.
 */
#include "ui/properties/PropertyTree.h"

#include "model/items/FolderItem.h"
#include "model/items/ItemType.h"
#include "model/products/ItemTreeView.h"
#include "model/products/SourceTable.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/ItemImages.h"
#include "ui/properties/MenuStates.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItemIterator>

#include <memory>

using namespace MFCUtil;

namespace {

// The check images of optional folders, each with its counterpart.
bool IsCheckImage(int id)
{
    return id == 418 || id == 419 || id == 440 || id == 442;
}

}  // namespace

void CTreeUndo::SaveState(void* state)
{
    // During a selection change currentItem() is already the new node, so changingFrom supplies
    // the one being left.
    QTreeWidgetItem* item = tree.changingFrom ? tree.changingFrom : tree.currentItem();
    *static_cast<QTreeWidgetItem**>(state) = item;
}

void CTreeUndo::RestoreState(const void* state)
{
    QTreeWidgetItem* item = *static_cast<QTreeWidgetItem* const*>(state);
    // A folder removed since (the tree was rebuilt) is not selected again.
    if (item && tree.ContainsItem(item))
        tree.setCurrentItem(item);
}

CPropertyTree::CPropertyTree(CPropertyList* list, bool showAll, QWidget* parent)
    : CLabelEditTree(parent), history(std::make_unique<CTreeUndo>(*this)), showAll(showAll),
      list(list)
{
    setRootIsDecorated(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt's own editing is off because BeginRename opens the label editor itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::currentItemChanged, this, &CPropertyTree::OnSelectionChanged);
}

CPropertyTree::~CPropertyTree()
{
    // The editor's callback refers to this tree, so the editor is closed while the tree still
    // exists.
    CloseLabelEditor();
}

CItem* CPropertyTree::GetFolder(const QTreeWidgetItem* item)
{
    return static_cast<CItem*>(GetItemData(item));
}

CItem* CPropertyTree::GetSelectedFolder() const
{
    return GetFolder(currentItem());
}

// Compares pointers only and never reads the given node, so a pointer to a deleted one can be
// passed.
bool CPropertyTree::ContainsItem(const QTreeWidgetItem* item) const
{
    for (QTreeWidgetItemIterator at(const_cast<CPropertyTree*>(this)); *at; ++at) {
        if (*at == item)
            return true;
    }
    return false;
}

// Null means that the folder has no node, for instance because it is invisible and showAll is off.
QTreeWidgetItem* CPropertyTree::FindTreeItem(const CItem* folder) const
{
    for (QTreeWidgetItemIterator at(const_cast<CPropertyTree*>(this)); *at; ++at) {
        if (GetFolder(*at) == folder)
            return *at;
    }
    return nullptr;
}

void CPropertyTree::SetRoot(CItem* newRoot)
{
    root = newRoot;
    // The state has to be taken before clear() removes the nodes it describes; it is restored once
    // the new ones are in place.
    const std::unique_ptr<CTreeState> state(GetTreeState());
    // Clearing and restoring move the current node. The flag keeps OnSelectionChanged from
    // recording those moves and refilling the list for each; the list is set once at the end.
    rebuilding = true;
    clear();
    if (root) {
        // The root gets no node of its own: its child folders become the top level, and children
        // that are not folders are left out.
        for (CItem* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (child->IsFolder())
                InsertFolder(child, nullptr, -1);
        }
    }
    RestoreTreeState(state.get());
    rebuilding = false;
    if (list)
        list->SetFolder(GetSelectedFolder());
}

QTreeWidgetItem* CPropertyTree::InsertFolder(CItem* folder, QTreeWidgetItem* parent, int position)
{
    // A hidden folder takes its whole branch with it, since its children are inserted only from
    // here.
    if (!folder || (!showAll && !folder->IsVisible()))
        return nullptr;
    QTreeWidgetItem* under = parent ? parent : invisibleRootItem();
    // The new node goes after the child at this position. With -1 or a position past the end no
    // such child is named, as in SetRoot and in the recursion below.
    QTreeWidgetItem* after = position >= 0 && position < under->childCount() ? under->child(position) : nullptr;
    QTreeWidgetItem* item = InsertItem(folder->GetName(), folder, 0, parent, after);
    item->setIcon(0, ItemImage(folder->GetImageIndex()));
    // The folder keeps a pointer to its node, which each rebuild replaces with the new one.
    if (CFolderItem* asFolder = folder->AsFolder())
        asFolder->SetTreeItem(item);
    for (CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->IsFolder())
            InsertFolder(child, item, -1);
    }
    return item;
}

void CPropertyTree::OnSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (rebuilding)
        return;
    // The node being left may have been removed already, and then there is nothing to go back to.
    if (previous && ContainsItem(previous)) {
        // Set only around Push, so that SaveState uses the current node at any other time.
        changingFrom = previous;
        history->Push();
        changingFrom = nullptr;
    }
    CItem* folder = GetFolder(current);
    if (list)
        list->SetFolder(folder);
    if (current)
        setFocus();
}

void CPropertyTree::showEvent(QShowEvent* event)
{
    CTreeCtrlBase::showEvent(event);
    // The list may have been given another folder while the tree was hidden. If it already shows
    // the right one it is not rebuilt.
    if (list && GetSelectedFolder() && list->GetFolder() != GetSelectedFolder())
        list->SetFolder(GetSelectedFolder());
}

// Goes to the first child, else to the next sibling, else to the next sibling of the nearest
// ancestor that has one. If A holds B and C and is followed by D, the order is A, B, C, D. Null
// marks the end.
QTreeWidgetItem* CPropertyTree::NextInPreorder(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    if (item->childCount() > 0)
        return item->child(0);
    for (QTreeWidgetItem* at = item; at && at != invisibleRootItem(); at = at->parent()) {
        // Qt gives a top-level node no parent, so the invisible root stands in and its siblings
        // are found the same way.
        QTreeWidgetItem* parent = at->parent() ? at->parent() : invisibleRootItem();
        const int index = parent->indexOfChild(at);
        if (index + 1 < parent->childCount())
            return parent->child(index + 1);
    }
    return nullptr;
}

QTreeWidgetItem* CPropertyTree::PrevInPreorder(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    if (item == invisibleRootItem()) {
        QTreeWidgetItem* last = item;
        while (last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        return last;
    }
    if (item->childCount() > 0)
        return item->child(item->childCount() - 1);
    for (QTreeWidgetItem* at = item; at && at != invisibleRootItem(); at = at->parent()) {
        QTreeWidgetItem* parent = at->parent() ? at->parent() : invisibleRootItem();
        const int index = parent->indexOfChild(at);
        if (index > 0)
            return parent->child(index - 1);
    }
    return nullptr;
}

bool CPropertyTree::MatchText(const Util::String& name, const Util::String& text, unsigned flags)
{
    const bool matchCase = flags & FR_MATCHCASE;
    // Whole word means that the entire name equals the text, not that the word occurs somewhere in
    // it.
    if (flags & FR_WHOLEWORD)
        return matchCase ? name == text : name.CompareNoCase(text.c_str()) == 0;
    if (matchCase)
        return name.find(text) != Util::String::npos;
    // MakeLower is called on copies so that the caller's strings keep their case.
    Util::String lowerName = name;
    Util::String lowerText = text;
    return lowerName.MakeLower().find(lowerText.MakeLower()) != Util::String::npos;
}

// Searches from the node after start, so passing the last hit finds the next one. The search does
// not wrap round; null means no further match. The row is that of a matching item in the list and
// stays -1 when the folder's own name matched.
QTreeWidgetItem* CPropertyTree::FindNext(const Util::String& text, unsigned flags, QTreeWidgetItem* start, int& row)
{
    row = -1;
    if (!start)
        start = invisibleRootItem();
    const bool down = flags & FR_DOWN;
    for (QTreeWidgetItem* item = down ? NextInPreorder(start) : PrevInPreorder(start); item;
         item = down ? NextInPreorder(item) : PrevInPreorder(item)) {
        CItem* folder = GetFolder(item);
        if (!folder)
            continue;
        if (MatchText(folder->GetName(), text, flags)) {
            setCurrentItem(item);
            return item;
        }
        // A folder's name is tried before the items in it. Child folders are skipped here because
        // they have nodes of their own.
        for (CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (child->IsFolder() || !MatchText(child->GetName(), text, flags))
                continue;
            // Selecting the node fills the list with the folder's rows through OnSelectionChanged,
            // so it must come before the search for the row.
            setCurrentItem(item);
            if (list) {
                // A matching item without a row, such as an invisible one the list leaves out,
                // still selects its folder, but row stays -1.
                for (int at = 0; at < list->GetRowCount(); ++at) {
                    if (list->GetItemObject(at) == child) {
                        list->SelectRow(at);
                        row = at;
                        break;
                    }
                }
            }
            return item;
        }
    }
    return nullptr;
}

bool CPropertyTree::CanPaste() const
{
    CItem* folder = GetSelectedFolder();
    CFolderItem* asFolder = folder ? folder->AsFolder() : nullptr;
    return asFolder && asFolder->IsPasteable();
}

int CPropertyTree::GetHelpText(const QPoint& point, Util::String& text)
{
    CItem* folder = GetFolder(itemAt(viewport()->mapFrom(this, point)));
    if (!folder)
        return 0;
    text = folder->GetTooltip();
    // The identifier is made from the folder's address; setting the lowest bit keeps it from being
    // 0, which means no tooltip.
    return text.empty() ? 0 : static_cast<int>(reinterpret_cast<std::uintptr_t>(folder) & 0x7FFFFFFF) | 1;
}

// --- optional folders ---

bool CPropertyTree::IsImageHit(QTreeWidgetItem* item, const QPoint& point) const
{
    const QRect rectangle = visualItemRect(item);
    // The image reaches 4 pixels past the icon's width: with a left edge of 20 and icons of 16, a
    // press from x = 20 to 39 hits it.
    return rectangle.contains(point) && point.x() < rectangle.left() + iconSize().width() + 4;
}

void CPropertyTree::ToggleOptionalFolder(QTreeWidgetItem* item)
{
    CItem* folder = GetFolder(item);
    COptionalFolderItem* optional = folder ? folder->AsOptionalFolder() : nullptr;
    // Only a writable optional folder that currently shows a check image can be switched.
    if (!optional || !optional->IsWritable() || !IsCheckImage(optional->GetImageIndex()))
        return;
    // A value of 0 means absent, so the folder becomes present, and any other value makes it
    // absent. The image is read again afterwards because it depends on this state.
    optional->SetPresent(optional->GetValue() == 0);
    item->setIcon(0, ItemImage(optional->GetImageIndex()));
    GetItemTreeView().ShowFolder(folder);
}

void CPropertyTree::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    // Space still goes on to the base class after switching the folder, while F2 ends here.
    if (item && event->key() == Qt::Key_Space) {
        ToggleOptionalFolder(item);
        GetItemTreeView().ShowFolder(GetFolder(item));
    } else if (item && event->key() == Qt::Key_F2) {
        BeginRename();
        return;
    }
    CTreeCtrlBase::keyPressEvent(event);
}

void CPropertyTree::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(point);
    // The base class handles the press first, so the pressed folder is selected before it is
    // switched.
    CTreeCtrlBase::mousePressEvent(event);
    if (item && event->button() == Qt::LeftButton && IsImageHit(item, point))
        ToggleOptionalFolder(item);
}

// --- revert to defaults ---

bool CPropertyTree::DiffersFromDefaults(CItem* folder)
{
    if (!folder)
        return false;
    // The visitor returns true for an item that does not count as different, and the first false
    // makes the result true. Items without addresses, plain folders and source key folders are
    // passed over.
    return !folder->Visit([](CItem* item, void*) {
        return item->GetAddressCount() == 0 || (item->IsFolder() && !item->AsOptionalFolder()) ||
               IsSourceKeyFolder(item) || item->GetText() == item->GetDefaultText();
    });
}

void CPropertyTree::RevertToDefaults(QTreeWidgetItem* item)
{
    CItem* folder = GetFolder(item);
    if (!folder)
        return;
    // A source folder stays as the system's sources have it: a free key's
    // folder switched on would come back from the file as a phantom source.
    folder->Visit([](CItem* each, void*) {
        if (each->GetAddressCount() > 0 && !IsSourceKeyFolder(each))
            each->RestoreDefault();
        // Returning true keeps the visit going through the whole branch.
        return true;
    });
    item->setIcon(0, ItemImage(folder->GetImageIndex()));
    // SetFolder rebuilds the rows even for the folder already shown, so the restored values
    // appear.
    if (list)
        list->SetFolder(folder);
}

void CPropertyTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The point (-1, -1) marks a menu opened from the keyboard, as in MFC; GetContextMenuPoint
    // then finds the node to use.
    QPoint point = event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos();
    QTreeWidgetItem* item = GetContextMenuPoint(point);
    if (!item)
        return;
    // The node is selected before the menu opens, so the list shows the folder the command will
    // act on.
    setCurrentItem(item);
    const std::unique_ptr<QMenu> menu(NewPopupMenu());
    QAction* revert = menu->addAction(QStringLiteral("Re&vert to Defaults"));
    revert->setData(ID_REVERT_TO_DEFAULTS);
    revert->setEnabled(DiffersFromDefaults(GetFolder(item)));
    KeepMenuStates(*menu);
    if (ShowContextMenu(menu.get(), point) == ID_REVERT_TO_DEFAULTS)
        RevertToDefaults(item);
}

// --- renaming ---

bool CPropertyTree::BeginRename()
{
    QTreeWidgetItem* item = currentItem();
    CItem* folder = GetFolder(item);
    CFolderItem* asFolder = folder ? folder->AsFolder() : nullptr;
    // False tells the caller that the folder cannot be renamed and no editor was opened.
    if (!asFolder || !asFolder->IsRenamable())
        return false;
    CItem* nameItem = folder->FindRelative(asFolder->GetNamePath());
    OpenLabelEditor(item, folder, nameItem ? nameItem->GetType() : nullptr, [this, item] {
        renamed = item;
        // The name is saved only on the first attempt. After a clash the editor opens again while
        // savedName is still set, so the original name is kept and not the refused one.
        if (savedName.empty())
            savedName = ToLatin1(item->text(0));
        return savedName;
    });
    return true;
}

void CPropertyTree::OnLabelEditCancelled()
{
    // A name left here would be taken as the saved name of the next folder to be renamed.
    savedName.clear();
    renamed = nullptr;
}

void CPropertyTree::EndRename(const Util::String& name)
{
    QTreeWidgetItem* item = renamed;
    CItem* folder = GetFolder(item);
    if (!folder || !ContainsItem(item))
        return;
    CItem* parent = folder->GetParent();
    bool clash = false;
    for (CItem* sibling = parent ? parent->GetFirstChild() : nullptr; sibling && !clash;
         sibling = sibling->GetNextSibling()) {
        // Case is ignored, so "Main" clashes with "MAIN". Invisible siblings and the folder itself
        // do not count, and a folder without a parent has no siblings to clash with.
        clash = sibling != folder && sibling->IsVisible() && sibling->GetName().CompareNoCase(name.c_str()) == 0;
    }
    if (clash) {
        const Util::String text =
            Util::String::Format("The name \"%s\" is already in use.\nPlease choose a unique name.", name.c_str());
        // OK leaves savedName and renamed as they are for the next attempt; any other answer puts
        // the saved name back and ends the rename.
        if (ShowMessageBox(ShownText(text), QString(), MB_OKCANCEL | MB_ICONEXCLAMATION, this) == IDOK) {
            // The rename starts again with the saved name.
            RetryLabelEdit([this] { BeginRename(); });
            return;
        }
        item->setText(0, ToQString(savedName));
        folder->SetName(savedName);
        savedName.clear();
        renamed = nullptr;
        return;
    }
    savedName.clear();
    renamed = nullptr;
    folder->SetName(name);
    // The node takes its text from the folder, so it shows the name as the folder now gives it.
    item->setText(0, ToQString(folder->GetName()));
    if (list)
        list->Refresh();
}

#include "moc_PropertyTree.cpp"
