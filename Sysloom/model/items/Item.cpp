/*
 * Gives setting nodes the behaviour that does not depend on the kind of value: building from a
 * definition element, copying, type look-up, folder queries and report output. The value is
 * reached through virtual texts: the save, revert, default and edit steps here go through GetText
 * and SetText, which the concrete kinds supply, and a kind may override those steps to work on its
 * own value. One process-wide root tree and one force-valid flag are held in atomics.
 */
#include "model/items/Item.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/ItemProduct.h"
#include "model/items/ItemType.h"
#include "model/items/StringItemType.h"

#include <atomic>
#include <string_view>

namespace {

std::atomic<bool> forceValid{true};
std::atomic<CItem*> globalRoot{nullptr};

// A copy of an item's text. A load keeps a copy of every item it makes, and
// most of their texts are empty: an empty text is made, not copied.
Util::String CopyOfText(const Util::String& text)
{
    return text.empty() ? Util::String() : text;
}

// The item's "name", nearly always its first attribute: that one is told
// without the general look-up.
Util::String NameAttribute(const Util::XMLElement& element)
{
    const TiXmlAttribute* first = element.GetNode()->FirstAttribute();
    if (first && Util::NameIs(first->NameTStr(), "name"))
        return Util::String(first->ValueStr());
    return Util::String(element.GetAttribute("name"));
}

}  // namespace

// --- construction ---

CItem::CItem(const char* name)
    : Util::Tree<CItem>(Util::String(name)),
      type(CItemType::GetDefaultType()),
      image(&GetEmptyImage())
{
}

// The item joins its parent, and becomes the product's root if there is none, before its
// definition is read, so ReadDefinition runs with the item in its place in the tree.
CItem::CItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
             CItem* parent, CItemType* type, const TemplateInstance* instance)
    : Util::Tree<CItem>(NameAttribute(element)),
      definition(element),
      type(type),
      image(image),
      product(product)
{
    if (parent)
        parent->InsertChild(this);
    if (product && !product->GetRootItem())
        product->SetRootItem(this);
    ReadDefinition(element, instance);
}

// Members are listed by hand, so a new field must be added here or copies get its default. The
// type, image and product pointers are shared with the original, not duplicated.
CItem::CItem(const CItem& other)
    : Util::Tree<CItem>(other),
      addresses(other.addresses),
      revertText(CopyOfText(other.revertText)),
      defaultText(CopyOfText(other.defaultText)),
      checkOnSet(other.checkOnSet),
      internal(other.internal),
      bitCount(other.bitCount),
      computed(other.computed),
      forceValidMax(other.forceValidMax),
      definition(other.definition),
      presence(other.presence),
      mutability(other.mutability),
      definitionDocument(other.definitionDocument),
      addressCount(other.addressCount),
      visibleFlag(other.visibleFlag),
      writableFlag(other.writableFlag),
      derivedFrom(CopyOfText(other.derivedFrom)),
      type(other.type),
      description(CopyOfText(other.description)),
      fcommand(CopyOfText(other.fcommand)),
      image(other.image),
      product(other.product)
{
}

// Nothing is worked out again for the new type: the value the derived kind copied stays as it is,
// which is why the two types have to be equal. The caller owns the copy.
CItem* CItem::CloneFor(IItemProduct* newProduct, Util::Buffer* newImage, CItemType* newType) const
{
    CItem* copy = Clone();
    copy->product = newProduct;
    copy->image = newImage;
    copy->type = newType;
    return copy;
}

CItem* CItem::CloneInto(std::pmr::memory_resource&) const
{
    return nullptr;
}

CItem::~CItem()
{
    DeleteChildren();
    if (CItem* parent = GetParent())
        parent->RemoveChild(this, false);
}

// Unlinks the node while it is still a whole item; by the time ~CItem would do it, the derived
// part is already destroyed.
void DeleteItemTree(CItem* node)
{
    if (!node)
        return;
    if (CItem* parent = node->GetParent())
        parent->RemoveChild(node, false);
    delete node;
}

