/*
 * Keeps a product's type directory and document header as raw bytes and turns their fixed-width
 * fields into strings, numbers and table records and back. The constructor fills the directory
 * with defaults, and the getters and setters then work on it in place, going through one pair of
 * helpers for space-padded text. The type in use is kept apart from this, in the product's image,
 * and a change of it can be handed to the UI thread. The place of a user type's data is worked out
 * from the document lengths in the header.
 */
#include "model/products/Typeable.h"

#include "model/items/Item.h"
#include "model/products/DynamicTypes.h"
#include "model/products/Product.h"
#include "model/products/TypeableData.h"
#include "model/products/UiThread.h"

#include <algorithm>
#include <cstring>

namespace {

// One record is a number byte, a name of 10 bytes and three layout bytes: 1 + 10 + 3 = 14.
constexpr int profileRecordSize = 14;
constexpr int profileRecordLimit = 13;

bool IsSpace(char ch)
{
    return Util::IsWhiteSpace(ch);
}

// Makes the directory's profile block the default one: a single "Bypassed"
// profile serving all three layouts, then the end mark.
void PutDefaultProfile(unsigned char* block)
{
    // Bytes 0 to 13 form one full record, and byte 14 is where the next would start, so
    // GetTypeTable reads one profile and stops at the 0xFF. The layout bytes only need to be
    // nonzero for it to report all three layouts as served.
    block[0] = 0;
    StringToFixedField(block + 1, 10, "Bypassed");
    block[11] = 0x70;
    block[12] = 0x80;
    block[13] = 0x90;
    block[14] = 0xFF;
}

// A parent is validated before its children, depth first.
void ValidateTree(CItem* item)
{
    item->Validate();
    for (CItem* child = item->GetFirstChild(); child; child = child->GetNextSibling())
        ValidateTree(child);
}

}  // namespace

// Leaves out the control codes below 0x20, 0x7F, and the range 0x80 to 0x9F.
bool IsPrintableLatin1(unsigned char byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
}

// A first byte of 0xFF marks the whole field as empty. A zero byte does not end the text but
// becomes a space, so the bytes "AB", 0, "C" read as "AB C". Spaces at both ends are lost.
Util::String FixedFieldToString(const unsigned char* field, int width)
{
    if (width <= 0 || field[0] == 0xFF)
        return {};
    Util::String text(reinterpret_cast<const char*>(field), static_cast<std::size_t>(width));
    for (char& ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0)
            ch = ' ';
        else if (!IsPrintableLatin1(byte))
            ch = '?';
    }
    return text.Trim();
}

// Longer text is cut at the width, shorter text is padded with spaces, and no terminating zero is
// written. "Bypassed" in a field of 10 gets two spaces.
void StringToFixedField(unsigned char* field, int width, const Util::String& text)
{
    const int count = std::min(width, static_cast<int>(text.size()));
    std::memset(field, ' ', static_cast<std::size_t>(width));
    std::memcpy(field, text.data(), static_cast<std::size_t>(count));
}

CTypeable::CTypeable(CProduct* product) : product(product)
{
    InitDirectory(directory, product);
    fdiHeader.fill(0);
}

CTypeable::~CTypeable() = default;

int CTypeable::GetTypeSize() const
{
    if (product)
        return product->IsHovanFamily() ? 2048 : 1024;
    // The size is stored high byte first, so 8 here stands for 8 * 256 = 2048 and 4 for 1024.
    // InitDirectory writes the same values.
    const int high = directory[typeSizeOffset];
    return high == 8 ? 2048 : 1024;
}

void CTypeable::InitDirectory(std::span<unsigned char, directorySize + 1> directory, const CProduct* product)
{
    // The zeros matter later: they remain after each description line, and in the model code when
    // the product has none.
    std::fill(directory.begin(), directory.end(), 0);
    unsigned char* bytes = directory.data();
    // Without a product the large size is assumed, and GetTypeSize then reads it back from the
    // directory.
    const bool large = !product || product->IsHovanFamily();
    bytes[typeSizeOffset] = large ? 8 : 4;
    bytes[typeSizeOffset + 1] = 0;
    bytes[storedCountOffset] = 0;
    PutDefaultProfile(bytes + profileBlockOffset);
    bytes[6] = ' ';
    if (product) {
        if (const char* code = TypeableData::ModelCode(*product))
            std::memcpy(bytes + modelCodeOffset, code, 6);
        const Util::String customer = "Orvane " + product->GetDefaultName().Left(3);
        StringToFixedField(bytes + customerOffset, textFieldWidth, customer);
    } else {
        std::memset(bytes + modelCodeOffset, ' ', 6);
        std::memset(bytes + customerOffset, ' ', textFieldWidth);
    }
    std::memset(bytes + dealerOffset, ' ', textFieldWidth);
    for (int line = 0; line < descriptionLines; ++line)
        std::memset(bytes + descriptionOffset + line * descriptionLineSize, ' ', textFieldWidth);
    std::memset(bytes + namesOffset, ' ', maxUserTypes * typeNameWidth);
}

