/*
 * Finds the preset folders under a product's "Presets" folder, answers questions about their DSP
 * modes and turns user slots into working presets. Positions below kBuiltInPresetCount are
 * built-in presets, whose modes come from the PresetDspModes table; the positions from there on
 * are user slots. A user slot is filled by CreateUserPreset, which puts a shifted deep copy of
 * another preset in its place. ApplyUserPresetDefaults and MakeUsedUserPresets both go through it,
 * so a folder or item pointer taken from a slot before such a call must not be used after it.
 */
#include "model/products/PresetProduct.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/EnumItem.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"

namespace {

// The user preset's packed name: ten characters, 16 bytes after its mode.
constexpr int kNameOffset = 16;
// Ten characters in 60 bits make six bits a character.
constexpr int kNameBits = 60;

// Takes a null preset, so that the result of GetPreset can be passed straight in and only the item
// needs a check.
CItem* PresetItem(CItem* preset, const char* name)
{
    return preset ? preset->Find(name) : nullptr;
}

// Looks at direct children only; -1 when the folder is null or no child has an address.
int FirstAddressByte(CItem* folder)
{
    for (CItem* item = folder ? folder->GetFirstChild() : nullptr; item; item = item->GetNextSibling())
        if (item->GetAddressCount() > 0)
            return item->GetAddress(0).byte;
    return -1;
}

// Every item of a subtree, the folder itself included.
template <class Visit>
void ForEachInSubtree(CItem* top, Visit visit)
{
    // Next() may run on past the subtree, so the walk ends at the first item that does not have
    // top among its ancestors. This relies on a folder's descendants coming before anything
    // outside it.
    for (CItem* item = top; item; item = item->Next()) {
        if (item != top) {
            bool inside = false;
            for (CItem* up = item->GetParent(); up; up = up->GetParent())
                if (up == top) {
                    inside = true;
                    break;
                }
            if (!inside)
                break;
        }
        visit(*item);
    }
}

}  // namespace

// Without a product or a "Presets" folder, presets stays null: the count is then 0 and GetPreset
// answers null.
CPresetProduct::CPresetProduct(CProduct* product)
{
    CItem* root = product ? product->GetRootItem() : nullptr;
    CItem* folder = root ? root->Find("Presets") : nullptr;
    presets = folder ? folder->AsFolder() : nullptr;
}

int CPresetProduct::GetPresetCount() const
{
    return presets ? presets->GetFolderCount() : 0;
}

CFolderItem* CPresetProduct::GetPreset(int position) const
{
    if (!presets || position < 0)
        return nullptr;
    CItem* folder = presets->GetFolder(position);
    return folder ? folder->AsFolder() : nullptr;
}

Util::String CPresetProduct::GetDspModeName(int mode)
{
    // The member hides the free function of the same name, so the leading :: is needed to reach
    // it.
    return ::GetDspModeName(mode, HasFourSurroundSpeakers());
}

// A built-in position is answered from the table without looking at the tree; a user position
// reads its item, with -1 when the preset or the item is missing.
int CPresetProduct::GetPresetDspMode(int position) const
{
    if (position >= 0 && position < kBuiltInPresetCount)
        return PresetDspModes[position];
    CItem* mode = PresetItem(GetPreset(position), "DSP mode");
    return mode ? mode->GetValue() : -1;
}

Util::String CPresetProduct::GetPresetModeName(int position) const
{
    return GetDspModeName(GetPresetDspMode(position));
}

int CPresetProduct::GetPresetLayout(int position) const
{
    return GetDspModeRecord(GetPresetDspMode(position)).layout;
}

bool CPresetProduct::IsMultichannelMusic(int position) const
{
    return IsMultichannelMusicMode(GetPresetDspMode(position));
}

// Unlike GetPresetDspMode, this takes the mode from the item for built-in presets too, with -1
// where there is none.
Util::Vector<PresetSummary> CPresetProduct::GetPresetSummaries() const
{
    Util::Vector<PresetSummary> summaries;
    // One walk over the presets: finding each by its position walks them again.
    for (CItem* child = presets ? presets->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        CFolderItem* preset = child->AsFolder();
        if (!preset)
            continue;
        CItem* mode = PresetItem(preset, "DSP mode");
        summaries.push_back({preset->IsVisible(), mode ? mode->GetValue() : -1, preset->GetName()});
    }
    return summaries;
}

