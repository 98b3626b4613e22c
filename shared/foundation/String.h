#pragma once

// The one text type of the system: 8-bit text, printf-style formatting, case
// handling, trimming, splitting and number conversion. Character classes and
// number forms are those of the "C" locale whatever the process locale is.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/Vector.h"

#define ORVANE_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))

namespace Util {

class String : public std::string {
public:
    String() = default;
    String(const char* text) : std::string(text ? text : "") {}
    // A null text stands for the empty text (its length must then be 0).
    String(const char* text, std::size_t length) : std::string(text ? text : "", text ? length : 0) {}
    String(std::string_view text) : std::string(text) {}
    String(const std::string& text) : std::string(text) {}
    String(std::string&& text) noexcept : std::string(std::move(text)) {}
    String(std::size_t count, char ch) : std::string(count, ch) {}
    explicit String(unsigned number);                 // "%u"
    String(double number, const char* format);        // a printf format for one double
    String(const String&) = default;
    String(String&&) noexcept = default;

    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String& operator=(const char* text) { std::string::assign(text ? text : ""); return *this; }
    String& operator=(const std::string& text) { std::string::assign(text); return *this; }

    using std::string::operator+=;
    String& operator+=(const char* text) { if (text) std::string::append(text); return *this; }

    // Pieces; a negative n or count gives the empty string, too large a one the whole text.
    String Left(int n) const;
    String Right(int n) const;
    String Mid(int start, int count) const;  // clipped at the end of the text
    String& SetLength(std::size_t n);        // pads with NUL or cuts
    String& TrimAtNul();
    String Copy() const { return *this; }

    // Case (ASCII letters only) and comparison.
    String& MakeLower();
    String& MakeUpper();
    String Capitalised() const;
    // -1, 0 or 1, comparing lower-cased unsigned bytes, the terminating NUL included.
    int CompareNoCase(const char* text) const;

    int Replace(char from, char to);
    // Every occurrence, left to right, in one pass over the text (see ReplaceEvery).
    int ReplaceAll(const char* search, const char* replacement);
    // Replaces bytes from 0x80 up (except 0xA3) and unprintable control bytes.
    String& ReplaceUnprintable(char ch);

    String& TrimLeft();
    String& TrimRight();
    String& Trim();
    String& CollapseSpaces();

    Vector<String> Split(char separator, bool quotes = false) const;
    Vector<String> SplitWords(bool quotes = false) const;

    static String Format(const char* format, ...) ORVANE_PRINTF(1, 2);
    static String FormatV(const char* format, va_list arguments) ORVANE_PRINTF(1, 0);
    String& AssignFormat(const char* format, ...) ORVANE_PRINTF(2, 3);
    // Throws Util::Exception when the formatter reports an error.
    String& AssignFormatV(const char* format, va_list arguments) ORVANE_PRINTF(2, 0);
    // Formats; when the thread's last error code (errno, read first) is not 0,
    // appends "." (unless present), "\n" and the code's system text.
    static String FormatWithLastError(const char* format, ...) ORVANE_PRINTF(1, 2);