// --- texts, revert and default ---

void CItem::SaveRevertValue()
{
    revertText = GetText();
}

void CItem::Revert()
{
    SetText(revertText);
}

void CItem::SetRevertText(const Util::String& text)
{
    revertText = text;
}

void CItem::SetDefaultText(const Util::String& text)
{
    defaultText = text;
}

void CItem::SaveDefault()
{
    defaultText = GetText();
}

void CItem::RestoreDefault()
{
    SetText(defaultText);
}

Util::String CItem::GetDefaultText() const
{
    return defaultText;
}

Util::String CItem::GetTooltip()
{
    return GetDescription();
}

// Kinds that hold a number override this and GetValue; for the others a call fails the check.
void CItem::SetValue(int32_t)
{
    Util::Check(false);
}

int32_t CItem::GetValue() const
{
    Util::Check(false);
    return 0;
}

// An item without addresses has no bits to store and counts as unmodified whatever its text.
bool CItem::IsModified()
{
    return addressCount > 0 && GetText() != revertText;
}

// Swaps the pointer alone: the old type is not deleted, and the current value is not fitted to the
// new one.
void CItem::SetType(CItemType* newType)
{
    type = newType;
}

Util::String CItem::TrimmedText(const Util::String& text)
{
    std::string_view trimmed(text);
    while (!trimmed.empty() && Util::IsWhiteSpace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && Util::IsWhiteSpace(trimmed.back()))
        trimmed.remove_suffix(1);
    return Util::String(trimmed);
}

// For a number or a choice, " 12 " is tried as "12", and a blank text answers Taken with the value
// unchanged. Refused also leaves the value alone, since SetText is not called.
CItem::InitialText CItem::SetInitialText(const Util::String& text)
{
    // A text setting holds the text as it was typed, blanks at its ends
    // included, and an empty text or one of blanks is a value it holds like
    // any other. The blanks around a number or a choice are not the value's,
    // and a text of nothing else gives it none.
    const bool holdsText = dynamic_cast<const CStringItemType*>(type) != nullptr;
    const Util::String trimmed = holdsText ? Util::String() : TrimmedText(text);
    if (!holdsText && trimmed.empty())
        return InitialText::Taken;
    const Util::String& initial = holdsText ? text : trimmed;
    const bool dynamic = IsTypeDynamic();
    const bool savedCheckOnSet = checkOnSet;
    // Holds for the SetText call below: on for a fixed type even if the item had it off, and off
    // for a dynamic one, whose text has not been checked against a resolved type. The item's own
    // setting is put back afterwards.
    checkOnSet = !dynamic;
    // A dynamic type takes any text: it is not resolved only to be skipped.
    const CItemType* itemType = dynamic ? nullptr : GetType();
    const bool taken = dynamic || (itemType && itemType->IsValidText(initial, nullptr));
    if (taken)
        SetText(initial);
    checkOnSet = savedCheckOnSet;
    return taken ? InitialText::Taken : InitialText::Refused;
}

void CItem::AddToReport(Util::XHTML::Writer& writer)
{
    writer.WriteText(GetText().c_str());
}

