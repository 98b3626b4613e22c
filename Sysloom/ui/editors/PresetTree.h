#pragma once

// The presets page's tree: the root group, its four groups, and under each
// group the visible presets that play through its speaker layouts. Selecting
// an entry shows its settings in the preset list. From its menu the user
// copies a preset to a free user preset or over another user preset of the
// group, renames and deletes user presets, and reverts a preset or a whole
// group to the defaults.

#include "foundation/String.h"
#include "ui/properties/LabelEditTree.h"

#include <functional>
#include <optional>

class CFolderItem;
class CItem;
class CPresetList;
class CPresetProduct;
class CProduct;
class QMenu;
class QTreeWidgetItem;

class CPresetTree : public CLabelEditTree {
    Q_OBJECT
public:
    // The menu's commands; copying over a preset is ID_COPY plus the target's
    // 1-based position under its group.
    enum : int { ID_COPY = 0x1000, ID_RENAME = 0x2000, ID_DELETE = 0x3000, ID_REVERT = 0x4000, ID_REVERT_ALL = 20480 };

    CPresetTree(CPresetProduct& presets, CProduct& controller, CPresetList* list, QWidget* parent = nullptr);
    ~CPresetTree() override;

    // Called after a preset was deleted or renamed (the page refreshes its
    // mapping list).
    void SetPresetsChanged(std::function<void()> changed) { presetsChanged = std::move(changed); }

    // Rebuilds the tree and selects the root group.
    void Refresh();
    QTreeWidgetItem* GetRootItem() const { return rootItem; }
    QTreeWidgetItem* GetGroupItem(int index) const;
    static CItem* GetFolder(const QTreeWidgetItem* item);
    QTreeWidgetItem* FindTreeItem(const CItem* folder) const;
    // The preset's position in the presets folder; -1 when it is none.
    int GetPresetPosition(const CItem* preset) const;

    // The menu of an entry, its commands greyed as they cannot be carried out now.
    void BuildMenu(QTreeWidgetItem* item, QMenu& menu);
    // Carries out a menu command on the entry.
    void OnCommand(int command, QTreeWidgetItem* item);

    // Copies the entry's preset to a free user preset; the new entry, or null
    // (after telling the user) when no copy was made.
    QTreeWidgetItem* CopyToNew(QTreeWidgetItem* item);
    // Writes the source's settings over the target user preset; the new entry.
    QTreeWidgetItem* CopyOver(QTreeWidgetItem* source, QTreeWidgetItem* target);
    // Asks, then deletes a user preset; false when nothing was deleted.
    bool DeletePreset(QTreeWidgetItem* item);
    // Asks, then reverts every preset of the entry's group.
    void RevertAll(QTreeWidgetItem* item);
    // Every item of the entry's preset but its name back to the default.
    void RevertPreset(QTreeWidgetItem* item);
    // A free user preset beside the preset (one that can be pasted over and is
    // not shown); null when all are in use.
    CFolderItem* FindFreeUserPreset(CItem* preset) const;
    // A name for a copy of base, at most maxLength characters (no limit for 0),
    // unlike the name of any preset: base's digits at the end counted up, else
    // " 2", " 3"... with the stem shortened to fit. None when no such name exists.
    std::optional<Util::String> MakeUniqueName(const Util::String& base, int maxLength) const;

    // Starts editing the entry's name; false when it cannot be renamed.
    bool BeginLabelEdit(QTreeWidgetItem* item);
    const Util::String& GetPendingName() const { return pendingName; }
    // Whether a click on the selected entry starts editing its name.
    bool AreLabelsEditedByClick() const { return labelsEditedByClick; }

    int GetHelpText(const QPoint& point, Util::String& text) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool IsLabelEditOpen() const override { return editedPreset != nullptr; }
    void OnLabelEdited(const Util::String& text) override { EndLabelEdit(text); }
    void OnLabelEditCancelled() override;

private:
    void OnSelectionChanged(QTreeWidgetItem* current);
    // The group entry the preset falls under by its speaker layout.
    QTreeWidgetItem* GroupItemFor(int position) const;
    // The other presets under the entry's group that can be pasted over.
    std::vector<QTreeWidgetItem*> PasteTargets(QTreeWidgetItem* item) const;
    // The new preset's name, with the revert texts of a fresh user preset.
    void NameNewPreset(CFolderItem& preset, const Util::String& name);
    void EndLabelEdit(const Util::String& name);
    void ShowInList(QTreeWidgetItem* item);
    void NotifyPresetsChanged();

    CPresetProduct& presets;
    CProduct& controller;
    CPresetList* list;
    QTreeWidgetItem* rootItem = nullptr;
    std::vector<QTreeWidgetItem*> groupItems;
    CFolderItem* editedPreset = nullptr;
    // The name a copy was given, until the copy's name is edited.
    Util::String pendingName;
    CItem* pendingPreset = nullptr;
    bool labelsEditedByClick = false;
    bool rebuilding = false;
    std::function<void()> presetsChanged;
};
