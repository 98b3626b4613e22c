/*
 * Holds text settings in memory and moves them to and from the bits of a product's image. Reading
 * fills the text member from the fields and strips the padding; the setters change text and write
 * it straight back, so the two stay in step. The base class stores whole bytes, and the packed
 * kind overrides reading and writing to go through Zarscii. Validate calls the virtual
 * WriteToImage, so a rejected text is cleared in whichever form the item uses.
 */
#include "model/items/StringItem.h"

#include "foundation/Stream.h"
#include "model/items/Zarscii.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr int kTextIcon = 401;
constexpr int kTextIconAbsent = 500;
constexpr int kFilenameIcon = 431;
constexpr int kFilenameIconAbsent = 501;

}  // namespace

Util::String CStringItem::WithoutPadding(std::string_view stored)
{
    // For "AB  " the last non-blank is at 1, so two characters stay. In an empty or all-blank
    // field the search gives npos, and npos + 1 wraps to 0, which leaves an empty text.
    return Util::String(stored.substr(0, stored.find_last_not_of(' ') + 1));
}

CStringItem::CStringItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                         CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CStringItem(product, image, element, parent, type, instance, Storage::Plain)
{
}

CStringItem::CStringItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                         CItem* parent, CItemType* type, const TemplateInstance* instance, Storage storage)
    : CItem(product, image, element, parent, type, instance)
{
    // The storage kind comes in as an argument because a virtual call made here would not reach
    // the derived class, which is not built yet.
    CheckLengthFitsBits(storage);
}

void CStringItem::CheckLengthFitsBits(Storage storage)
{
    // Hidden items escape the check only when plain; restricted and packed ones are checked even
    // if not visible.
    if (GetAddressCount() == 0 || (storage == Storage::Plain && !visibleFlag))
        return;
    const int64_t maxLength = GetMaxLength();
    const int64_t bitsPerCharacter = storage == Storage::Packed ? Zarscii::kBitsPerCharacter : 8;
    if (GetBitCount() < bitsPerCharacter * maxLength)
        Util::Error("Length (%d) exceeds available bits for address (%d)", static_cast<int>(maxLength),
                    GetBitCount());
}

int32_t CStringItem::GetMaxLength() const
{
    const auto* textType = dynamic_cast<const CStringItemType*>(const_cast<CStringItem*>(this)->GetType());
    return textType ? textType->GetMaxLength() : CStringItemType::kUnlimited;
}

bool CStringItem::Validate()
{
    CItemType* itemType = GetType();
    if (itemType && !itemType->IsValidText(text, nullptr)) {
        // A text the type rejects is dropped whole, not shortened, and the item still counts as
        // valid. Without a type any text stays.
        text.clear();
        WriteToImage();
    }
    return true;
}

CItem* CStringItem::Clone() const
{
    return new CStringItem(*this);
}

bool CStringItem::ReadFromImage()
{
    if (GetAddressCount() == 0)
        return true;
    const std::size_t length = static_cast<std::size_t>(GetBitCount() / 8);
    // A 64-bit field gives 8 characters in a 9-byte buffer. The spare zero byte ends the text when
    // the field is full; a zero byte inside the field ends it earlier.
    std::vector<unsigned char> value(length + 1, 0);
    GetBits(value.data());
    text = WithoutPadding(reinterpret_cast<const char*>(value.data()));
    return true;
}

bool CStringItem::WriteToImage()
{
    const std::size_t length = static_cast<std::size_t>(GetBitCount() / 8);
    std::vector<unsigned char> value(length + 1, 0);
    // In a 4-byte field "AB" is stored as "AB  " and "ABCDE" as "ABCD".
    std::fill_n(value.begin(), length, ' ');
    std::copy_n(text.begin(), std::min(length, text.size()), value.begin());
    SetBits(value.data());
    return true;
}

Util::String CStringItem::GetTooltip()
{
    Util::String tooltip = GetDescription();
    const int32_t maxLength = GetMaxLength();
    if (IsWritable() && maxLength != CStringItemType::kUnlimited)
        tooltip += Util::String::Format(
            ". You can set this value to a string of up to %d characters in length.", maxLength);
    return tooltip.Trim();
}

