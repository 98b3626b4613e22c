/*
 * Holds a 32-bit number for an item and moves it to and from the bits at the item's addresses.
 * WriteToImage carries the number out; ReadFromImage brings it in and lets Validate settle one
 * that the type does not allow. The type supplies the limits, the undefined value and the
 * conversion between number and text, and is looked up again at each use. Beside the value stand a
 * default and a revert copy, plain numbers that reach the image only once they are copied back
 * into the value.
 */
#include "model/items/IntegerItem.h"

#include "model/items/ValueBits.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Whether the element has an "MSBFirst" attribute, told in line by its first
// letter: nearly no item has one, and the checked getter reads only one there is.
bool HasMsbFirst(const Util::XMLElement& element)
{
    for (const TiXmlAttribute* attribute = element.GetNode()->FirstAttribute(); attribute;
         attribute = attribute->Next())
        if (attribute->NameTStr()[0] == 'M' && Util::NameIs(attribute->NameTStr(), "MSBFirst"))
            return true;
    return false;
}

}  // namespace

CIntegerItem::CIntegerItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                           CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CIntegerItem(product, image, element, parent, type, instance, nullptr)
{
}

CIntegerItem::CIntegerItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                           CItem* parent, CItemType* type, const TemplateInstance* instance, CItemType** resolved)
    : CItem(product, image, element, parent, type, instance)
{
    CItemType* itemType = GetType();
    if (resolved)
        *resolved = itemType;
    const CIntegerItemType& integerType = IntegerTypeOf(itemType);
    // The item starts undefined where the type has such a value, else at the minimum. Default and
    // revert value start equal to it, so the new item does not count as modified. WriteToImage
    // below already uses msbFirst, which must therefore be set before that call.
    value = integerType.HasUndefinedValue() ? integerType.GetUndefined() : integerType.GetMinimum();
    defaultValue = revertValue = value;
    msbFirst = HasMsbFirst(element) && element.GetBoolAttribute("MSBFirst");
    WriteToImage();
    if (visibleFlag && addressCount > 0 && !(type && type->IsDynamic()))
        CheckRangeFitsBits(integerType);  // the type resolved above: it is not dynamic
}

const CIntegerItemType& CIntegerItem::Type() const
{
    return IntegerTypeOf(GetType());
}

// A null or non-integer type gets the shared fallback, so callers can use the result without a
// test. GetIntegerType returns null in the same cases, for callers that must tell them apart.
const CIntegerItemType& CIntegerItem::IntegerTypeOf(CItemType* itemType)
{
    // Asked at every value read: an integer type is answered before the
    // fallback's guarded initialisation is checked.
    if (const CIntegerItemType* integerType = itemType ? itemType->AsIntegerType() : nullptr)
        return *integerType;
    static const CIntegerItemType fallback(0, INT32_MAX, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0,
                                           "int", false, 0);
    return fallback;
}

CIntegerItemType* CIntegerItem::GetIntegerType() const
{
    CItemType* itemType = GetType();
    return itemType ? itemType->AsIntegerType() : nullptr;
}

// The undefined value needs a bit pattern too, so it can widen the range. Limits 0 to 255 with
// undefined 256 make 257 values, more than the 256 of 8 bits, and are reported; -128 to 127 makes
// 256 and fits. The sums are 64-bit because a full 32-bit range has 4294967296 values.
void CIntegerItem::CheckRangeFitsBits(const CIntegerItemType& integerType)
{
    const auto [minimum, maximum] = integerType.GetLimits();
    int64_t high = maximum;
    int64_t low = minimum;
    if (integerType.HasUndefinedValue()) {
        high = std::max<int64_t>(high, integerType.GetUndefined());
        low = std::min<int64_t>(low, integerType.GetUndefined());
    }
    // A range of more than 2147483647 values (that of enumerations and of the
    // plain "int" type) is not held to the item's bits.
    if (bitCount == 32 || bitCount >= 62 || high - low + 1 > INT32_MAX)
        return;
    if ((int64_t{1} << bitCount) < high - low + 1)
        Util::Error("Range of \"%s\" (type \"%s\") %d..%d exceeds available bits for address (%d)",
                    Util::Tree<CItem>::GetName().c_str(), CItemType::GetName(type).c_str(),
                    static_cast<int>(low), static_cast<int>(high), bitCount);
}

