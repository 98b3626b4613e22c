/*
 * Implements the tree nodes that group other items, first without a value, then with a stored
 * present-or-absent setting. A plain folder answers the value calls with empty texts or success,
 * so it can be handled through the same calls as an item that has a value. Its name is either its
 * own or passed through to the item that the name path finds. The optional folder reads and writes
 * its setting as a 32-bit number, lowest byte first, and its text, icon and copy and paste rights
 * follow from that number.
 */
#include "model/items/FolderItem.h"

#include "foundation/Stream.h"
#include "model/items/EnumItemType.h"
#include "model/items/ItemApplication.h"
#include "model/items/ValueBits.h"

#include <vector>

namespace {

constexpr int kFolderIcon = 423;
constexpr int kFolderIconAbsent = 498;
constexpr int kOptionalIconPresent = 418;
constexpr int kOptionalIconAbsent = 419;
constexpr int kOptionalIconPresentGrey = 440;
constexpr int kOptionalIconAbsentGrey = 442;

}  // namespace

CFolderItem::CFolderItem(const char* name) : CItem(name) {}

CFolderItem::CFolderItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                         CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CItem(product, image, element, parent, type, instance)
{
    // Found in one walk over the attributes: files have many folders.
    static const char* const kNames[] = {"ShowIndex", "maxchildren", "copyable", "pasteable", "namenode", "name"};
    const auto [showIndexText, maxChildrenText, copyableText, pasteableText, nameNode, name] =
        element.FindAttributes(kNames);
    showIndex = element.BoolAttributeText(showIndexText, "ShowIndex");
    // Without the attribute the maximum becomes -1, unlike the 2147483647 that a folder made in
    // code keeps.
    maxChildren = maxChildrenText ? element.IntAttributeText(maxChildrenText, "maxchildren", 0) : -1;
    copyable = element.BoolAttributeText(copyableText, "copyable");
    pasteable = element.BoolAttributeText(pasteableText, "pasteable");
    // A "name" attribute wins: with both present, the path stays empty and the folder keeps its
    // own name.
    if (nameNode && !name)
        namePath = nameNode;
    ReadCopyCount(element);
}

void CFolderItem::ReadCopyCount(const Util::XMLElement& element)
{
    static const char* const kNames[] = {"copywords", "copybytes"};
    const auto [words, bytes] = element.FindAttributes(kNames);
    // With copywords 4 and copybytes 8 the count is 4 and copybytes is ignored. The name is kept
    // beside the text so that an error names the attribute really used.
    const char* attribute = words ? "copywords" : "copybytes";
    const char* text = words ? words : bytes;
    if (!text)
        return;
    const int32_t count = element.IntAttributeText(text, attribute, 0);
    if (count < 0) {
        Util::Error("Illegal %s attribute \"%s\"", attribute, text);
        return;
    }
    copyCount = count;
}

CItem* CFolderItem::FindNameItem() const
{
    return const_cast<CFolderItem*>(this)->FindRelative(namePath);
}

Util::String CFolderItem::GetName() const
{
    if (namePath.empty())
        return CItem::GetName();
    // A path that finds nothing gives an empty name, not the folder's own; CheckReferences is what
    // reports such a path.
    const CItem* nameItem = FindNameItem();
    return nameItem ? nameItem->GetText() : Util::String();
}

void CFolderItem::SetName(const Util::String& name)
{
    if (namePath.empty()) {
        CItem::SetName(name);
        return;
    }
    if (CItem* nameItem = FindNameItem())
        nameItem->SetText(name);
}

bool CFolderItem::Validate()
{
    return true;
}

bool CFolderItem::CheckReferences()
{
    if (!CItem::CheckReferences())
        return false;
    if (namePath.empty() || FindNameItem())
        return true;
    Util::Error("Cannot find node \"%s\" referenced from \"%s\"", namePath.c_str(), GetPath().c_str());
    return false;
}

CItem* CFolderItem::Clone() const
{
    return new CFolderItem(*this);
}

bool CFolderItem::ReadFromImage()
{
    return true;
}

bool CFolderItem::WriteToImage()
{
    return true;
}

void CFolderItem::SetText(const Util::String& text)
{
    Util::Check(text.empty());
}

bool CFolderItem::IsModified()
{
    return false;
}

Util::String CFolderItem::GetText() const
{
    return Util::String();
}

Util::String CFolderItem::GetRawText() const
{
    return Util::String();
}

void CFolderItem::SetRawText(const Util::String&) {}

CItem::InitialText CFolderItem::SetInitialText(const Util::String&)
{
    // A folder holds no value; what its node shows is no setting of its own.
    return InitialText::Taken;
}

int CFolderItem::GetImageIndex()
{
    return IsPresent() ? kFolderIcon : kFolderIconAbsent;
}

bool CFolderItem::IsCopyable()
{
    return copyable;
}

bool CFolderItem::IsDeletable()
{
    return deletable;
}

