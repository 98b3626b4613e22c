/*
 * Keeps a tree of settings folders and a list of one folder's items in step while item trees come
 * and go. Additions go to the tree alone; removals first take the list off the folders concerned,
 * then drop the tree row, then show the tree's remaining selection. Searching and stepping back or
 * forward are handed to the tree, and column switches to the list.
 */
#include "ui/properties/ExplorerView.h"

#include "model/items/Item.h"
#include "ui/properties/ExplorerRightList.h"
#include "ui/properties/ItemImages.h"
#include "ui/properties/PropertyTree.h"
#include "uiframework/controls/SplitterView.h"

#include <QSignalBlocker>
#include <QTreeWidgetItem>

namespace {

// The root counts as inside itself, and a null item is inside nothing.
bool IsInside(const CItem* item, const CItem& root)
{
    for (; item; item = item->GetParent())
        if (item == &root)
            return true;
    return false;
}

}  // namespace

// The tree's initialiser uses the list, which works because list is declared before tree in the
// class.
CExplorerView::CExplorerView(QWidget* parent)
    : list(new CExplorerRightList()), tree(new CPropertyTree(list, false))
{
    splitter = new MFCUtil::CSplitterView("Explorer", tree, list, false, true, false, false, parent);
    splitter->setObjectName(QStringLiteral("Explorer"));
    tree->setObjectName(QStringLiteral("Settings Tree"));
    list->setObjectName(QStringLiteral("Settings List"));
    // What a screen reader calls the two panes.
    tree->setAccessibleName(QStringLiteral("Settings folders"));
    list->setAccessibleName(QStringLiteral("Settings"));
    // The list is shown once more with its own folder, so that its columns
    // follow that folder from the start.
    list->SetFolder(list->GetFolder());
}

QWidget* CExplorerView::GetWindow()
{
    return splitter;
}

void CExplorerView::AddToItemTree(CItem& root)
{
    CItem* parent = root.GetParent();
    if (!parent) {
        tree->SetRoot(&root);
        return;
    }
    // Adding a tree that is already shown does nothing, so no second row appears.
    if (tree->FindTreeItem(&root))
        return;
    // Folders directly below the root are inserted without a parent row. If the parent is neither
    // the root nor shown in the tree, nothing is added.
    if (parent == tree->GetRoot()) {
        tree->InsertFolder(&root, nullptr, -1);
    } else if (QTreeWidgetItem* under = tree->FindTreeItem(parent)) {
        tree->InsertFolder(&root, under, -1);
    }
}

void CExplorerView::RemoveFromItemTree(CItem& root)
{
    // Done before the tree is touched, and even if the root has no row there, so that the list
    // does not keep a folder about to be deleted.
    if (IsInside(list->GetFolder(), root))
        list->SetFolder(nullptr);
    if (&root == tree->GetRoot()) {
        tree->SetRoot(nullptr);
        return;
    }
    QTreeWidgetItem* item = tree->FindTreeItem(&root);
    if (!item)
        return;
    {
        // The selection leaving a folder that goes is not history.
        const QSignalBlocker quiet(tree);
        // Deleting a QTreeWidgetItem takes it out of the tree together with the rows below it.
        delete item;
    }
    // The tree's signals were blocked during the deletion, so the list is given the current
    // selection explicitly.
    list->SetFolder(tree->GetSelectedFolder());
}

void CExplorerView::RefreshPropertyTree()
{
    tree->SetRoot(CItem::GetRoot());
}

void CExplorerView::ShowFolder(CItem* folder)
{
    list->SetFolder(folder);
}

bool CExplorerView::CanStep(bool forward) const
{
    CUndo& history = tree->GetHistory();
    return forward ? history.GetRedoCount() > 0 : history.GetUndoCount() > 0;
}

void CExplorerView::Step(bool forward)
{
    if (forward)
        tree->GetHistory().Redo();
    else
        tree->GetHistory().Undo();
}

void CExplorerView::SetFolderIcon(CItem& folder, int iconId)
{
    if (QTreeWidgetItem* item = tree->FindTreeItem(&folder))
        item->setIcon(0, ItemImage(iconId));
}

bool CExplorerView::FindNext(const Util::String& text, unsigned flags, bool restart, QRect& found)
{
    // A null start means searching from the top.
    QTreeWidgetItem* start = restart || !lastFound ? nullptr : tree->FindTreeItem(lastFound);
    int row = -1;
    QTreeWidgetItem* item = tree->FindNext(text, flags, start, row);
    if (!item)
        return false;
    lastFound = CPropertyTree::GetFolder(item);
    // A row of 0 or more is a match in the list, otherwise the folder itself matched. Both
    // rectangles are converted to screen coordinates because the panes have separate viewports.
    if (row >= 0) {
        const QRect cell = list->GetCellRect(row, -1);
        found = QRect(list->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    } else {
        // Scrolling moves the rows, so it has to precede reading the rectangle.
        tree->scrollToItem(item);
        const QRect cell = tree->visualItemRect(item);
        found = QRect(tree->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    return true;
}

bool CExplorerView::IsColumnVisible(int index) const
{
    return list->IsColumnVisible(index);
}

void CExplorerView::SetColumnVisible(int index, bool on)
{
    list->SetColumnVisible(index, on);
}
