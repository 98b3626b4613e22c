/*
 * Lets one property list edit either a single preset or a whole group at once. SetFolder takes the
 * folder that decides which, and the cell methods branch on IsGroupShown: a preset is left to the
 * base class, while a group's value column goes through GetMemberItems. Reads merge the items
 * found there with CommonText, and writes go to each in turn. ValidateCellText puts a group edit
 * to the user first; SetCellText itself does not ask.
 */
#include "ui/editors/PresetList.h"

#include "model/items/FolderItem.h"
#include "model/items/ItemType.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "ui/editors/PresetGroups.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/core/StandardIds.h"

#include <QAction>
#include <QMenu>

using namespace MFCUtil;

namespace {

// The value of "EBA menu option" from which presets show "EBA".
constexpr int kEbaShownFrom = 2;

}  // namespace

CPresetList::CPresetList(CPresetProduct& presets, CProduct& controller, QWidget* parent)
    : CPropertyList(false, false, parent), presets(presets), controller(controller)
{
}

// A missing root, folder or option counts as not offered; an option value of 1 is too low, while 2
// is enough if the option is visible.
bool CPresetList::IsEbaOffered() const
{
    CItem* setup = controller.GetRootItem() ? controller.GetRootItem()->Find("Setup") : nullptr;
    CItem* option = setup ? setup->Find("EBA menu option") : nullptr;
    return option && option->GetValue() >= kEbaShownFrom && option->IsVisible();
}

bool CPresetList::IsGroupShown() const
{
    return IsPresetGroup(GetFolder());
}

void CPresetList::SetFolder(CItem* folder)
{
    CItem* eba = folder ? folder->Find("EBA") : nullptr;
    // Done before the base class takes the folder, so that it meets the item with its final
    // visibility. A folder that is neither a group nor holds "DSP mode" keeps its "EBA" item
    // unchanged.
    if (eba && (IsPresetGroup(folder) || folder->Find("DSP mode"))) {
        const bool offered = IsEbaOffered();
        eba->SetVisible(offered);
        eba->SetWritable(offered);
    }
    CPropertyList::SetFolder(folder);
    if (!IsGroupShown())
        return;
    // The group's own items receive the presets' common default, left empty where the defaults
    // differ; ShowContextMenu relies on that emptiness.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (CItem* item = GetItemObject(row))
            item->SetDefaultText(CommonText(GetMemberItems(row), true));
    }
}

std::vector<CItem*> CPresetList::GetMemberItems(int row)
{
    std::vector<CItem*> items;
    CItem* group = GetFolder();
    CItem* item = GetItemObject(row);
    if (!IsPresetGroup(group) || !item)
        return items;
    for (CFolderItem* preset : PresetGroupMembers(presets, *group, true)) {
        // A preset without an item of this name is skipped, so there may be fewer items than
        // presets.
        if (CItem* member = preset->Find(item->GetName()))
            items.push_back(member);
    }
    return items;
}

Util::String CPresetList::CommonText(const std::vector<CItem*>& items, bool defaults)
{
    Util::String common;
    for (std::size_t at = 0; at < items.size(); ++at) {
        const Util::String text = defaults ? items[at]->GetDefaultText() : items[at]->GetText();
        // The texts "On", "On", "Off" give an empty result at the third item; the first only sets
        // the text to compare with.
        if (at == 0)
            common = text;
        else if (text != common)
            return Util::String();
    }
    return common;
}

Util::String CPresetList::GetCellText(int row, int column)
{
    if (column != GetValueColumn() || !IsGroupShown())
        return CPropertyList::GetCellText(row, column);
    return CommonText(GetMemberItems(row), false);
}

CItemType* CPresetList::GetEditType(int row, int column)
{
    CItem* item = GetCellItem(row, column);
    CFolderItem* folder = GetFolder() ? GetFolder()->AsFolder() : nullptr;
    // A preset is renamed in the tree, which keeps the names unique.
    if (item && folder && !folder->GetNamePath().empty() && item == folder->FindRelative(folder->GetNamePath()))
        return nullptr;
    return CPropertyList::GetEditType(row, column);
}

bool CPresetList::ValidateCellText(int row, int column, const Util::String& text)
{
    if (column != GetValueColumn() || !IsGroupShown())
        return CPropertyList::ValidateCellText(row, column, text);
    StopStepping();
    CItem* item = GetItemObject(row);
    // Tested before the comparison below, since a group cell with differing values also reads as
    // empty and would otherwise be accepted.
    if (text.empty() && item && item->AsEnum())
        return false;
    if (text == GetCellText(row, column))
        return true;
    const Util::String question =
        Util::String::Format("Changing this value will affect %s.", PresetGroupPhrase(*GetFolder()).c_str());
    return MessageBoxNoRemind(question.c_str(), "Multiple Presets Affected", MB_OKCANCEL) != IDCANCEL;
}

void CPresetList::SetCellText(int row, int column, const Util::String& text)
{
    CItem* item = GetCellItem(row, column);
    if (!item)
        return;
    if (column == GetValueColumn() && IsGroupShown()) {
        const bool surround = item->GetName().CompareNoCase("Surround option") == 0;
        for (CItem* member : GetMemberItems(row)) {
            // Presets that already hold the text are passed over, so their surround delays are not
            // reset.
            if (member->GetText() == text)
                continue;
            member->SetText(text);
            if (surround)
                CPresetProduct::ResetSurroundDelays(*member->GetParent());
        }
        Refresh();
        return;
    }
    // Compared before the base call, after which the item may already hold the new text.
    const bool changed = text != item->GetText();
    CPropertyList::SetCellText(row, column, text);
    if (changed && item->GetName().CompareNoCase("Surround option") == 0 && item->GetParent()) {
        CPresetProduct::ResetSurroundDelays(*item->GetParent());
        Refresh();
    }
}

int CPresetList::GetHelpText(const QPoint& point, Util::String& text)
{
    const int answer = CPropertyList::GetHelpText(point, text);
    if (answer == 0 || !IsGroupShown())
        return answer;
    // The point is in the list's coordinates, while the hit test takes those of the viewport.
    const QPoint at = viewport()->mapFrom(this, point);
    int row = -1;
    int column = -1;
    if (HitTestCell(at.x(), at.y(), row, column) && GetCellText(row, GetValueColumn()).empty())
        text += " The values of this property differ between presets in the group.";
    return answer;
}

int CPresetList::ShowContextMenu(QMenu* menu, QPoint point)
{
    const int row = GetSelectedRow();
    CItem* item = row == -1 ? nullptr : GetItemObject(row);
    const QList<QAction*> entries = menu->actions();
    // Without a common default there is nothing to revert to. Only the first entry is looked at,
    // so the revert command must lead the menu to be disabled here.
    if (IsGroupShown() && item && !entries.isEmpty() && entries.front()->data().toInt() == ID_REVERT &&
        item->GetDefaultText().empty())
        entries.front()->setEnabled(false);
    return CPropertyList::ShowContextMenu(menu, point);
}

#include "moc_PresetList.cpp"
