#pragma once

// The settings of the preset or the group of presets chosen in the presets
// page's tree. For a preset, its own items; changing its "Surround option"
// puts its delays back to their saved defaults. For a group (or the root
// group), one row per item of the group folder, whose value stands for the
// item of that name in every visible preset of the group: the cell shows their
// common text (empty where they differ) and a change, once the user agreed,
// goes into all of them. The preset's name is changed in the tree, where names
// are kept unique.

#include "ui/properties/PropertyList.h"

#include <vector>

class CFolderItem;
class CPresetProduct;
class CProduct;

class CPresetList : public CPropertyList {
    Q_OBJECT
public:
    CPresetList(CPresetProduct& presets, CProduct& controller, QWidget* parent = nullptr);

    // Shows a preset, a group or the root group, with the "EBA" row only when
    // the controller's menu offers it.
    void SetFolder(CItem* folder) override;
    // Whether a group (or the root group) is shown rather than a preset.
    bool IsGroupShown() const;
    // The items of the row's name in the shown group's visible presets.
    std::vector<CItem*> GetMemberItems(int row);
    // Whether the controller's "EBA menu option" lets presets show "EBA".
    bool IsEbaOffered() const;

    Util::String GetCellText(int row, int column) override;
    CItemType* GetEditType(int row, int column) override;
    bool ValidateCellText(int row, int column, const Util::String& text) override;
    void SetCellText(int row, int column, const Util::String& text) override;
    int GetHelpText(const QPoint& point, Util::String& text) override;
    int ShowContextMenu(QMenu* menu, QPoint point) override;

    CPresetProduct& GetPresets() const { return presets; }

private:
    // The common text of the items, empty when they differ or there are none.
    static Util::String CommonText(const std::vector<CItem*>& items, bool defaults);

    CPresetProduct& presets;
    CProduct& controller;
};