bool CFolderItem::IsPasteable()
{
    return IsWritable() && pasteable;
}

bool CFolderItem::IsRenamable()
{
    if (!IsWritable())
        return false;
    CItem* nameItem = FindNameItem();
    return nameItem && nameItem->IsWritable();
}

CFolderItem* CFolderItem::CloneDeep() const
{
    // Clone is virtual, so an optional folder yields an optional copy with its presence. The cast
    // holds as long as the Clone of every folder class returns a folder.
    auto* copy = static_cast<CFolderItem*>(Clone());
    for (CItem* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        const CFolderItem* childFolder = child->IsFolder() ? child->AsFolder() : nullptr;
        copy->InsertChild(childFolder ? childFolder->CloneDeep() : child->Clone());
    }
    return copy;
}

CItem* CItem::CreateRoot(const char* name)
{
    CItem* root = new CFolderItem(name);
    AdoptRoot(root);
    return root;
}

COptionalFolderItem::COptionalFolderItem(IItemProduct* product, Util::Buffer* image,
                                         const Util::XMLElement& element, CItem* parent, CItemType* type,
                                         const TemplateInstance* instance)
    : CFolderItem(product, image, element, parent, CItemType::GetDefaultType(), instance)
{
    // The base constructor is given the default type, so the two-choice type takes effect only
    // from here on.
    SetType(type);
}

CItem* COptionalFolderItem::Clone() const
{
    return new COptionalFolderItem(*this);
}

bool COptionalFolderItem::ReadFromImage()
{
    if (GetAddressCount() == 0)
        return true;
    ValueBits bits(GetBitCount());
    GetBits(bits.data());
    // The bytes are widened to unsigned before the shift, so a top byte of 0x80 or more is not
    // shifted into the sign of an int. The number is stored as read: anything but 0 counts as
    // present for the icon and the rights.
    presence = static_cast<int32_t>(uint32_t{bits[0]} | uint32_t{bits[1]} << 8 | uint32_t{bits[2]} << 16 |
                                    uint32_t{bits[3]} << 24);
    return true;
}

bool COptionalFolderItem::WriteToImage()
{
    ValueBits bits(GetBitCount());
    for (int i = 0; i < 4; ++i)
        bits[i] = static_cast<unsigned char>(static_cast<uint32_t>(presence) >> (8 * i));
    SetBits(bits.data());
    return true;
}

void COptionalFolderItem::SetText(const Util::String& text)
{
    // Take the choices "off" with value 0 and "on" with value 5. The texts "5" and "on" both give
    // chosen 5, the value of the second choice, so presence becomes 1; "0" and "7" give 0. What is
    // stored is 1 or 0, not the choice's value.
    const auto* choices = dynamic_cast<const CEnumItemType*>(GetType());
    int32_t chosen = -1;
    if (!text.ToInt(chosen))
        chosen = choices ? choices->FindValueOfName(text) : -1;
    // One snapshot serves both the size test and the access, so the list cannot be exchanged
    // between them.
    const CEnumItemType::ChoiceList list = choices ? choices->GetChoiceList() : nullptr;
    const bool present = list && list->size() > 1 && chosen == (*list)[1].second;
    presence = present ? 1 : 0;
    WriteToImage();
}

int32_t COptionalFolderItem::GetValue() const
{
    return presence;
}

Util::String COptionalFolderItem::GetText() const
{
    const auto* choices = dynamic_cast<const CEnumItemType*>(const_cast<COptionalFolderItem*>(this)->GetType());
    const CEnumItemType::ChoiceList list = choices ? choices->GetChoiceList() : nullptr;
    // Here presence is an index into the choices. The image may have held another number, such as
    // 7, which with two choices gives an empty text.
    if (!list || presence < 0 || presence >= static_cast<int>(list->size()))
        return Util::String();
    return (*list)[static_cast<std::size_t>(presence)].first;
}

CItem::InitialText COptionalFolderItem::SetInitialText(const Util::String& text)
{
    // The plain folder's version would accept the text and drop it; this class has a value, so the
    // general item handling is used again.
    return CItem::SetInitialText(text);
}

int COptionalFolderItem::GetImageIndex()
{
    if (IsPresent() && IsWritable())
        return presence ? kOptionalIconPresent : kOptionalIconAbsent;
    return presence ? kOptionalIconPresentGrey : kOptionalIconAbsentGrey;
}

bool COptionalFolderItem::IsCopyable()
{
    return presence != 0 && CFolderItem::IsCopyable();
}

bool COptionalFolderItem::IsPasteable()
{
    return presence != 0 && CFolderItem::IsPasteable();
}

void COptionalFolderItem::SetPresent(bool present)
{
    presence = present ? 1 : 0;
    WriteToImage();
    // The icon is asked for last because GetImageIndex reads presence; asked for earlier, it would
    // show the old state.
    GetItemApplication().SetItemTreeIcon(*this, GetImageIndex());
}
