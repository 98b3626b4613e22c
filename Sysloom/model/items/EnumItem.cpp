/*
 * Keeps a setting's number in step with the choices of its type and with its bits in the image.
 * The member value may hold a number that no choice has; GetValue() then answers with the first
 * choice, while the member stays as it is. Code that changes the member calls WriteToImage()
 * afterwards, or the image would keep the old number. Items of a dynamic type skip several checks,
 * because their choices are worked out from the rest of the system. The two-choice item builds on
 * this but reads its value as 0 or 1, or from a condition.
 */
#include "model/items/EnumItem.h"

#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "model/items/ValueBits.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

constexpr int kEnumIcon = 0x1A5;
constexpr int kEnumIconAbsent = 0x1F0;
constexpr int kBoolIconOn = 0x1A2;
constexpr int kBoolIconOff = 0x1A3;
constexpr int kBoolIconAbsentOn = 0x1B8;
constexpr int kBoolIconAbsentOff = 0x1BA;

}  // namespace

// Delegates so that a ResolvedType exists before the base class is built: the base constructor
// gets a pointer to its field, and the body of the other constructor reads it. The temporary lives
// until that body has ended.
CEnumItem::CEnumItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                     CItemType* type, const TemplateInstance* instance)
    : CEnumItem(product, image, element, parent, type, instance, ResolvedType{})
{
}

CEnumItem::CEnumItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                     CItemType* type, const TemplateInstance* instance, ResolvedType&& resolved)
    : CIntegerItem(product, image, element, parent, type, instance, &resolved.type)
{
    // The choices are read once for both questions. A type that is not
    // dynamic is the one the integer item resolved.
    const CEnumItemType* enumType = resolved.type ? resolved.type->AsEnumType() : nullptr;
    const CEnumItemType::FirstAndLargest values =
        enumType ? enumType->GetFirstAndLargestValue() : CEnumItemType::FirstAndLargest{};
    // The choices of a dynamic type are not fixed yet, so their width cannot be judged here.
    if (!HasDynamicType() && GetAddressCount() > 0)
        CheckChoicesFitBits(enumType, values.largest);
    // Set directly, since SetValue() returns early on an equal number and could leave the image
    // unwritten. During construction WriteToImage() is CEnumItem's own version, even for a derived
    // item.
    value = values.first;
    WriteToImage();
}

void CEnumItem::CheckChoicesFitBits(const CEnumItemType* enumType, int32_t largest)
{
    // The bits that hold the largest value: 5 is 101 in binary and needs 3, so a field of 2 bits
    // is too narrow.
    const int needed = std::bit_width(static_cast<uint32_t>(largest));
    if (GetBitCount() >= needed)
        return;
    if (GetAddressCount() == 1 && GetAddress(0).length == 0) {
        Address address = GetAddress(0);
        address.length = needed;
        AddAddress(address, 0);
        return;
    }
    Util::Error("Enumeration range of type %s exceeds available bits for address (%d) for %s",
                CItemType::GetName(enumType).c_str(), GetBitCount(), GetPath().c_str());
}

CEnumItemType* CEnumItem::GetEnumType() const
{
    CItemType* itemType = GetType();
    return itemType ? itemType->AsEnumType() : nullptr;
}

int CEnumItem::GetChoiceCount() const
{
    const CEnumItemType* enumType = GetEnumType();
    return enumType ? enumType->GetChoiceCount() : 0;
}

int32_t CEnumItem::GetFirstChoiceValue() const
{
    return FirstChoiceValueOf(GetEnumType());
}

int32_t CEnumItem::FirstChoiceValueOf(const CEnumItemType* enumType)
{
    const CEnumItemType::ChoiceList list = enumType ? enumType->GetChoiceList() : nullptr;
    return list && !list->empty() ? list->front().second : 0;
}

bool CEnumItem::IsChoiceValue(int32_t candidate) const
{
    const CEnumItemType* enumType = GetEnumType();
    return enumType && enumType->FindValue(candidate) >= 0;
}

bool CEnumItem::HasDynamicType() const
{
    return GetStoredType() && GetStoredType()->IsDynamic();
}

// Looks up GetValue(), so a number outside the choices gives the index of the first choice; -1 is
// left for an item without a type or choices.
int CEnumItem::GetChoiceIndex() const
{
    const CEnumItemType* enumType = GetEnumType();
    return enumType ? enumType->FindValue(GetValue()) : -1;
}

