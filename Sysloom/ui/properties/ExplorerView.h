#pragma once

// The explorer of the main window's advanced view: the settings tree on the
// left and the list of the folder chosen in it on the right, in a splitter
// that keeps its bar and panes in the settings ("Explorer"). The model adds
// and removes its item trees through the main window, which passes them here;
// Back and Forward walk the folders chosen in the tree.

#include "ui/pageinfo/MainWindowParts.h"

class CExplorerRightList;
class CPropertyTree;

namespace MFCUtil {
class CSplitterView;
}

class CExplorerView final : public IExplorerPart {
public:
    explicit CExplorerView(QWidget* parent);

    QWidget* GetWindow() override;
    // The settings root becomes the tree's root; a product's item tree is
    // added under its parent folder.
    void AddToItemTree(CItem& root) override;
    // The item tree is about to be deleted: its folders leave the tree, and
    // the list lets go of a folder inside it.
    void RemoveFromItemTree(CItem& root) override;
    void RefreshPropertyTree() override;
    void ShowFolder(CItem* folder) override;
    bool CanStep(bool forward) const override;
    void Step(bool forward) override;
    void SetFolderIcon(CItem& folder, int iconId) override;
    // Walks the tree from the folder found last (from its top when restart or
    // when that folder is gone); found is the tree row of a matching folder,
    // or the list row of a matching item.
    bool FindNext(const Util::String& text, unsigned flags, bool restart, QRect& found) override;
    bool IsColumnVisible(int index) const override;
    void SetColumnVisible(int index, bool on) override;

    CPropertyTree& GetTree() { return *tree; }
    CExplorerRightList& GetList() { return *list; }

private:
    CExplorerRightList* list;
    CPropertyTree* tree;
    MFCUtil::CSplitterView* splitter;
    // The folder the next Find goes on from, while the tree shows it.
    const CItem* lastFound = nullptr;
};
