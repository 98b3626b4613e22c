// A product's access to its settings items.

#include "catalogues/Roles.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/system/Connection.h"
#include "model/products/Product.h"

#include <cctype>

namespace {

// The order matters: GetItem searches these folders in turn and the first match wins, so a path
// found under "Setup" hides the same path under "System".
const char* const kTopFolders[] = {"Setup", "System", "Orvane"};

// Calls action on root and every item below it, each before its children. A
// walk of its own: a product's tree has thousands of items, and a call through
// the tree's general visitor costs more than the action.
template <class Action>
void VisitItems(CItem* root, Action action)
{
    // A null root visits nothing. The links of an item are read after the action has run, so the
    // action must not remove or move the item it is given.
    for (CItem* item = root; item;) {
        action(*item);
        if (CItem* child = item->GetFirstChild()) {
            item = child;
            continue;
        }
        // Climbs from the last child until an ancestor has a next sibling. Stopping at root keeps
        // the walk inside the tree, even when root has siblings of its own.
        while (item != root && !item->GetNextSibling())
            item = item->GetParent();
        item = item == root ? nullptr : item->GetNextSibling();
    }
}

// The child at the index, or null beyond the children.
CItem* ChildAt(const CItem* parent, int index)
{
    // A null parent or a negative index gives null. Index 0 takes no step and index 2 takes two,
    // ending early when the children run out.
    CItem* child = parent && index >= 0 ? parent->GetFirstChild() : nullptr;
    for (; child && index > 0; --index)
        child = child->GetNextSibling();
    return child;
}

}  // namespace

// With a null path the answer is the first top folder that exists, which ApplyDefaults uses to
// test whether the product has settings at all. Without a tree, or without a match, it is null.
CItem* CProduct::GetItem(const char* path) const
{
    if (!rootItem)
        return nullptr;
    for (const char* folderName : kTopFolders) {
        CItem* folder = rootItem->Find(folderName);
        if (!folder)
            continue;
        if (!path)
            return folder;
        if (CItem* item = folder->Find(path))
            return item;
    }
    return nullptr;
}

CItem* CProduct::GetSourcesItem() const
{
    return rootItem ? rootItem->Find("Sources") : nullptr;
}

Util::String CProduct::GetSerialNumber() const
{
    // The item wins when the product has one; the identity read from the product is used only when
    // it is missing.
    if (CItem* item = GetItem("Serial Number"))
        return item->GetText();
    return identity.GetProperty("Serial number");
}

void CProduct::SetItemFlag(CItem* folder, const char* path, bool value)
{
    if (!folder)
        return;
    if (CItem* item = folder->Find(path))
        item->SetValue(value ? 1 : 0);
}

// The caller's value is left untouched when the item is missing, so it can hold a default
// beforehand. Zero and negative item values read as false.
bool CProduct::GetItemFlag(CItem* folder, const char* path, bool& value) const
{
    CItem* item = folder ? folder->Find(path) : nullptr;
    if (!item)
        return false;
    value = item->GetValue() > 0;
    return true;
}

// Hidden overrides shown and also makes the item read-only. An item that is not hidden becomes
// writable even when it isn't shown.
void CProduct::SetItemShown(CItem* folder, const char* path, bool shown, bool hidden)
{
    CItem* item = folder ? folder->Find(path) : nullptr;
    if (!item)
        return;
    if (hidden) {
        item->SetVisible(false);
        item->SetWritable(false);
    } else {
        item->SetWritable(true);
        item->SetVisible(shown);
    }
}

void CProduct::SaveItemDefaults()
{
    VisitItems(rootItem, [](CItem& item) { item.SaveDefault(); });
}

void CProduct::SaveItemRevertValues()
{
    VisitItems(rootItem, [](CItem& item) { item.SaveRevertValue(); });
}

Util::String CProduct::GetInputName(std::uint32_t kindMask, int zone) const
{
    Util::String kindName;
    // Audio is tested first, so a mask with both audio and video bits is named "Audio".
    if (kindMask & ConnectionKind::AudioMask) {
        kindName = "Audio";
    } else if (kindMask & ConnectionKind::VideoMask) {
        // Only the Hovan family tells the video kinds apart. These tests are for equality, so a
        // mask combining several kinds matches none and leaves the name empty.
        if (!IsHovanFamily())
            kindName = "Video";
        else if (kindMask == ConnectionKind::Composite)
            kindName = "Composite video";
        else if (kindMask == ConnectionKind::Component)
            kindName = "Component video";
        else if (kindMask == ConnectionKind::SVideo)
            kindName = "S-video";
        else if (kindMask == ConnectionKind::HDMI)
            kindName = "HDMI";
    }
    if (!IsHovanFamily() || zone < 0 || zone > 3)
        return kindName;
    static const char* const zonePrefixes[] = {"", "Main ", "Zone 2 ", "Zone 3 "};
    const Util::String prefix = zonePrefixes[zone];
    CItem* sources = GetSourcesItem();
    CItem* firstKey = ChildAt(sources, 0);
    // The zone goes into the name only when the first source folder has an item for it. Zone 2
    // with component video looks for "Zone 2 Component video input" and, when found, gives "Zone 2
    // component video"; otherwise the name stays "Component video". The lowering has to follow the
    // lookup, which uses the capitals.
    if (firstKey && firstKey->Find(prefix + kindName + " input")) {
        if (kindMask != ConnectionKind::SVideo)
            for (char& c : kindName)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        kindName = prefix + kindName;
    }
    return kindName;
}

CItem* CProduct::GetSourceFolder(int key) const
{
    CItem* sources = GetSourcesItem();
    if (key < 0 || key >= kSourceKeyCount || !sources)
        return nullptr;
    // A key is the position of its folder among the children of "Sources", so their order must
    // match the key numbers.
    CItem* folder = ChildAt(sources, key);
    return folder && folder->AsFolder() ? folder : nullptr;
}

// Soft keys take precedence over the folders. A missing folder or "Legend" item gives an empty
// string.
Util::String CProduct::GetSourceLegend(int key) const
{
    if (HasSoftKeys())
        return GetSoftKeyLabel(key);
    CItem* folder = GetSourceFolder(key);
    CItem* legend = folder ? folder->Find("Legend") : nullptr;
    return legend ? legend->GetText() : Util::String();
}

CIntegerItem* CProduct::GetInputLabel(int key, std::uint32_t kindMask) const
{
    CItem* folder = GetSourceFolder(key);
    if (!folder)
        return nullptr;
    CItem* item = nullptr;
    // Tries the names from the most specific: the card's own input, then the plain "input", then
    // one built from the kind for zone 1, such as "Audio input". The card's item is considered
    // only for the whole video mask.
    if (kindMask == ConnectionKind::VideoMask && HasCardOfType(CardRoles::VideoInput()))
        item = folder->Find("RZ40 input");
    if (!item)
        item = folder->Find("input");
    if (!item)
        item = folder->Find(GetInputName(kindMask, 1) + " input");
    return item ? item->AsInteger() : nullptr;
}

bool CProduct::HasTessaroInputLinked() const
{
    // One connected input of this kind is enough; outputs and unconnected inputs do not count.
    for (const CConnection* connector : connections)
        if (connector->IsInput() && connector->GetType().IsTessaro() && connector->IsConnected())
            return true;
    return false;
}