void CEnumItem::SetByIndex(int index)
{
    const CEnumItemType* enumType = GetEnumType();
    const CEnumItemType::ChoiceList list = enumType ? enumType->GetChoiceList() : nullptr;
    // The index is tested against the same list that is read below, so choices replaced meanwhile
    // cannot put it out of bounds.
    if (!Util::Check(list && index >= 0 && index < static_cast<int>(list->size())))
        return;
    value = (*list)[static_cast<std::size_t>(index)].second;
    WriteToImage();
}

void CEnumItem::SetByteValue(int32_t newValue)
{
    SetValue(newValue & 0xFF);
}

void CEnumItem::SelectHighestChoice()
{
    const CEnumItemType* enumType = GetEnumType();
    const CEnumItemType::ChoiceList list = enumType ? enumType->GetChoiceList() : nullptr;
    if (!list || list->empty())
        return;
    // Compares values, not positions: of the values 0, 7, 3 it takes 7, where Validate() with
    // IsForceValidMax() takes the last, 3.
    const auto highest = std::max_element(list->begin(), list->end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    value = highest->second;
    WriteToImage();
}

// Repairs rather than refuses: a number without a choice is replaced and written to the image, and
// the result is true either way.
bool CEnumItem::Validate()
{
    // The type resolved once: a dynamic type works its choices out each time.
    const CEnumItemType* enumType = GetEnumType();
    if (enumType && enumType->FindValue(value) >= 0)
        return true;
    const CEnumItemType::ChoiceList list = enumType ? enumType->GetChoiceList() : nullptr;
    if (!list || list->empty())
        value = 0;
    else
        value = IsForceValidMax() ? list->back().second : list->front().second;
    WriteToImage();
    return true;
}

CItem* CEnumItem::Clone() const
{
    return new CEnumItem(*this);
}

bool CEnumItem::IsVisible()
{
    return CIntegerItem::IsVisible() && GetChoiceCount() >= 1;
}

// Without an address there is nothing to read, and the current value stands.
bool CEnumItem::ReadFromImage()
{
    if (GetAddressCount() == 0)
        return true;
    ValueBits bits(GetBitCount());
    GetBits(bits.data());
    // The lowest byte comes first, so bytes 01 02 00 00 give 513. All four are read whatever the
    // bit count, so ValueBits must hold at least four.
    const int32_t read = static_cast<int32_t>(uint32_t{bits[0]} | uint32_t{bits[1]} << 8 |
                                              uint32_t{bits[2]} << 16 | uint32_t{bits[3]} << 24);
    // With fixed choices an unknown number is replaced in the item and in the image, and false
    // reports it. With a dynamic type the number is kept, as a choice for it may still come.
    if (!HasDynamicType() && !IsChoiceValue(read)) {
        value = GetFirstChoiceValue();
        WriteToImage();
        return false;
    }
    value = read;
    return true;
}

bool CEnumItem::WriteToImage()
{
    ValueBits buffer(GetBitCount());
    unsigned char* bits = buffer.data();
    // Unsigned, so that the shifts split a negative value into bytes in the order ReadFromImage()
    // joins them.
    const uint32_t stored = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bits[i] = static_cast<unsigned char>(stored >> (8 * i));
    SetBits(bits);
    return true;
}

// Takes choice names only; other text leaves the revert value as it was.
void CEnumItem::SetRevertText(const Util::String& text)
{
    const CEnumItemType* enumType = GetEnumType();
    const int index = enumType ? enumType->FindChoice(text) : -1;
    if (index >= 0)
        revertValue = enumType->GetValue(index);
}

Util::String CEnumItem::GetTooltip()
{
    return CItem::GetTooltip();
}

// One choice is enough to be visible, but changing the setting takes at least two.
bool CEnumItem::IsWritable()
{
    return CItem::IsWritable() && GetChoiceCount() > 1;
}

void CEnumItem::SetValue(int32_t newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    WriteToImage();
    // Validate() may replace the number just stored and write the image a second time.
    // SetInitialText() switches this check off for dynamic types.
    if (GetCheckOnSet() && CItem::IsForceValid())
        Validate();
}

// A name wins over a number: with a choice named "2" of value 5, the text "2" stores 5. A number
// is stored even when no choice has it, and text that is neither changes nothing.
void CEnumItem::SetText(const Util::String& text)
{
    const CEnumItemType* enumType = GetEnumType();
    const int index = enumType ? enumType->FindChoice(text) : -1;
    int number = 0;
    if (index >= 0)
        value = enumType->GetValue(index);
    else if (text.ToInt(number))
        value = number;
    else
        return;
    WriteToImage();
}

// Compares the stored number, not GetValue(), so a number outside the choices can count as a
// change although the first choice is shown.
bool CEnumItem::IsModified()
{
    return value != revertValue && GetAddressCount() > 0 && GetChoiceCount() > 0;
}

int32_t CEnumItem::GetValue() const
{
    return IsChoiceValue(value) ? value : GetFirstChoiceValue();
}

Util::String CEnumItem::GetText() const
{
    const CEnumItemType* enumType = GetEnumType();
    return enumType ? enumType->GetChoiceName(GetValue()) : Util::String();
}

int CEnumItem::GetImageIndex()
{
    return IsPresent() ? kEnumIcon : kEnumIconAbsent;
}

// Unlike SetText(), tries the number first, and for a fixed type only if a choice has it;
// otherwise the text is looked up as a name. Empty text counts as taken and changes nothing.
CItem::InitialText CEnumItem::SetInitialText(const Util::String& text)
{
    const bool dynamicType = HasDynamicType();
    const bool savedCheckOnSet = GetCheckOnSet();
    // Validation in SetValue() would need the choices of a dynamic type, so it is off for those
    // until the saved setting is put back at the end.
    SetCheckOnSet(!dynamicType);
    // The loader's texts come trimmed: only another text is copied to be trimmed.
    Util::String trimmedCopy;
    const Util::String& trimmed = Util::IsTrimmed(text) ? text : (trimmedCopy = TrimmedText(text));
    int number = 0;
    InitialText result = InitialText::Taken;
    if (!trimmed.empty()) {
        result = InitialText::Refused;
        // A number set to a dynamic type is taken as it is: its choices,
        // worked out from the rest of the system, are needed only by a name.
        if (trimmed.ToInt(number) && (dynamicType || IsChoiceValue(number))) {
            SetValue(number);
            result = InitialText::Taken;
        } else if (const CEnumItemType* enumType = GetEnumType()) {
            // The choice found is the one kept: the name is looked up once.
            if (enumType->FindChoiceValue(trimmed, value)) {
                WriteToImage();
                result = InitialText::Taken;
            }
        }
    }
    SetCheckOnSet(savedCheckOnSet);
    return result;
}

void CEnumItem::AddToReport(Util::XHTML::Writer& writer)
{
    writer.WriteText(Util::IntToString(GetValue()).c_str());
    writer.WriteComment(GetText().c_str());
}

CBoolItem::CBoolItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                     CItemType* type, const TemplateInstance* instance)
    : CEnumItem(product, image, element, parent, type, instance)
{
}