void CTypeable::PutDefaultProfileBlock()
{
    PutDefaultProfile(Directory() + profileBlockOffset);
}

void CTypeable::ResetRoomProfiles()
{
    // The default block goes in before the items are validated, so that they are checked against
    // the new profiles.
    PutDefaultProfileBlock();
    if (!product || !product->GetRootItem())
        return;
    // The destructor puts the former setting back on every way out, including an exception from
    // the validation.
    struct ForceValid {
        bool saved = CItem::SetForceValid(true);
        ~ForceValid() { CItem::SetForceValid(saved); }
    } forceValid;
    const CReusePresetChoices reuse;
    ValidateTree(product->GetRootItem());
}

int CTypeable::GetStoredCount() const
{
    // Read as a signed byte, so 0x80 to 0xFF come out negative and count as no stored types.
    const auto count = static_cast<signed char>(directory[storedCountOffset]);
    return count > 0 ? count : 0;
}

// Gives 0 when there is no product, when the image is too short to hold the byte, and when the
// byte is out of range.
int CTypeable::GetCurrentType() const
{
    if (!product || product->GetImage().size() <= static_cast<std::size_t>(typeInUseOffset))
        return 0;
    const auto type = static_cast<signed char>(product->GetImage()[typeInUseOffset]);
    return type < 0 || type > lastUserType ? 0 : type;
}

void CTypeable::SetCurrentType(int type)
{
    // Drops any type still waiting, so that TakeTypeInUseOfRun does not apply it again.
    typeInUseUntold = -1;
    if (product && product->GetImage().size() > static_cast<std::size_t>(typeInUseOffset))
        product->GetImage()[typeInUseOffset] = static_cast<unsigned char>(type & 0xFF);
}

// The type is noted before the call is queued, so TakeTypeInUseOfRun can apply it without waiting
// for the UI thread. The queued call uses this object, which must still exist when it runs.
void CTypeable::TellTypeInUse(int type)
{
    typeInUseUntold = type;
    GetUiThread().RunOnUiThread([this, type] { SetCurrentType(type); });
}

void CTypeable::TakeTypeInUseOfRun()
{
    // The exchange reads and clears the value in one step, so two callers cannot both take it; -1
    // means nothing is waiting.
    if (const int type = typeInUseUntold.exchange(-1); type >= 0)
        SetCurrentType(type);
}

Util::String CTypeable::GetTypeName(int type) const
{
    if (type < firstUserType)
        return Util::String::Format("Predefined Type %d", type);
    if (type > lastUserType)
        return {};
    return FixedFieldToString(Directory() + namesOffset + (type - firstUserType) * typeNameWidth, typeNameWidth);
}

// Takes an index from 0, unlike GetTypeName, which takes the type number: the index is the type
// less firstUserType.
void CTypeable::SetTypeName(int index, const Util::String& name)
{
    if (index < 0 || index >= maxUserTypes)
        return;
    StringToFixedField(Directory() + namesOffset + index * typeNameWidth, typeNameWidth, name);
}

Util::String CTypeable::GetDealer() const
{
    return FixedFieldToString(Directory() + dealerOffset, textFieldWidth);
}

void CTypeable::SetDealer(const Util::String& text)
{
    StringToFixedField(Directory() + dealerOffset, textFieldWidth, text);
}

Util::String CTypeable::GetCustomer() const
{
    return FixedFieldToString(Directory() + customerOffset, textFieldWidth);
}

void CTypeable::SetCustomer(const Util::String& text)
{
    StringToFixedField(Directory() + customerOffset, textFieldWidth, text);
}

Util::String CTypeable::GetDescription() const
{
    return ReadDescriptionLines(Directory() + descriptionOffset);
}

void CTypeable::SetDescription(const Util::String& text)
{
    WriteDescriptionLines(Directory() + descriptionOffset, text);
}

// Writes the text to a scratch buffer and reads it back, so it answers for the real line breaking.
// Text with a space at either end fails, as does text too long for the lines.
bool CTypeable::KeepsDescription(const Util::String& text)
{
    std::array<unsigned char, descriptionLines * descriptionLineSize> lines{};
    WriteDescriptionLines(lines.data(), text);
    return ReadDescriptionLines(lines.data()) == text;
}

Util::String CTypeable::ReadDescriptionLines(const unsigned char* lines)
{
    Util::String text;
    // Each line comes back trimmed and is joined by one space, which stands for the break that
    // writing removed. The last trim takes off the spaces left by empty lines at the end.
    for (int line = 0; line < descriptionLines; ++line) {
        text += FixedFieldToString(lines + line * descriptionLineSize, textFieldWidth);
        text += " ";
    }
    return text.Trim();
}