CItem* CIntegerItem::Clone() const
{
    return new CIntegerItem(*this);
}

// --- the image ---

bool CIntegerItem::ReadFromImage()
{
    if (addressCount == 0)
        return true;
    ValueBits bytes(bitCount);
    GetBits(bytes.data());
    uint32_t raw;
    // Only 16-bit and 32-bit items heed msbFirst: the bytes 0x12, 0x34 then give 0x1234. Other
    // widths are read lowest byte first. WriteToImage has the same three cases, and the two must
    // stay matched or a value would change between writing and reading.
    if (msbFirst && bitCount == 16)
        raw = uint32_t{bytes[0]} << 8 | bytes[1];
    else if (msbFirst && bitCount == 32)
        raw = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    else
        raw = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;

    const CIntegerItemType& integerType = Type();
    // A field narrower than 32 bits needs its sign restored when the type allows negative numbers:
    // the bits above it are filled with ones if its top bit is set. In 8 bits 0xFB becomes
    // 0xFFFFFFFB, which is -5; with a minimum of 0 it stays 251. A shift by 32 would be undefined,
    // hence the upper bound on bitCount.
    if (integerType.GetMinimum() < 0 && bitCount > 0 && bitCount < 32 && (raw >> (bitCount - 1) & 1))
        raw |= ~uint32_t{0} << bitCount;
    value = static_cast<int32_t>(raw);

    // The range of a dynamic type is not applied here. For others Validate may replace the number
    // and write it, so a read can change the image; false tells the caller that the number read
    // was out of range.
    if (!(type && type->IsDynamic()) && !integerType.IsInRange(value)) {
        Validate();
        return false;
    }
    return true;
}

bool CIntegerItem::WriteToImage()
{
    if (addressCount == 0)
        return true;
    ValueBits buffer(bitCount);
    // Where the bytes go, found once: items write themselves at every change.
    unsigned char* bytes = buffer.data();
    const uint32_t raw = static_cast<uint32_t>(value);
    if (msbFirst && bitCount == 16) {
        bytes[0] = static_cast<unsigned char>(raw >> 8);
        bytes[1] = static_cast<unsigned char>(raw);
    } else if (msbFirst && bitCount == 32) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(raw >> (24 - 8 * i));
    } else {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(raw >> (8 * i));
    }
    SetBits(bytes);
    return true;
}

// --- value ---

bool CIntegerItem::Validate()
{
    const CIntegerItemType& integerType = Type();
    // An allowed or undefined value is left alone. Otherwise the replacement is the maximum if
    // forceValidMax is set, else the undefined value if there is one, else the default. With
    // limits 0 to 100 and no undefined value, 150 becomes 100 in the first case and the default in
    // the last.
    if (integerType.IsUndefinedValue(value) || integerType.IsInRange(value))
        return true;
    if (forceValidMax) {
        SetValue(integerType.GetMaximum());
        return true;
    }
    value = integerType.HasUndefinedValue() ? integerType.GetUndefined() : defaultValue;
    WriteToImage();
    return true;
}

