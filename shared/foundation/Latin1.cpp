/*
 * Checks and converts UTF-8 by alternating two steps: AsciiRunEnd skips a run of plain bytes, then
 * Utf8SequenceAt decodes the one sequence that follows. IsUtf8 stops at the first bad sequence,
 * while Utf8ToLatin1 puts in the replacement and goes on. No state is kept between calls.
 */
#include "foundation/Latin1.h"

#include <cstdint>
#include <cstring>

namespace Util {
namespace {

// The end of the run of ASCII bytes that starts at text[at], found eight
// bytes at a time: files are mostly ASCII.
size_t AsciiRunEnd(std::string_view text, size_t at)
{
    constexpr uint64_t highBits = 0x8080808080808080u;
    for (uint64_t eight; at + sizeof eight <= text.size(); at += sizeof eight) {
        std::memcpy(&eight, text.data() + at, sizeof eight);
        // A set top bit marks a non-ASCII byte, and the test holds in either byte order; the loop
        // below then finds the exact place.
        if (eight & highBits)
            break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}

}  // namespace

// The caller must keep at below text.size(). For C3 A9 the lead gives 3, and 3 shifted by 6 bits
// with 0x29 added is 0xE9. codePoint may be changed even when the result is 0.
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& codePoint)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t n = 1; n < length; ++n) {
        unsigned char next = static_cast<unsigned char>(text[at + n]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms are refused here: C0 80 decodes to 0, below the minimum 0x80 for two bytes.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool IsUtf8(std::string_view text)
{
    char32_t codePoint;
    for (size_t at = AsciiRunEnd(text, 0); at < text.size(); at = AsciiRunEnd(text, at)) {
        size_t length = Utf8SequenceAt(text, at, codePoint);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

String Utf8ToLatin1(std::string_view text, char replacement)
{
    String result;
    result.reserve(text.size());
    char32_t codePoint;
    for (size_t at = 0; at < text.size();) {
        const size_t asciiEnd = AsciiRunEnd(text, at);
        result.append(text.substr(at, asciiEnd - at));
        at = asciiEnd;
        if (at == text.size())
            break;
        size_t length = Utf8SequenceAt(text, at, codePoint);
        if (length == 0) {
            result += replacement;
            ++at;
            continue;
        }
        result += codePoint <= 0xFF ? static_cast<char>(codePoint) : replacement;
        at += length;
    }
    return result;
}

}  // namespace Util