// Replaces the user slot at target with a copy of the preset at base. With readValues the copy
// takes the values the image holds at the target's addresses; without it the base's values are
// written there. Null means a check failed before anything was changed.
CFolderItem* CPresetProduct::CreateUserPreset(int base, int target, bool readValues)
{
    CFolderItem* basePreset = base != target ? GetPreset(base) : nullptr;
    // A user preset can serve as the base only while it is in use.
    if (base >= kBuiltInPresetCount) {
        CItem* used = PresetItem(basePreset, "Used");
        if (!used || used->GetValue() == 0)
            basePreset = nullptr;
    }
    CFolderItem* targetPreset = target >= kBuiltInPresetCount ? GetPreset(target) : nullptr;
    if (!Util::Check(basePreset && targetPreset))
        return nullptr;
    // The two presets must be laid out alike, as one distance moves every address: with first
    // bytes 100 and 400, an item at 112 moves to 412.
    const int baseByte = FirstAddressByte(basePreset);
    const int targetByte = FirstAddressByte(targetPreset);
    if (!Util::Check(baseByte >= 0 && targetByte >= 0))
        return nullptr;

    CFolderItem* copy = basePreset->CloneDeep();
    // All addresses move before any value is read or written; otherwise the next pass would work
    // on the base's own bytes.
    ForEachInSubtree(copy, [&](CItem& item) { item.OffsetAddresses(targetByte - baseByte); });
    ForEachInSubtree(copy, [&](CItem& item) {
        if (readValues)
            item.ReadFromImage();
        else
            item.WriteToImage();
    });

    // The copy keeps the target's own tree name: documents find presets by
    // it, so it must be the same on every run.
    copy->Util::Tree<CItem>::SetName(targetPreset->Util::Tree<CItem>::GetName());
    // Counts every child, not only folders, so the index can differ from target.
    int index = 0;
    for (CItem* child = presets->GetFirstChild(); child && child != targetPreset; child = child->GetNextSibling())
        ++index;
    presets->ReplaceChild(index, copy);
    // Pointers to the old slot or its items are dead from here; its name was taken above for that
    // reason.
    DeleteItemTree(targetPreset);

    copy->SetPasteable(true);
    copy->SetDeletable(true);
    CItem* name = copy->GetNamePath().empty() ? nullptr : copy->Find(copy->GetNamePath());
    CItem* mode = copy->Find("DSP mode");
    // The mode's address has already been shifted, so the name's second place lies in the target:
    // a mode at byte 420 puts it at 436.
    if (name && mode && mode->GetAddressCount() > 0)
        name->AddAddress({mode->GetAddress(0).byte + kNameOffset, 0, kNameBits}, 0);
    copy->SetDescription(Util::String::Format("User-defined preset based on %s.", basePreset->GetName().c_str()));
    if (CItem* used = copy->Find("Used")) {
        // A user preset is the user's to give up, unlike a built-in one.
        used->SetDerivedFrom({});
        used->SetValue(1);
        used->SetRevertText("No");
    }
    if (mode)
        mode->SaveRevertValue();
    if (CItem* label = copy->Find("Label")) {
        label->SaveRevertValue();
        label->SaveDefault();
    }
    // The copy and its name can be changed, unlike the built-in preset's.
    copy->SetWritable(true);
    if (name)
        name->SetWritable(true);
    return copy;
}