void CIntegerItem::SetValue(int32_t newValue)
{
    const CIntegerItemType& integerType = Type();
    const bool isUndefined = newValue >= 0 && integerType.GetUndefined() != CIntegerItemType::kNoUndefined &&
                             newValue == integerType.GetUndefined();
    const auto [minimum, maximum] = integerType.GetLimits();
    const bool inLimits = minimum <= newValue && newValue <= maximum;
    // The undefined value may lie outside the limits, so it is let through before any clamping.
    // While values are not forced valid, any number is stored.
    if (isUndefined || inLimits || !IsForceValid()) {
        value = newValue;
        WriteToImage();
        return;
    }
    // The number is outside the limits here: with 0 to 100, 150 gives 100 and -3 gives 0.
    value = newValue > maximum ? maximum : minimum;
    if (Util::IsDebuggerAttached()) {
        const Util::String undefinedText = integerType.HasUndefinedValue()
            ? Util::String::Format(" undefined=%d", integerType.GetUndefined()) : Util::String();
        Util::GetTraceStream().Printf("Failed to set \"%s\" to %d; legal range=%d..%d%s\n", GetPath().c_str(),
                                      newValue, minimum, maximum,
                                      undefinedText.c_str());
    }
}

int32_t CIntegerItem::GetValue() const
{
    return value;
}

bool CIntegerItem::IsUndefined() const
{
    return Type().IsUndefinedValue(value);
}

void CIntegerItem::SetUndefined()
{
    value = Type().GetUndefined();
    WriteToImage();
}

void CIntegerItem::SetToMaximum()
{
    SetValue(Type().GetMaximum());
}

void CIntegerItem::ResetValue()
{
    value = defaultValue;
    WriteToImage();
    SaveDefault();
}

// --- texts ---

Util::String CIntegerItem::GetText() const
{
    return Type().Format(GetValue());
}

void CIntegerItem::SetText(const Util::String& text)
{
    // Parsing into a local leaves the value and the image as they were when the text is refused.
    int32_t parsed = 0;
    if (!Type().Parse(text, parsed, nullptr)) {
        Util::Check(!checkOnSet);
        return;
    }
    value = parsed;
    WriteToImage();
}

Util::String CIntegerItem::GetRawText() const
{
    return Util::String::Format("%d [0x%x]", value, static_cast<unsigned>(value));
}

// Reads back what GetRawText writes, such as "-5 [0xfffffffb]". The decimal part is taken first
// and a readable hexadecimal part replaces it, so "12 [0x1f]" gives 31. An empty text, or one that
// does not start with a 32-bit decimal number after blanks, changes nothing.
void CIntegerItem::SetRawText(const Util::String& text)
{
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    int32_t decimal = 0;
    const auto [afterDecimal, decimalError] = std::from_chars(begin, end, decimal);
    if (decimalError != std::errc())
        return;
    value = decimal;
    const char* marker = " [0x";
    if (static_cast<std::size_t>(end - afterDecimal) > std::strlen(marker) &&
        std::strncmp(afterDecimal, marker, std::strlen(marker)) == 0) {
        uint32_t hex = 0;
        const auto [afterHex, hexError] = std::from_chars(afterDecimal + std::strlen(marker), end, hex, 16);
        if (hexError == std::errc())
            value = static_cast<int32_t>(hex);
    }
    WriteToImage();
}

// Revert and default values are saved for every item at each open and
// store, their texts seldom shown: the texts are made when asked for.
void CIntegerItem::SaveRevertValue()
{
    revertValue = value;
}

void CIntegerItem::Revert()
{
    value = revertValue;
    WriteToImage();
}

Util::String CIntegerItem::GetRevertText() const
{
    // The item's own text, as every kind makes it, of the revert value.
    auto& self = const_cast<CIntegerItem&>(*this);
    // GetText works from the current value, so the revert value takes its place during the call.
    // The text is built before Restore puts the value back, which also happens if GetText throws.
    // Nothing else may use the value meanwhile.
    const int32_t current = std::exchange(self.value, revertValue);
    struct Restore {
        CIntegerItem& item;
        int32_t value;
        ~Restore() { item.value = value; }
    } restore{self, current};
    return GetText();
}

void CIntegerItem::SetRevertText(const Util::String& text)
{
    Type().Parse(text, revertValue, nullptr);
}

void CIntegerItem::SaveDefault()
{
    defaultValue = value;
}

