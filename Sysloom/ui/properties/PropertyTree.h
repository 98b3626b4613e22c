#pragma once

// The left-hand tree of the explorer view: the folders of the document's
// settings tree. Selecting a folder shows its items in the attached list;
// every selection change is remembered, so that Back and Forward walk the
// folders visited. Folders can be renamed (a name already used by a visible
// sibling is refused), optional folders switched on and off with Space or a
// click on their check image, a folder's items reverted to their defaults,
// and names searched.

#include "foundation/String.h"
#include "ui/properties/LabelEditTree.h"
#include "ui/properties/Undo.h"

#include <memory>

class CItem;
class CPropertyList;
class CPropertyTree;
class QTreeWidgetItem;

// The tree's navigation history: a snapshot is the selected tree item.
class CTreeUndo : public CUndo {
public:
    explicit CTreeUndo(CPropertyTree& tree) : tree(tree) {}

protected:
    std::size_t GetStateSize() const override { return sizeof(QTreeWidgetItem*); }
    void RestoreState(const void* state) override;
    void SaveState(void* state) override;

private:
    CPropertyTree& tree;
};

class CPropertyTree : public CLabelEditTree {
    Q_OBJECT

public:
    // The find flags: search down, whole names only, case as typed.
    enum : unsigned { FR_DOWN = 1, FR_WHOLEWORD = 2, FR_MATCHCASE = 4 };
    // The context menu's command.
    enum : int { ID_REVERT_TO_DEFAULTS = 32416 };

    // list may be null; showAll shows folders that are not visible too.
    CPropertyTree(CPropertyList* list, bool showAll, QWidget* parent = nullptr);
    ~CPropertyTree() override;

    // Shows the folder children of the root, keeping the expanded and the
    // selected folders by name.
    virtual void SetRoot(CItem* root);
    // Inserts the folder and its folder children under parent (the top level
    // for null), after the child at position (last for a negative one).
    QTreeWidgetItem* InsertFolder(CItem* folder, QTreeWidgetItem* parent, int position);

    // The walk of the find: a folder before its children; null past the end.
    QTreeWidgetItem* NextInPreorder(QTreeWidgetItem* item) const;
    QTreeWidgetItem* PrevInPreorder(QTreeWidgetItem* item) const;
    static bool MatchText(const Util::String& name, const Util::String& text, unsigned flags);
    // Finds the next folder or item name after (or before) start (the tree's
    // root item for null) and selects it; row is the attached list's row of a
    // matching item, -1 for a folder. Null when nothing matches.
    QTreeWidgetItem* FindNext(const Util::String& text, unsigned flags, QTreeWidgetItem* start, int& row);

    static CItem* GetFolder(const QTreeWidgetItem* item);
    CItem* GetSelectedFolder() const;
    QTreeWidgetItem* FindTreeItem(const CItem* folder) const;
    bool ContainsItem(const QTreeWidgetItem* item) const;
    // Back and Forward of the explorer view.
    CUndo& GetHistory() { return *history; }
    CItem* GetRoot() const { return root; }
    CPropertyList* GetAttachedList() const { return list; }

    // Starts renaming the selected folder; false when it cannot be renamed.
    bool BeginRename();
    const Util::String& GetSavedName() const { return savedName; }
    // Switches an optional folder's presence (a mutable one with a check image)
    // and shows it in the main window's property list.
    void ToggleOptionalFolder(QTreeWidgetItem* item);
    // Whether any stored item below the folder differs from its default.
    static bool DiffersFromDefaults(CItem* folder);
    void RevertToDefaults(QTreeWidgetItem* item);
    // The paste command is offered for the selected folder.
    bool CanPaste() const;

    int GetHelpText(const QPoint& point, Util::String& text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool IsLabelEditOpen() const override { return renamed != nullptr; }
    void OnLabelEdited(const Util::String& text) override { EndRename(text); }
    void OnLabelEditCancelled() override;

private:
    friend class CTreeUndo;

    void OnSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    // The end of a rename with the label editor's text.
    void EndRename(const Util::String& name);
    bool IsImageHit(QTreeWidgetItem* item, const QPoint& point) const;

    std::unique_ptr<CTreeUndo> history;
    bool showAll;
    CItem* root = nullptr;
    CPropertyList* list;
    Util::String savedName;
    QTreeWidgetItem* renamed = nullptr;
    // The item a selection change leaves, while the change is being pushed.
    QTreeWidgetItem* changingFrom = nullptr;
    bool rebuilding = false;
};
