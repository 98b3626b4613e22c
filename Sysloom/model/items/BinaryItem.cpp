#include "model/items/BinaryItem.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kBinaryIcon = 427;
constexpr int kBinaryIconAbsent = 495;

bool HasHexPrefix(const Util::String& text)
{
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHexBytes(const Util::String& text, unsigned char* bytes, int32_t count)
{
    if (!HasHexPrefix(text) || count < 0 || text.size() != 2 + 2 * static_cast<std::size_t>(count))
        return false;
    std::vector<unsigned char> parsed(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int high = HexDigitValue(text[2 + 2 * i]);
        const int low = HexDigitValue(text[3 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        parsed[i] = static_cast<unsigned char>(high * 16 + low);
    }
    std::copy(parsed.begin(), parsed.end(), bytes);
    return true;
}

CBinaryItemType::CBinaryItemType(const char* name, int32_t length) : CItemType(name), length(length) {}

bool CBinaryItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    Util::String trimmed = text;
    trimmed.Trim();
    const bool hex = HasHexPrefix(trimmed);
    const int64_t limit = hex ? 2 * int64_t{length} + 2 : length;
    if (static_cast<int64_t>(trimmed.size()) > limit) {
        if (error)
            error->AssignFormat("The string exceeds the maximum length of %d characters", length);
        return false;
    }
    // Hexadecimal digits are checked only when their count is the length's,
    // so the scratch bytes never outnumber the text.
    const bool wholeBytes = hex && trimmed.size() == 2 + 2 * static_cast<std::size_t>(std::max(length, 0));
    std::vector<unsigned char> scratch(wholeBytes ? static_cast<std::size_t>(length) : 0);
    if (hex && !(wholeBytes && ParseHexBytes(trimmed, scratch.data(), length))) {
        if (error)
            error->AssignFormat("The string must hold %d hexadecimal digits after \"0x\"", 2 * length);
        return false;
    }
    return true;
}

bool CBinaryItemType::IsEqual(const CItemType& other) const
{
    return typeid(other) == typeid(*this) && static_cast<const CBinaryItemType&>(other).length == length;
}

ItemEditorDescription CBinaryItemType::DescribeEditor(bool checkBox) const
{
    Util::Check(false);
    ItemEditorDescription description;
    description.type = this;
    description.checkBox = checkBox;
    return description;
}

CItemType* CBinaryItemType::Clone() const
{
    return new CBinaryItemType(*this);
}

CBinaryItem::CBinaryItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                         CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CItem(product, image, element, parent, type, instance)
{
    FitToType();
    CItemType* itemType = GetStoredType();
    if (visibleFlag && itemType && !itemType->IsDynamic() && GetAddressCount() > 0 &&
        GetBitCount() != 8 * int64_t{GetLength()})
        Util::Error("Length (%d) differs from available bits for address (%d)", GetLength(), GetBitCount());
}

int32_t CBinaryItem::GetLength() const
{
    const auto* binaryType = dynamic_cast<const CBinaryItemType*>(const_cast<CBinaryItem*>(this)->GetType());
    return binaryType ? std::max(binaryType->GetLength(), 0) : 0;
}

void CBinaryItem::FitToType() const
{
    bytes.resize(static_cast<std::size_t>(GetLength()), 0);
}

void CBinaryItem::FitToFields()
{
    bytes.resize(static_cast<std::size_t>(GetBitCount() / 8), 0);
}

bool CBinaryItem::Validate()
{
    return true;
}

CItem* CBinaryItem::Clone() const
{
    return new CBinaryItem(*this);
}

bool CBinaryItem::ReadFromImage()
{
    if (GetAddressCount() == 0)
        return true;
    // GetBits fills whole bytes of the fields, a partial last one included.
    std::vector<unsigned char> value((static_cast<std::size_t>(GetBitCount()) + 7) / 8, 0);
    GetBits(value.data());
    FitToFields();
    std::copy_n(value.begin(), bytes.size(), bytes.begin());
    return true;
}

bool CBinaryItem::WriteToImage()
{
    FitToFields();
    std::vector<unsigned char> value((static_cast<std::size_t>(GetBitCount()) + 7) / 8, 0);
    std::copy(bytes.begin(), bytes.end(), value.begin());
    SetBits(value.data());
    return true;
}

Util::String CBinaryItem::GetTooltip()
{
    Util::String tooltip = GetDescription();
    const auto* binaryType = dynamic_cast<const CBinaryItemType*>(GetType());
    if (binaryType && binaryType->GetLength() != 2147483647)
        tooltip += Util::String::Format("\nMaxiumum string length is %d.", binaryType->GetLength());
    return tooltip.Trim();
}

void CBinaryItem::SetText(const Util::String& text)
{
    Util::String trimmed = text;
    trimmed.Trim();
    if (HasHexPrefix(trimmed)) {
        SetRawText(trimmed);
        return;
    }
    FitToType();
    std::fill(bytes.begin(), bytes.end(), ' ');
    std::copy_n(trimmed.begin(), std::min(trimmed.size(), bytes.size()), bytes.begin());
    WriteToImage();
}

Util::String CBinaryItem::GetText() const
{
    FitToType();
    const bool printable =
        std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte >= 0x20 && byte < 0x7F; });
    if (!printable)
        return GetRawText();
    return Util::String(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Util::String CBinaryItem::GetRawText() const
{
    FitToType();
    if (bytes.empty())
        return Util::String();
    Util::String raw = "0x";
    for (const unsigned char byte : bytes)
        raw += Util::String::Format("%02x", byte);
    return raw;
}

void CBinaryItem::SetRawText(const Util::String& text)
{
    FitToType();
    Util::String trimmed = text;
    trimmed.Trim();
    if (!ParseHexBytes(trimmed, bytes.data(), static_cast<int32_t>(bytes.size())))
        return;
    WriteToImage();
}

int CBinaryItem::GetImageIndex()
{
    return IsPresent() ? kBinaryIcon : kBinaryIconAbsent;
}

void CBinaryItem::SetType(CItemType* newType)
{
    CItem::SetType(newType);
    if (!Util::Check(GetAddressCount() > 0))
        return;
    Address first = GetAddress(0);
    first.length = 8 * GetLength();
    AddAddress(first, 0);
    FitToType();
}

void CBinaryItem::SetBytes(const unsigned char* newBytes)
{
    FitToType();
    std::copy_n(newBytes, bytes.size(), bytes.begin());
    WriteToImage();
}

const Util::Buffer& CBinaryItem::GetBytes() const
{
    FitToType();
    return bytes;
}

CItemType* CBinaryItemType::FromSpecification(const Util::XMLElement& element, const Util::String& name,
                                              bool dynamic)
{
    int32_t length = element.GetAttribute("length") ? element.GetIntAttribute("length") : kLengthNotGiven;
    if (dynamic)
        length = 0;
    return new CBinaryItemType(name.c_str(), length);
}
