/*
 * Gathers the surroundings of one item for the dynamic-type rules: the constructor finds folder
 * and product once, and the queries start from these. A missing folder, product or item gives null
 * or false, so rules can ask without checking each step first.
 */
#include "model/products/DynamicTypeState.h"

#include "model/items/Item.h"
#include "model/system/Speaker.h"

DynamicTypeItem::DynamicTypeItem(CItem* item)
    : item(item),
      folder(item ? item->GetParent() : nullptr),
      product(item ? dynamic_cast<CProduct*>(item->GetProduct()) : nullptr)
{
}

CItem* DynamicTypeItem::InFolder(const char* path) const
{
    return folder ? folder->Find(path) : nullptr;
}

bool DynamicTypeItem::FolderValue(const char* path, int& value) const
{
    const CItem* found = InFolder(path);
    if (!found)
        return false;
    // Written just on success; callers such as RoomProfile rely on their starting value surviving
    // a missing item.
    value = found->GetValue();
    return true;
}

bool DynamicTypeItem::GrandparentFlag(const Util::String& path) const
{
    CItem* grandparent = folder ? folder->GetParent() : nullptr;
    const CItem* flag = grandparent ? grandparent->Find(path) : nullptr;
    return flag && flag->GetValue() != 0;
}

CSpeaker* DynamicTypeItem::Speaker() const
{
    return CSpeaker::GetSpeakerFedBy(folder);
}

bool DynamicTypeItem::Region(int& region) const
{
    const CItem* found = product ? product->GetItem("Tuner region") : nullptr;
    if (!found)
        return false;
    region = found->GetValue();
    return true;
}

bool DynamicTypeItem::HasDabTuner() const
{
    return product && product->HasTypeFlag(TypeFlags::DabTuner);
}

bool DynamicTypeItem::ProductIsController() const
{
    return product && product->IsController();
}

bool IsDigitalSpeaker(const CSpeaker& speaker)
{
    const CSpeakerType* type = speaker.GetSpeakerType();
    // A known catalogue type decides alone: a type that is not DSP gives false even when the
    // loudspeaker has a digital link.
    return type ? type->IsDSP() : speaker.HasDigitalLink();
}

bool HasHeightSpeaker()
{
    return CSpeaker::GetSpeakerAt(CSpeakerType::LeftHeight) || CSpeaker::GetSpeakerAt(CSpeakerType::RightHeight);
}
