/*
 * Extends std::string with slicing, trimming, splitting, replacing, formatting and number
 * conversion, and adds free helpers for table lookup and hexadecimal text. The trimming and
 * case-changing methods edit in place and return the string so that calls chain, while slices and
 * Capitalised return copies. The printf-style functions all end in AssignFormatV, which does the
 * actual formatting. The To... conversions and CompareNoCase work on c_str(), so they see the text
 * only up to its first NUL even when the string is longer.
 */
#include "foundation/String.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iterator>

#include "foundation/CLocale.h"
#include "foundation/ErrorText.h"

namespace Util {

namespace {

// Changes only the ASCII letters, whatever the locale; bytes from 0x80 up pass through, so UTF-8
// sequences stay intact.
char ToLower(unsigned char ch)
{
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
}

char ToUpper(unsigned char ch)
{
    return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

}  // namespace

String::String(unsigned number) : std::string(std::to_string(number)) {}

// The format must consume exactly one double: "%.2f" with 2.5 gives "2.50".
String::String(double number, const char* format)
{
    AssignFormat(format, number);
}

String String::Left(int n) const
{
    if (n < 0)
        return String();
    return String(substr(0, static_cast<std::size_t>(n)));
}

String String::Right(int n) const
{
    if (n < 0)
        return String();
    // Without this limit, size() - count would wrap around when n exceeds the length.
    const std::size_t count = std::min(static_cast<std::size_t>(n), size());
    return String(substr(size() - count));
}

String String::Mid(int start, int count) const
{
    // substr throws for a start beyond the end, so that is answered with an empty string first. A
    // count that is too large is cut by substr: Mid(3, 10) of "hello" is "lo".
    if (count < 0 || start < 0 || static_cast<std::size_t>(start) >= size())
        return String();
    return String(substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

String& String::SetLength(std::size_t n)
{
    resize(n, '\0');
    return *this;
}

// Brings size() back in line with C text written into the buffer: after SetLength(8) and a C call
// that stores "abc", it drops from 8 to 3.
String& String::TrimAtNul()
{
    const std::size_t nul = find('\0');
    if (nul != npos)
        resize(nul);
    return *this;
}

String& String::MakeLower()
{
    for (char& ch : *this)
        ch = ToLower(static_cast<unsigned char>(ch));
    return *this;
}

String& String::MakeUpper()
{
    for (char& ch : *this)
        ch = ToUpper(static_cast<unsigned char>(ch));
    return *this;
}

String String::Capitalised() const
{
    String copy(*this);
    if (!copy.empty())
        copy[0] = ToUpper(static_cast<unsigned char>(copy[0]));
    return copy;
}

// Orders by unsigned byte after folding to lower case, so '_' (95) sorts before 'B', which is
// compared as 'b' (98). Null counts as empty text.
int String::CompareNoCase(const char* text) const
{
    if (!text)
        text = "";
    const char* mine = c_str();
    for (;; ++mine, ++text) {
        const unsigned char a = static_cast<unsigned char>(ToLower(static_cast<unsigned char>(*mine)));
        const unsigned char b = static_cast<unsigned char>(ToLower(static_cast<unsigned char>(*text)));
        if (a != b)
            return a < b ? -1 : 1;
        // Equal bytes that are NUL mean both texts ended together; if just one had ended, the
        // comparison above would have returned.
        if (a == '\0')
            return 0;
    }
}

int String::Replace(char from, char to)
{
    int count = 0;
    for (char& ch : *this) {
        if (ch == from) {
            ch = to;
            ++count;
        }
    }
    return count;
}

int String::ReplaceAll(const char* search, const char* replacement)
{
    return static_cast<int>(ReplaceEvery(*this, search ? search : "", replacement ? replacement : ""));
}

// The search resumes in the original text after each match, so inserted text is never searched
// again: "aaa" with "aa" replaced by "b" gives "ba" and a count of 1. The result is built apart
// and swapped in last, so search and replacement may view parts of text. An empty search is
// refused because it would match without advancing.
std::size_t ReplaceEvery(std::string& text, std::string_view search, std::string_view replacement)
{
    if (search.empty())
        return 0;
    std::size_t at = text.find(search);
    if (at == std::string::npos)
        return 0;
    std::string result;
    result.reserve(text.size());
    std::size_t count = 0;
    std::size_t copied = 0;
    for (; at != std::string::npos; at = text.find(search, copied)) {
        result.append(text, copied, at - copied).append(replacement);
        copied = at + search.size();
        ++count;
    }
    result.append(text, copied, std::string::npos);
    text.swap(result);
    return count;
}

String& String::ReplaceUnprintable(char replacement)
{
    for (char& ch : *this) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        // The test is per byte, so a character of two UTF-8 bytes such as C3 A9 becomes two
        // replacements. 0xA3 is the one byte above 0x7F that is kept.
        const bool keep = byte == 0xA3 || (byte < 0x80 && ((byte >= 0x20 && byte < 0x7F) || IsWhiteSpace(ch)));
        if (!keep)
            ch = replacement;
    }
    return *this;
}

String& String::TrimLeft()
{
    std::size_t first = 0;
    while (first < size() && IsWhiteSpace((*this)[first]))
        ++first;
    erase(0, first);
    return *this;
}

String& String::TrimRight()
{
    std::size_t end = size();
    while (end > 0 && IsWhiteSpace((*this)[end - 1]))
        --end;
    resize(end);
    return *this;
}

String& String::Trim()
{
    return TrimLeft().TrimRight();
}

String& String::CollapseSpaces()
{
    String result;
    bool inSpace = false;
    for (char ch : *this) {
        if (IsWhiteSpace(ch)) {
            inSpace = true;
            continue;
        }
        // The space is written only once another word follows, which drops leading and trailing
        // runs: "  a   b " becomes "a b".
        if (inSpace && !result.empty())
            result += ' ';
        inSpace = false;
        result += ch;
    }
    return *this = std::move(result);
}

// Quotes are removed and protect separators between them: a,"b,c" gives a and b,c. Empty fields in
// the middle are kept but one at the end is not, so "a,,b," gives "a", "" and "b".
Vector<String> String::Split(char separator, bool quotes) const
{
    Vector<String> fields;
    if (empty())
        return fields;
    String field;
    bool quoted = false;
    for (char ch : *this) {
        if (quotes && ch == '"') {
            quoted = !quoted;
        } else if (ch == separator && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

// A run of white space ends one word, however long it is. A leading run ends an empty word, so " a
// b" gives "", "a" and "b".
Vector<String> String::SplitWords(bool quotes) const
{
    Vector<String> words;
    String word;
    bool quoted = false;
    bool inSpace = false;
    for (char ch : *this) {
        const bool space = IsWhiteSpace(ch) && !quoted;
        if (space) {
            if (!inSpace)
                words.push_back(word);
            word.clear();
            inSpace = true;
            continue;
        }
        inSpace = false;
        if (quotes && ch == '"')
            quoted = !quoted;
        else
            word += ch;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

String String::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EndArguments end(arguments);
    return FormatV(format, arguments);
}

String String::FormatV(const char* format, va_list arguments)
{
    String text;
    text.AssignFormatV(format, arguments);
    return text;
}

String& String::AssignFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EndArguments end(arguments);
    return AssignFormatV(format, arguments);
}

// Replaces the contents with the formatted text. Arguments must not point into this string,
// because a long result resizes it before they are read the second time.
String& String::AssignFormatV(const char* format, va_list arguments)
{
    if (!format)
        format = "";
    UseCLocale cLocale;
    // Most texts fit a buffer on the stack: formatted once, copied once.
    char shortText[256];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first round works on a copy and leaves the
    // original for the second.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(shortText, sizeof shortText, format, copy);
    va_end(copy);
    if (length < 0) {
        clear();
        throw Exception(String::Format("Cannot format the text \"%s\".", format).c_str());
    }
    // The length excludes the final NUL, so 255 characters are the most that fit here; 256 need
    // the second round.
    if (static_cast<std::size_t>(length) < sizeof shortText) {
        assign(shortText, static_cast<std::size_t>(length));
        return *this;
    }
    // vsnprintf told the length it needs: one more round is always enough.
    resize(static_cast<std::size_t>(length));
    std::vsnprintf(data(), static_cast<std::size_t>(length) + 1, format, arguments);
    return *this;
}

String String::FormatWithLastError(const char* format, ...)
{
    // Read before anything else, since formatting could change the last error. With code 0 the
    // text is returned as formatted.
    const int code = GetLastErrorCode();
    va_list arguments;
    va_start(arguments, format);
    EndArguments end(arguments);
    String text = FormatV(format, arguments);
    if (code != 0) {
        if (text.empty() || text.back() != '.')
            text += '.';
        text += '\n';
        text += GetWin32ErrorText(code);
    }
    return text;
}

bool String::ToInt(int& out) const
{
    return TryParseInt(c_str(), out);
}

bool String::ToUInt(unsigned& out) const
{
    return TryParseUInt(c_str(), out);
}

bool String::ToDouble(double& out) const
{
    return TryParseDouble(c_str(), out);
}

bool String::ToInt64(long long& out) const { return TryParseInt64(c_str(), out); }
bool String::ToUInt64(unsigned long long& out) const { return TryParseUInt64(c_str(), out); }
bool String::ToLong(long& out) const { return TryParseLong(c_str(), out); }
bool String::ToULong(unsigned long& out) const { return TryParseULong(c_str(), out); }
bool String::ToShort(short& out) const { return TryParseShort(c_str(), out); }
bool String::ToUShort(unsigned short& out) const { return TryParseUShort(c_str(), out); }
bool String::ToSChar(signed char& out) const { return TryParseSChar(c_str(), out); }
bool String::ToUChar(unsigned char& out) const { return TryParseUChar(c_str(), out); }
bool String::ToFloat(float& out) const { return TryParseFloat(c_str(), out); }

// Returns the index of the first match, or -1. Null entries are skipped but still count as
// positions.
int FindString(const char* text, const char* const* table, int count)
{
    if (!text || !table)
        return -1;
    for (int i = 0; i < count; ++i)
        if (table[i] && std::string_view(table[i]) == text)
            return i;
    return -1;
}

int FindIgnoreCase(const char* text, const char* const* table, int count)
{
    if (!text || !table)
        return -1;
    for (int i = 0; i < count; ++i)
        if (table[i] && String(table[i]).CompareNoCase(text) == 0)
            return i;
    return -1;
}

String IntToString(int number)
{
    return String(std::to_string(number));
}

// digits is a minimum that leaves out the prefix: 255 with 4 digits in upper case gives "0x00FF",
// and with 1 digit "0xFF".
String HexToString(unsigned number, int digits, bool upperCase)
{
    char hex[sizeof number * 2];
    // Two characters per byte hold any unsigned value, so to_chars cannot run out of room. It
    // writes no NUL, hence the length is taken from its end pointer.
    const char* end = std::to_chars(std::begin(hex), std::end(hex), number, 16).ptr;
    const auto length = static_cast<std::size_t>(end - hex);
    const std::size_t zeros =
        digits > 0 && static_cast<std::size_t>(digits) > length ? static_cast<std::size_t>(digits) - length : 0;
    // Put together in one buffer: mostly short enough to need no allocation.
    char text[2 + 64 + sizeof hex];
    // text has room for 64 padding zeros; wider requests are formatted with the same layout by
    // Format.
    if (zeros > 64)
        return String::Format(upperCase ? "0x%0*X" : "0x%0*x", digits, number);
    char* to = std::copy_n("0x", 2, text);
    to = std::fill_n(to, zeros, '0');
    to = std::copy(static_cast<const char*>(hex), end, to);
    // Starts after the prefix so that its x stays in lower case.
    if (upperCase)
        std::transform(text + 2, to, text + 2,
                       [](char ch) { return ch >= 'a' && ch <= 'f' ? static_cast<char>(ch - 'a' + 'A') : ch; });
    return String(text, static_cast<std::size_t>(to - text));
}

}  // namespace Util