// A fresh document only has its built-in presets marked as used. Otherwise the built-in modes and
// labels are set from the table, then each used user slot is rebuilt from the image.
void CPresetProduct::ApplyUserPresetDefaults(bool fresh)
{
    if (!presets)
        return;
    if (fresh) {
        for (int position = 0; position < kBuiltInPresetCount; ++position)
            SetDerivedValue(PresetItem(GetPreset(position), "Used"), 1, "The program keeps every built-in preset in use.");
        return;
    }
    // This must come first: the search for a base below compares against these mode items.
    for (int position = 0; position < kBuiltInPresetCount; ++position) {
        CFolderItem* preset = GetPreset(position);
        if (CItem* mode = PresetItem(preset, "DSP mode"))
            mode->SetValue(PresetDspModes[position]);
        if (CItem* label = PresetItem(preset, "Label"))
            label->SetText(GetDspModeName(PresetDspModes[position]));
    }
    // CreateUserPreset replaces folders: each position is looked up afresh.
    for (int position = kBuiltInPresetCount; position < GetPresetCount(); ++position) {
        CItem* used = PresetItem(GetPreset(position), "Used");
        // A slot whose flag cannot be read is left as it is, like an unused one.
        if (!used || !used->ReadFromImage() || used->GetValue() == 0)
            continue;
        CItem* modeItem = PresetItem(GetPreset(position), "DSP mode");
        if (!modeItem)
            continue;
        modeItem->ReadFromImage();
        const int mode = modeItem->GetValue();
        int base = -1;
        // The lowest position with the same mode wins.
        for (int candidate = 0; candidate < kBuiltInPresetCount && base < 0; ++candidate) {
            CItem* candidateMode = PresetItem(GetPreset(candidate), "DSP mode");
            if (candidateMode && candidateMode->GetValue() == mode)
                base = candidate;
        }
        if (base < 0) {
            Util::Warning("Cannot find preset for user preset %d, DSP mode %d", position - 19, mode);
            continue;
        }
        // CreateUserPreset sets "Used" and gives the name its second address after its own read,
        // so the direct children are read once more.
        if (CFolderItem* copy = CreateUserPreset(base, position, true))
            for (CItem* child = copy->GetFirstChild(); child; child = child->GetNextSibling())
                child->ReadFromImage();
    }
}

// Answers whether any slot was replaced. The callback may be empty; it runs before each attempt
// until one succeeds, so it can run more than once, or run although the answer is false.
bool CPresetProduct::MakeUsedUserPresets(const std::function<void()>& beforeReplacing)
{
    bool made = false;
    for (int position = kBuiltInPresetCount; position < GetPresetCount(); ++position) {
        CFolderItem* preset = GetPreset(position);
        CItem* used = PresetItem(preset, "Used");
        CItem* mode = PresetItem(preset, "DSP mode");
        if (!used || !mode || used->GetValue() == 0)
            continue;
        const int base = GetDspModeIndex(mode->GetValue());
        // CreateUserPreset makes its copies deletable, so the flag tells a slot already built from
        // one merely marked as used. A mode that differs from the table's entry has the slot
        // rebuilt as well.
        if (preset->IsDeletable() && PresetDspModes[base] == mode->GetValue())
            continue;
        if (!made && beforeReplacing)
            beforeReplacing();
        // The copy keeps the values the preset had, as the open keeps those
        // of the file; only its mode becomes that of the preset it copies.
        CFolderItem* copy = CreateUserPreset(base, position, true);
        if (!copy)
            continue;
        made = true;
        if (CItem* copied = copy->Find("DSP mode"))
            copied->SetValue(PresetDspModes[base]);
        // Its name, read from its first place, is written to both.
        if (CItem* name = copy->GetNamePath().empty() ? nullptr : copy->Find(copy->GetNamePath()))
            name->WriteToImage();
    }
    return made;
}

// Items that the preset lacks, or that are not integers, are passed over.
void CPresetProduct::ResetSurroundDelays(CItem& preset)
{
    for (const char* name : {"Centre depth", "Rear delay", "Side delay"}) {
        CItem* item = preset.Find(name);
        if (CIntegerItem* integer = item ? item->AsInteger() : nullptr)
            integer->ResetValue();
    }
}

// Hidden presets keep their values. The highest choice becomes both the default and the revert
// value, so a later revert does not bring back the earlier choice.
void CPresetProduct::UpdateSpeakerDependentItems()
{
    for (int position = 0; position < GetPresetCount(); ++position) {
        CFolderItem* preset = GetPreset(position);
        if (!preset->IsVisible())
            continue;
        for (const char* name : {"Surround option", "2+2+2"}) {
            CItem* item = preset->Find(name);
            if (CEnumItem* choice = item ? item->AsEnum() : nullptr) {
                choice->SelectHighestChoice();
                choice->SaveDefault();
                choice->SaveRevertValue();
            }
        }
        for (const char* name : {"Centre depth", "Rear delay", "Side delay"}) {
            if (CItem* item = preset->Find(name)) {
                // The default is restored before the write, so the image receives it and not the
                // value set until now.
                item->RestoreDefault();
                item->WriteToImage();
                item->SaveDefault();
                item->SaveRevertValue();
            }
        }
    }
}