void CItem::WriteSettings(Util::XHTML::Writer& writer, const SettingsContent& content)
{
    const Util::XHTML::AttributeView attributes[] = {{"name", GetOwnName()}};
    Util::XHTML::Element element(writer, IsFolder() ? "node" : "item", attributes);
    // Without a callback, or when it answers false, the item writes its own value. element stays
    // in scope through the loop below, so the children are written inside it.
    if (!content || !content(*this, writer))
        AddToReport(writer);
    for (CItem* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->WriteSettings(writer, content);
}

// --- in-place editing ---

bool CItem::EndEdit(IItemEditor& editor)
{
    const Util::String text = editor.GetText();
    CItemType* itemType = GetType();
    // A refused text is replaced in the editor by the item's current one, and false tells the
    // caller that the edit did not take. An item without a type refuses any text.
    if (itemType && itemType->IsValidText(text, nullptr)) {
        SetText(text);
        return true;
    }
    if (IItemEditorFactory* factory = GetItemEditorFactory())
        factory->Beep();
    UpdateEditor(editor);
    return false;
}

void CItem::UpdateEditor(IItemEditor& editor)
{
    editor.SetText(GetText());
}

// --- type ---

bool CItem::IsTypeDynamic() const
{
    return type && type->IsDynamic();
}

// A dynamic type is looked up again on each call, so code that needs it repeatedly should keep the
// result. If the look-up finds nothing, the unresolved type is returned; an item without a type
// gives null.
CItemType* CItem::GetType() const
{
    if (!IsTypeDynamic())
        return type;
    CItemType* resolved = CItemType::Find(type->GetName(), true, const_cast<CItem*>(this));
    return resolved ? resolved : type;
}

// The resolved type comes last because it costs a look-up; the item's own text and the stored
// type's are tried first.
Util::String CItem::GetDescription()
{
    if (!description.empty())
        return description;
    if (type && !type->GetDescription().empty())
        return type->GetDescription();
    if (IsTypeDynamic())
        return GetType()->GetDescription();
    return Util::String();
}

// --- tree ---

CFolderItem* CItem::GetParentFolder() const
{
    return GetParent() ? GetParent()->AsFolder() : nullptr;
}

int CItem::GetFolderCount()
{
    int count = 0;
    for (CItem* child = GetFirstChild(); child; child = child->GetNextSibling())
        count += child->AsFolder() != nullptr;
    return count;
}

// n counts folders from 0 and goes down only when the child is a folder. With children item,
// folder A, folder B, GetFolder(1) is B, and B's GetFolderIndex is 1.
CItem* CItem::GetFolder(int n)
{
    for (CItem* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (child->AsFolder() && n-- == 0)
            return child;
    return nullptr;
}

int CItem::GetFolderIndex()
{
    if (!GetParentFolder())
        return 0;
    int index = 0;
    for (CItem* child = GetParent()->GetFirstChild(); child && child != this; child = child->GetNextSibling())
        index += child->AsFolder() != nullptr;
    return index;
}

int CItem::GetVisibleChildCount()
{
    int count = 0;
    for (CItem* child = GetFirstChild(); child; child = child->GetNextSibling())
        count += child->IsVisible();
    return count;
}

bool CItem::IsCategoryShown()
{
    if (!IsFolder() || !IsVisible())
        return false;
    for (CItem* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsVisible() && !child->IsFolder())
            return true;
    return false;
}

// --- process-wide state ---

CItem* CItem::GetRoot()
{
    return globalRoot.load();
}

// The new root is published before the old tree is deleted, so GetRoot no longer answers the old
// one while it is being destroyed.
void CItem::AdoptRoot(CItem* root)
{
    DeleteItemTree(globalRoot.exchange(root));
}

void CItem::DeleteRoot()
{
    DeleteItemTree(globalRoot.exchange(nullptr));
    GetIncludedFiles().clear();
}

bool CItem::SetForceValid(bool value)
{
    return forceValid.exchange(value);
}

bool CItem::IsForceValid()
{
    return forceValid.load();
}

// exchange reads the old flag and clears it in one step. Nested guards must end in reverse order,
// or a stale value is restored; the flag is process-wide, so other threads see the change too.
CItem::CPushForceValid::CPushForceValid(bool flag) : flag(flag), saved(forceValid.exchange(false))
{
}

CItem::CPushForceValid::~CPushForceValid()
{
    forceValid.store(saved);
}

Util::Vector<Util::String>& CItem::GetIncludedFiles()
{
    static Util::Vector<Util::String> includedFiles;
    return includedFiles;
}

Util::Buffer& CItem::GetEmptyImage()
{
    static Util::Buffer emptyImage;
    return emptyImage;
}
