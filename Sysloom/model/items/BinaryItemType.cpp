/*
 * Checks and parses texts that stand for a fixed number of bytes, given either as plain characters
 * or as "0x" and digits. IsValidText applies a separate length limit to each form and lets
 * ParseHexBytes judge the digits, throwing the parsed bytes away. FromSpecification makes the type
 * from an XML element.
 */
#include "model/items/BinaryItemType.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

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

bool HasHexPrefix(const Util::String& text)
{
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

bool ParseHexBytes(const Util::String& text, unsigned char* bytes, int32_t count)
{
    // A negative count is refused before the cast, which would turn it into a huge size. For a
    // count of 2 the text must have 6 characters, as in "0x1F20".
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
    // Copied only once every digit has passed, so a refused text leaves the caller's bytes as they
    // were.
    std::copy(parsed.begin(), parsed.end(), bytes);
    return true;
}

CBinaryItemType::CBinaryItemType(const char* name, int32_t length) : CItemType(name), length(length) {}

bool CBinaryItemType::IsValidText(const Util::String& text, Util::String* error) const
{
    Util::String trimmed = text;
    trimmed.Trim();
    const bool hex = HasHexPrefix(trimmed);
    // With length 4 a plain text may have 4 characters and a hexadecimal one 10. The sum is made
    // in 64 bits because doubling kLengthNotGiven would overflow an int32_t.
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
    // The exact class and the length decide; the name is not compared.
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

CItemType* CBinaryItemType::FromSpecification(const Util::XMLElement& element, const char* name,
                                              bool dynamic)
{
    // A missing attribute gives kLengthNotGiven, but a dynamic specification ends up with 0
    // whatever the attribute says.
    int32_t length = element.GetAttribute("length") ? element.GetIntAttribute("length") : kLengthNotGiven;
    if (dynamic)
        length = 0;
    return new CBinaryItemType(name, length);
}
