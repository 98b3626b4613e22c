#pragma once

// What the model asks of the main window's settings tree: product item trees
// added and removed, and a folder's items shown in the property list.

class CItem;

class IItemTreeView {
public:
    virtual ~IItemTreeView() = default;

    virtual void AddToItemTree(CItem& root) = 0;
    virtual void RemoveFromItemTree(CItem& root) = 0;
    virtual void RefreshPropertyTree() = 0;
    // Shows a folder's items in the main window's property list.
    virtual void ShowFolder(CItem* folder) = 0;
};

// The registered shell's settings tree.
IItemTreeView& GetItemTreeView();