    // The Try conversions applied to this text.
    bool ToInt(int& out) const;
    bool ToUInt(unsigned& out) const;
    bool ToDouble(double& out) const;
    bool ToInt64(long long& out) const;
    bool ToUInt64(unsigned long long& out) const;
    bool ToLong(long& out) const;
    bool ToULong(unsigned long& out) const;
    bool ToShort(short& out) const;
    bool ToUShort(unsigned short& out) const;
    bool ToSChar(signed char& out) const;
    bool ToUChar(unsigned char& out) const;
    bool ToFloat(float& out) const;
};

// Ends a variable argument list when the scope ends, also when formatting throws.
class EndArguments {
public:
    explicit EndArguments(va_list& arguments) : arguments(arguments) {}
    ~EndArguments() { va_end(arguments); }
    EndArguments(const EndArguments&) = delete;
    EndArguments& operator=(const EndArguments&) = delete;

private:
    va_list& arguments;
};

// White space of the "C" locale: blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsWhiteSpace(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Whether the text neither begins nor ends with white space.
inline bool IsTrimmed(std::string_view text)
{
    return text.empty() || (!IsWhiteSpace(text.front()) && !IsWhiteSpace(text.back()));
}

// Orders map keys without regard to case (CompareNoCase).
struct NoCaseLess {
    bool operator()(const String& a, const String& b) const { return a.CompareNoCase(b.c_str()) < 0; }
};

// Replaces every occurrence of search in text, left to right and never inside
// a replacement, building the result in one pass (linear in the text's size
// however many occurrences there are); returns how many were replaced.
std::size_t ReplaceEvery(std::string& text, std::string_view search, std::string_view replacement);

// Index of the first of count texts equal to text (with case), or -1.
int FindString(const char* text, const char* const* table, int count);
// The same with ASCII letters compared without case.
int FindIgnoreCase(const char* text, const char* const* table, int count);

String IntToString(int number);  // "%d"
// "0x" and the number in hexadecimal, padded with zeros to at least digits:
// "0x%x"; with digits 8 "0x%08x", or "0x%08X" in upper case.
String HexToString(unsigned number, int digits = 0, bool upperCase = false);

// "1,234,567", "-1,234".
String FormatThousands(long long count);
// "%.*f %s" with the largest decimal unit not above bytes: bytes, kB, MB, GB.
String FormatByteSize(unsigned long long bytes, int precision);

// Conversions throwing Util::Exception "Illegal <type> value \"text\"".
int ParseInt(const char* text);
unsigned ParseUInt(const char* text);
double ParseDouble(const char* text);
// The same; false (out untouched) on bad text.
bool TryParseUInt(const char* text, unsigned& out);
bool TryParseDouble(const char* text, double& out);
// TryParseInt's reading of every form.
bool TryParseIntInFull(const char* text, int& out);
// Definition files hold thousands of short plain numbers (addresses,
// lengths): up to 9 digits and nothing else cannot pass the limits, and are
// read here in line, without the general reading's sign, base and limit checks.
inline bool TryParseInt(const char* text, int& out)
{
    if (text) {
        int value = 0;
        std::size_t length = 0;
        for (; length < 9 && text[length] >= '0' && text[length] <= '9'; ++length)
            value = value * 10 + (text[length] - '0');
        if (length > 0 && text[length] == '\0') {
            out = value;
            return true;
        }
    }
    return TryParseIntInFull(text, out);
}

// A number that is the whole text, white space around it aside: one integer
// (decimal with an optional sign, "0x" hexadecimal or "0b" binary, as
// TryParseInt reads them) or, for the real, one decimal number, and nothing
// else: no digit groups, no unit, no second number, no NUL inside. What a
// document gives as a number is read by this rule. False (out untouched) on
// other text.
bool TryParseWholeInt(std::string_view text, int& out);
bool TryParseWholeDouble(std::string_view text, double& out);
// Whether the whole text is written as TryParseWholeInt reads an integer,
// whatever its size: a text it refuses only because the value is too large.
bool IsWholeIntegerText(std::string_view text);

// A boolean as settings and definition files write it: "true" or "false"
// in any case, or empty for false; false (out untouched) on other text.
bool TryParseBool(const char* text, bool& out);

// Every further width, by the same rules: binary ("0b") and hexadecimal ("0x")
// take at most the width's digits and give its bits as written; decimal text
// must lie in the type's range. long and unsigned long keep the 32-bit range.
// The error names the type as NumericTraits does.
long long ParseInt64(const char* text);
unsigned long long ParseUInt64(const char* text);
long ParseLong(const char* text);
unsigned long ParseULong(const char* text);
short ParseShort(const char* text);
unsigned short ParseUShort(const char* text);
signed char ParseSChar(const char* text);
unsigned char ParseUChar(const char* text);
// As ParseDouble, within the float range.
float ParseFloat(const char* text);
bool TryParseInt64(const char* text, long long& out);
bool TryParseUInt64(const char* text, unsigned long long& out);
bool TryParseLong(const char* text, long& out);
bool TryParseULong(const char* text, unsigned long& out);
bool TryParseShort(const char* text, short& out);
bool TryParseUShort(const char* text, unsigned short& out);
bool TryParseSChar(const char* text, signed char& out);
bool TryParseUChar(const char* text, unsigned char& out);
bool TryParseFloat(const char* text, float& out);

}  // namespace Util

template <>
struct std::hash<Util::String> : std::hash<std::string> {};