void CIntegerItem::RestoreDefault()
{
    value = defaultValue;
    WriteToImage();
}

Util::String CIntegerItem::GetDefaultText() const
{
    return Type().Format(defaultValue);
}

bool CIntegerItem::IsModified()
{
    return addressCount > 0 && value != revertValue;
}

bool CIntegerItem::IsVisible()
{
    const CIntegerItemType& integerType = Type();
    const auto [minimum, maximum] = integerType.GetLimits();
    // Limits such as 3 to 3 leave nothing to choose, so the item is hidden unless an undefined
    // value offers a second state.
    return CItem::IsVisible() && (minimum != maximum || integerType.HasUndefinedValue());
}

Util::String CIntegerItem::GetTooltip()
{
    Util::String tooltip = CItem::GetTooltip();
    const CIntegerItemType& integerType = Type();
    const auto [minimum, maximum] = integerType.GetLimits();
    // Either limit at its 32-bit extreme suppresses the sentence, so 0 to 2147483647 adds nothing.
    // The leading blank parts it from the general tooltip; Trim removes it when that one is empty.
    if (minimum != INT32_MIN && maximum != INT32_MAX) {
        tooltip += Util::String::Format(" This property can be set to a value between %s and %s",
                                        integerType.Format(minimum).c_str(), integerType.Format(maximum).c_str())
                       .c_str();
        if (integerType.HasUndefinedValue())
            tooltip += (" or " + integerType.GetSpecialText()).c_str();
        tooltip += ".";
    }
    tooltip.Trim();
    return tooltip;
}

int CIntegerItem::GetImageIndex()
{
    return IsPresent() ? 0x1AB : 0x1EF;
}

CItem::InitialText CIntegerItem::SetInitialText(const Util::String& text)
{
    // The loader's texts come trimmed: only another text is copied to be trimmed.
    Util::String trimmedCopy;
    const Util::String& initial = Util::IsTrimmed(text) ? text : (trimmedCopy = TrimmedText(text));
    int raw = 0;
    const CIntegerItemType* plain = type && !type->IsDynamic() && !type->AsEnumType() ? type->AsIntegerType() : nullptr;
    InitialText result = InitialText::Taken;
    // The length is tested first so that the second character exists. "0x1F" gives 31; with limits
    // 0 to 20 and values forced valid, SetValue keeps 20 and the result is Clamped.
    if (initial.size() >= 3 && (initial[1] == 'x' || initial[1] == 'X') && initial.ToInt(raw)) {
        // A raw value outside the limits is clamped while values are forced valid.
        SetValue(raw);
        if (value != raw)
            result = InitialText::Clamped;
    } else if (plain && !initial.empty()) {
        // A plain integer type checks a text by parsing it: the text is parsed once.
        int32_t parsed = 0;
        if (plain->Parse(initial, parsed, nullptr)) {
            value = parsed;
            WriteToImage();
            if (!plain->ReadsWholeText(initial))
                result = InitialText::TakenInPart;
        } else {
            result = InitialText::Refused;
        }
    } else {
        result = CItem::SetInitialText(initial);
    }
    // Reached from every branch: whatever value now stands becomes the default, even after a
    // refused text.
    defaultValue = value;
    return result;
}

void CIntegerItem::AddToReport(Util::XHTML::Writer& writer)
{
    const CIntegerItemType& integerType = Type();
    // A number shown unscaled is reported in decimal. With an offset, a ratio other than 1 or an
    // undefined value, the displayed text can differ from the stored number, so the report gets
    // the number in hexadecimal and the text as a comment.
    if (!IsUndefined() && integerType.GetOffset() == 0 &&
        integerType.GetNumerator() == integerType.GetDenominator()) {
        writer.WriteText(Util::IntToString(value).c_str());
        return;
    }
    writer.WriteText(Util::HexToString(static_cast<unsigned>(value)).c_str());
    writer.WriteComment(GetText().c_str());
}