void CStringItem::SetText(const Util::String& newText)
{
    text = newText.Left(GetMaxLength());
    WriteToImage();
}

Util::String CStringItem::GetText() const
{
    return text;
}

Util::String CStringItem::GetRawText() const
{
    if (text.empty())
        return Util::String();
    Util::String raw = "0x";
    for (const char ch : text)
        raw += Util::String::Format("%02x", static_cast<unsigned char>(ch));
    return raw;
}

void CStringItem::SetRawText(const Util::String& newText)
{
    // Unlike SetText, this does not cut the text to the type's maximum length.
    text = newText;
    WriteToImage();
}

int CStringItem::GetImageIndex()
{
    return IsPresent() ? kTextIcon : kTextIconAbsent;
}

CZarsciiItem::CZarsciiItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                           CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CStringItem(product, image, element, parent, type, instance, Storage::Packed)
{
}

CItem* CZarsciiItem::Clone() const
{
    // The inherited Clone would give a plain CStringItem, which reads and writes unpacked bytes.
    return new CZarsciiItem(*this);
}

int CZarsciiItem::StoredCharacterCount() const
{
    // Groups beyond the fields would be dropped by SetBits and read back as
    // spaces, which the trim removes; leaving them out changes nothing.
    const int64_t groups = (int64_t{GetBitCount()} + Zarscii::kBitsPerCharacter - 1) / Zarscii::kBitsPerCharacter;
    // The group count is rounded up, so a partly covered last group still counts. It also bounds
    // the buffers below when the maximum length is huge.
    return static_cast<int>(std::clamp<int64_t>(GetMaxLength(), 0, groups));
}

bool CZarsciiItem::ReadFromImage()
{
    if (GetAddressCount() == 0)
        return true;
    const int count = StoredCharacterCount();
    // Sized for the larger of the packed groups and the fields, rounded up to bytes: 6 characters
    // need 36 bits, so with 32 field bits the buffer has 5 bytes.
    std::vector<unsigned char> value((std::max<int64_t>(int64_t{count} * 6, GetBitCount()) + 7) / 8, 0);
    GetBits(value.data());
    text = WithoutPadding(Zarscii::Unpack(value.data(), count));
    return true;
}

bool CZarsciiItem::WriteToImage()
{
    if (GetAddressCount() == 0)
        return true;
    const int count = StoredCharacterCount();
    std::vector<unsigned char> value((std::max<int64_t>(int64_t{count} * 6, GetBitCount()) + 7) / 8, 0);
    Zarscii::Pack(text, count, value.data());
    SetBits(value.data());
    return true;
}

Util::String CZarsciiItem::GetRawText() const
{
    // One index is listed for each position up to the maximum length, not just for those stored: 0
    // past the end of the text, 255 for a character Zarscii lacks.
    const int32_t count = GetMaxLength();
    Util::String raw = "{";
    for (int32_t i = 0; i < count; ++i) {
        int index = 0;
        if (static_cast<std::size_t>(i) < text.size()) {
            index = Zarscii::IndexOf(text[i]);
            if (index < 0)
                index = 255;
        }
        if (i > 0)
            raw += ",";
        raw += Util::IntToString(index);
    }
    raw += "}";
    return raw;
}

CSaneAsciiItem::CSaneAsciiItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                               CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CStringItem(product, image, element, parent, type, instance, Storage::Restricted)
{
}

CItem* CSaneAsciiItem::Clone() const
{
    return new CSaneAsciiItem(*this);
}

CFilenameItem::CFilenameItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                             CItem* parent, CItemType* type, const TemplateInstance* instance)
    : CStringItem(product, image, element, parent, type, instance)
{
}

CItem* CFilenameItem::Clone() const
{
    // The copy keeps the text but not the GetImageIndex override, so it shows the plain text
    // icons.
    return new CStringItem(*this);
}

int CFilenameItem::GetImageIndex()
{
    return IsPresent() ? kFilenameIcon : kFilenameIconAbsent;
}
