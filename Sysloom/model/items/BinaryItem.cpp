/*
 * An item whose value is a run of bytes stored in the product's image, shown as text if its bytes
 * are printable ASCII and as "0x" hex if not. The setters change the byte buffer and then call
 * WriteToImage, while ReadFromImage fills the buffer from the image. The buffer is fitted to the
 * type's length for the getters and setters, and to the whole bytes of the address fields around
 * image access.
 */
#include "model/items/BinaryItem.h"

#include "foundation/Stream.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kBinaryIcon = 427;
constexpr int kBinaryIconAbsent = 495;

}  // namespace

CBinaryItem::CBinaryItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                         CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CItem(product, image, element, parent, type, instance)
{
    FitToType();
    CItemType* itemType = GetStoredType();
    // The product is taken in 64 bits because eight times a large type length would overflow int.
    if (visibleFlag && itemType && !itemType->IsDynamic() && GetAddressCount() > 0 &&
        GetBitCount() != 8 * int64_t{GetLength()})
        Util::Error("Length (%d) differs from available bits for address (%d)", GetLength(), GetBitCount());
}

// A missing type, another kind of type or a negative length gives 0, so the casts to size_t in the
// resizing never see a negative number.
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
    // Only whole bytes are kept: fields of 20 bits fill 3 bytes of value, and bytes takes the
    // first 2.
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
    // GetText gives unprintable bytes in hex form, so that form has to be read back as bytes and
    // not as characters.
    if (HasHexPrefix(trimmed)) {
        SetRawText(trimmed);
        return;
    }
    FitToType();
    // Spaces fill what the text leaves over: "ABC" in a length of 5 is stored with two spaces
    // after it, and a longer text is cut.
    std::fill(bytes.begin(), bytes.end(), ' ');
    std::copy_n(trimmed.begin(), std::min(trimmed.size(), bytes.size()), bytes.begin());
    WriteToImage();
}

Util::String CBinaryItem::GetText() const
{
    FitToType();
    const bool printable =
        std::all_of(bytes.begin(), bytes.end(), [](unsigned char byte) { return byte >= 0x20 && byte < 0x7F; });
    // One unprintable byte turns the whole value to hex: "AB" followed by a zero byte reads
    // "0x414200".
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
    // A text that doesn't parse leaves the image unwritten.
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
    // GetLength already answers for the new type here, so the base class must have set it first;
    // the address length is in bits.
    Address first = GetAddress(0);
    first.length = 8 * GetLength();
    AddAddress(first, 0);
    FitToType();
}

// The caller must supply at least GetLength() bytes, since no size is passed to check against.
void CBinaryItem::SetBytes(const unsigned char* newBytes)
{
    FitToType();
    std::copy_n(newBytes, bytes.size(), bytes.begin());
    WriteToImage();
}

// The reference is to the item's own buffer, so its contents and size change with later calls that
// set or refit the value.
const Util::Buffer& CBinaryItem::GetBytes() const
{
    FitToType();
    return bytes;
}