Util::XMLElement CBoolItem::GetComputingCondition() const
{
    return GetDefinitionElement().GetChild(0);
}

bool CBoolItem::CheckReferences()
{
    // Both checks run even if the first fails, so CheckCondition() must stay on the left of the &&
    // below.
    const bool referencesFound = CItem::CheckReferences();
    if (!IsComputed())
        return referencesFound;
    return CheckCondition(GetComputingCondition()) && referencesFound;
}

CItem* CBoolItem::Clone() const
{
    return new CBoolItem(*this);
}

Util::String CBoolItem::GetTooltip()
{
    return CItem::GetTooltip();
}

int32_t CBoolItem::GetValue() const
{
    // Evaluated anew on every call, ignoring the stored value; the cast is needed because
    // EvaluateCondition() is not const.
    if (IsComputed())
        return const_cast<CBoolItem*>(this)->EvaluateCondition(GetComputingCondition()) ? 1 : 0;
    return value == 1 ? 1 : 0;
}

Util::String CBoolItem::GetText() const
{
    const CEnumItemType* enumType = GetEnumType();
    const CEnumItemType::ChoiceList list = enumType ? enumType->GetChoiceList() : nullptr;
    // The 0 or 1 serves as a position in the list, not as a choice value, so the order of the
    // choices decides the text.
    const int index = GetValue();
    return list && index >= 0 && index < static_cast<int>(list->size()) ? (*list)[static_cast<std::size_t>(index)].first
                                                                         : Util::String();
}

int CBoolItem::GetImageIndex()
{
    const auto* boolType = dynamic_cast<const CBoolItemType*>(GetType());
    // The inequality acts as an exclusive or: a reversed type swaps the on and off icons, while
    // GetValue() stays the same.
    const bool on = (GetValue() != 0) != (boolType && boolType->IsReversed());
    if (IsPresent())
        return on ? kBoolIconOn : kBoolIconOff;
    return on ? kBoolIconAbsentOn : kBoolIconAbsentOff;
}