void CTypeable::WriteDescriptionLines(unsigned char* lines, const Util::String& text)
{
    auto clear = [lines] {
        for (int line = 0; line < descriptionLines; ++line) {
            std::memset(lines + line * descriptionLineSize, ' ', textFieldWidth);
            lines[line * descriptionLineSize + textFieldWidth] = 0;
        }
    };
    clear();
    const int length = static_cast<int>(text.size());
    int start = 0;
    auto skipSpace = [&] {
        while (start < length && IsSpace(text[static_cast<std::size_t>(start)]))
            ++start;
    };
    skipSpace();
    for (int line = 0; line < descriptionLines && start < length; ++line) {
        const int limit = std::min(length, start + textFieldWidth);
        // Holds when no space is found: a word longer than the line is cut at the width.
        int end = limit;
        // The end of the text is no break point; a space just after fifteen
        // characters is.
        for (int at = limit; at > start; --at)
            if (at != length && IsSpace(text[static_cast<std::size_t>(at)])) {
                // Breaks at the last space in reach, even if the rest would fit. With a width of
                // 15, "Living room system left" gives "Living room", "system" and "left".
                end = at;
                break;
            }
        StringToFixedField(lines + line * descriptionLineSize, textFieldWidth, text.Mid(start, end - start));
        start = end;
        skipSpace();
    }
    if (start < length) {
        // Too long for five broken lines: five plain slices instead.
        clear();
        // The slices ignore words. At a width of 15 they take characters 0 to 74, and anything
        // beyond is dropped.
        for (int line = 0; line < descriptionLines; ++line)
            StringToFixedField(lines + line * descriptionLineSize, textFieldWidth,
                               text.Mid(line * textFieldWidth, textFieldWidth));
    }
}

Util::Vector<CTypeable::TypeTableRecord> CTypeable::GetTypeTable() const
{
    Util::Vector<TypeTableRecord> records;
    const auto block = GetProfileBlock();
    // Ends at the 0xFF mark or after 13 records, so a block without a mark is still read within
    // bounds.
    for (int index = 0; index < profileRecordLimit; ++index) {
        const unsigned char* record = block.data() + index * profileRecordSize;
        if (record[0] == 0xFF)
            break;
        records.push_back({record[0], FixedFieldToString(record + 1, 10), record[11] != 0, record[12] != 0,
                           record[13] != 0});
    }
    return records;
}

WinUtil::CFileName CTypeable::GetDocumentName(int entry) const
{
    if (entry < 0 || entry >= fdiEntryCount)
        return {};
    return WinUtil::CFileName(FixedFieldToString(FDIEntry(entry) + fdiNameOffset, documentNameWidth));
}

int CTypeable::GetDocumentLength(int entry) const
{
    if (entry < 0 || entry >= fdiEntryCount)
        return 0;
    const unsigned char* field = FDIEntry(entry) + fdiLengthOffset;
    // The low byte comes first and the result is signed: 0x00, 0x08 gives 2048, and 0xFF, 0xFF
    // gives -1.
    return static_cast<std::int16_t>(field[0] | (field[1] << 8));
}

// The entry is not tested here, so the caller must pass one from 0 to below fdiEntryCount. A
// length above 32767 reads back as negative.
void CTypeable::SetDocumentLength(int entry, int length)
{
    unsigned char* field = FDIEntry(entry) + fdiLengthOffset;
    field[0] = static_cast<unsigned char>(length & 0xFF);
    field[1] = static_cast<unsigned char>((length >> 8) & 0xFF);
}

// With namesOnly, names past the other's stored count keep their old bytes. The document header
// and the read mark are copied either way, but the product is not.
void CTypeable::CopyFrom(const CTypeable& other, bool namesOnly)
{
    if (namesOnly) {
        directory[storedCountOffset] = other.directory[storedCountOffset];
        const int count = other.GetStoredCount();
        std::memcpy(Directory() + namesOffset, other.Directory() + namesOffset,
                    static_cast<std::size_t>(std::min(count, maxUserTypes) * typeNameWidth));
    } else {
        directory = other.directory;
    }
    fdiHeader = other.fdiHeader;
    directoryRead = other.directoryRead.load();
}

bool CTypeable::GetUserTypeLocation(int type, int& offset, int& length) const
{
    int entry;
    if (type == -1 || type == 5)
        entry = 0;
    else if (type >= firstUserType && type <= lastUserType)
        entry = type - 5;
    else
        return false;
    const auto& region = TypeableData::RegionFor(GetTypeSize() == 2048);
    std::int64_t at = GetFDIAddress() + 512;
    // Documents lie one after another, so the start is the sum of the lengths before it: two
    // earlier ones of 2048 put entry 2 at 4096 past the base. An earlier length of 0 or less makes
    // the place unknown, and the search fails.
    for (int earlier = 0; earlier < entry; ++earlier) {
        const int earlierLength = GetDocumentLength(earlier);
        if (earlierLength <= 0)
            return false;
        at += earlierLength;
    }
    length = GetDocumentLength(entry);
    // A length of 0 or less for the entry itself is no failure: it is handed back as it stands and
    // counts as 0 in this bounds test.
    if (at + std::max(length, 0) > region.end)
        return false;
    offset = static_cast<int>(at);
    return true;
}

bool CTypeable::GetUserTypeLocation(int type, int& area, int& offset, int& length) const
{
    // The area is set even when the location itself is not found.
    area = TypeableData::RegionFor(GetTypeSize() == 2048).area;
    return GetUserTypeLocation(type, offset, length);
}
