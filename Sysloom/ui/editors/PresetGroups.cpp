/*
 * Decides which presets belong to a group from the items in the group's own folder, working it out
 * anew on each call. PresetGroupMembers walks the preset positions and puts each preset through
 * IsInPresetGroup. The other functions find the root group, tell groups from presets and word a
 * group's name.
 */
#include "ui/editors/PresetGroups.h"

#include "model/items/FolderItem.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"

namespace {

// Every speaker layout: the mask of a group without one.
constexpr int kAllLayouts = 7;

}  // namespace

CItem* FindRootPresetGroup(const CProduct& controller)
{
    CItem* root = controller.GetRootItem();
    CItem* groups = root ? root->Find("Preset groups") : nullptr;
    return groups ? groups->GetFolder(0) : nullptr;
}

bool IsPresetGroup(CItem* folder)
{
    return folder && folder->IsFolder() && !folder->IsVisible();
}

bool IsInPresetGroup(const CPresetProduct& presets, int position, CItem& group)
{
    CItem* maskItem = group.Find("Layout mask");
    CItem* multichannelItem = group.Find("Multichannel");
    const int mask = maskItem ? maskItem->GetValue() : kAllLayouts;
    const bool multichannel = multichannelItem && multichannelItem->GetValue() != 0;
    const int layout = presets.GetPresetLayout(position);
    // Mask 6 takes layouts 1 and 2 but not 0; the range test comes first because a shift by a
    // negative count is undefined.
    if (layout < 0 || layout > 2 || (mask & (1 << layout)) == 0)
        return false;
    // The multichannel flag counts only when the mask is exactly 1; with mask 3 a preset of layout
    // 0 belongs whatever its kind.
    return mask != 1 || presets.IsMultichannelMusic(position) == multichannel;
}

std::vector<CFolderItem*> PresetGroupMembers(const CPresetProduct& presets, CItem& group, bool visibleOnly)
{
    std::vector<CFolderItem*> members;
    for (int position = 0; position < presets.GetPresetCount(); ++position) {
        CFolderItem* preset = presets.GetPreset(position);
        if (preset && (!visibleOnly || preset->IsVisible()) && IsInPresetGroup(presets, position, group))
            members.push_back(preset);
    }
    return members;
}

Util::String PresetGroupPhrase(CItem& group)
{
    Util::String name = group.GetName();
    name.MakeLower();
    return name == "all presets" ? name : "all " + name + " presets";
}
