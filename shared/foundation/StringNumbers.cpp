#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <strings.h>

#include "foundation/CLocale.h"
#include "foundation/NumericTraits.h"
#include "foundation/String.h"

namespace Util {

namespace {

[[noreturn]] void ThrowIllegal(const char* type, const char* text)
{
    throw Exception(String::Format("Illegal %s value \"%s\"", type, text ? text : "").c_str());
}

// Reads an integer of a width (8 to 64 bits) in binary ("0b"), hexadecimal ("0x")
// or decimal up to the end or the first white space. Decimal text may skip ","
// and, when signed, may begin with "+" or "-". Gives the value as the width's
// bits in the low bits of out; false for a text that is not such a number.
bool ReadIntegerBits(const char* text, unsigned width, bool isSigned, std::uint64_t& out)
{
    const char* p = text ? text : "";
    while (IsWhiteSpace(*p))
        ++p;
    unsigned base = 10;
    bool negative = false;
    if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
        base = 2;
        p += 2;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (isSigned && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const std::uint64_t mask = width >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1;
    const std::uint64_t decimalLimit = !isSigned ? mask : negative ? mask / 2 + 1 : mask / 2;
    const unsigned maximumDigits = base == 2 ? width : base == 16 ? width / 4 : ~0U;
    // Below a tenth of the limit another digit cannot pass it: the division
    // that tells is left to the last digits of long numbers.
    const std::uint64_t safeDecimal = decimalLimit / 10;
    std::uint64_t value = 0;
    unsigned digits = 0;
    for (; *p && !IsWhiteSpace(*p); ++p) {
        const char ch = *p;
        if (base == 10 && ch == ',')
            continue;
        unsigned digit;
        if (ch >= '0' && ch <= '9')
            digit = static_cast<unsigned>(ch - '0');
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            digit = static_cast<unsigned>(ch - 'a' + 10);
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            digit = static_cast<unsigned>(ch - 'A' + 10);
        else
            return false;
        if (digit >= base || ++digits > maximumDigits)
            return false;
        if (base == 10 && value >= safeDecimal && value > (decimalLimit - digit) / base)
            return false;
        value = value * base + digit;
    }
    if (digits == 0)
        return false;
    out = (negative ? 0 - value : value) & mask;
    return true;
}

// The reading above for the type T, its bits taken as T's value: a signed type
// written in binary or hexadecimal keeps the sign of its top bit.
template <class T>
bool ReadInteger(const char* text, T& out)
{
    using Traits = NumericTraits<T>;
    std::uint64_t bits = 0;
    if (!ReadIntegerBits(text, Traits::Bits(), Traits::IsSigned(), bits))
        return false;
    if (Traits::IsSigned() && Traits::Bits() < 64 && (bits >> (Traits::Bits() - 1)) & 1)
        bits |= ~std::uint64_t(0) << Traits::Bits();
    out = static_cast<T>(bits);
    return true;
}

template <class T>
T ParseInteger(const char* text)
{
    T value{};
    if (!ReadInteger(text, value))
        ThrowIllegal(NumericTraits<T>::Name(), text);
    return value;
}

template <class T>
bool TryParseInteger(const char* text, T& out)
{
    T value{};
    if (!ReadInteger(text, value))
        return false;
    out = value;
    return true;
}

enum class RealResult { Parsed, NotANumber, OutOfRange };

// A floating-point number within T's range, or failing that an integer text
// (the signed 32-bit forms).
template <class T>
RealResult ReadReal(const char* text, double& out)
{
    String trimmed(text);
    trimmed.Trim();
    if (trimmed.empty())
        return RealResult::NotANumber;
    errno = 0;
    char* end = nullptr;
    double value = strtod_l(trimmed.c_str(), &end, CLocale());
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE) {
        int integer = 0;
        if (!ReadInteger(trimmed.c_str(), integer))
            return RealResult::NotANumber;
        value = integer;
    }
    out = value;
    if (value < NumericTraits<T>::Lowest() || value > NumericTraits<T>::Max())
        return RealResult::OutOfRange;
    return RealResult::Parsed;
}

template <class T>
T ParseReal(const char* text)
{
    using Traits = NumericTraits<T>;
    double value = 0;
    switch (ReadReal<T>(text, value)) {
    case RealResult::Parsed:
        break;
    case RealResult::NotANumber: {
        // The integer reading is the last one tried: its words name the failure.
        String trimmed(text);
        trimmed.Trim();
        ThrowIllegal(trimmed.empty() ? Traits::Name() : NumericTraits<int>::Name(),
                     trimmed.empty() ? text : trimmed.c_str());
    }
    case RealResult::OutOfRange:
        throw Exception(String::Format("Illegal %s value \"%g\" (not in range %g..%g)", Traits::Name(), value,
                                       Traits::Lowest(), Traits::Max()).c_str());
    }
    return static_cast<T>(value);
}

template <class T>
bool TryParseReal(const char* text, T& out)
{
    double value = 0;
    if (ReadReal<T>(text, value) != RealResult::Parsed)
        return false;
    out = static_cast<T>(value);
    return true;
}

}  // namespace

int ParseInt(const char* text) { return ParseInteger<int>(text); }
unsigned ParseUInt(const char* text) { return ParseInteger<unsigned>(text); }
long long ParseInt64(const char* text) { return ParseInteger<long long>(text); }
unsigned long long ParseUInt64(const char* text) { return ParseInteger<unsigned long long>(text); }
long ParseLong(const char* text) { return ParseInteger<long>(text); }
unsigned long ParseULong(const char* text) { return ParseInteger<unsigned long>(text); }
short ParseShort(const char* text) { return ParseInteger<short>(text); }
unsigned short ParseUShort(const char* text) { return ParseInteger<unsigned short>(text); }
signed char ParseSChar(const char* text) { return ParseInteger<signed char>(text); }
unsigned char ParseUChar(const char* text) { return ParseInteger<unsigned char>(text); }
double ParseDouble(const char* text) { return ParseReal<double>(text); }
float ParseFloat(const char* text) { return ParseReal<float>(text); }

bool TryParseIntInFull(const char* text, int& out)
{
    return TryParseInteger(text, out);
}
bool TryParseUInt(const char* text, unsigned& out) { return TryParseInteger(text, out); }
bool TryParseInt64(const char* text, long long& out) { return TryParseInteger(text, out); }
bool TryParseUInt64(const char* text, unsigned long long& out) { return TryParseInteger(text, out); }
bool TryParseLong(const char* text, long& out) { return TryParseInteger(text, out); }
bool TryParseULong(const char* text, unsigned long& out) { return TryParseInteger(text, out); }
bool TryParseShort(const char* text, short& out) { return TryParseInteger(text, out); }
bool TryParseUShort(const char* text, unsigned short& out) { return TryParseInteger(text, out); }
bool TryParseSChar(const char* text, signed char& out) { return TryParseInteger(text, out); }
bool TryParseUChar(const char* text, unsigned char& out) { return TryParseInteger(text, out); }
bool TryParseDouble(const char* text, double& out) { return TryParseReal(text, out); }
bool TryParseFloat(const char* text, float& out) { return TryParseReal(text, out); }

namespace {

// The text without the white space around it, when nothing but a number's
// characters remain: the general reading stops at white space and skips digit
// groups, and a C string ends at a NUL.
std::optional<String> WholeNumberText(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    for (const char ch : text)
        if (ch == '\0' || ch == ',' || IsWhiteSpace(ch))
            return std::nullopt;
    return String(text);
}

}  // namespace

bool TryParseWholeInt(std::string_view text, int& out)
{
    const std::optional<String> whole = WholeNumberText(text);
    return whole && TryParseInteger(whole->c_str(), out);
}

bool TryParseWholeDouble(std::string_view text, double& out)
{
    const std::optional<String> whole = WholeNumberText(text);
    return whole && TryParseReal(whole->c_str(), out);
}

bool IsWholeIntegerText(std::string_view text)
{
    const std::optional<String> whole = WholeNumberText(text);
    if (!whole)
        return false;
    std::string_view digits(*whole);
    // A sign before decimal digits, or "0x" or "0b" before those of its base.
    const bool sign = digits.front() == '+' || digits.front() == '-';
    const char prefix = digits.size() > 2 && digits[0] == '0' ? static_cast<char>(std::tolower(digits[1])) : '\0';
    const unsigned base = sign ? 10 : prefix == 'x' ? 16 : prefix == 'b' ? 2 : 10;
    digits.remove_prefix(base != 10 ? 2 : sign ? 1 : 0);
    const auto isDigit = [base](char ch) {
        return base == 16 ? std::isxdigit(static_cast<unsigned char>(ch)) != 0
                          : ch >= '0' && ch < static_cast<char>('0' + base);
    };
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit);
}

bool TryParseBool(const char* text, bool& out)
{
    if (!*text || strcasecmp(text, "false") == 0)
        out = false;
    else if (strcasecmp(text, "true") == 0)
        out = true;
    else
        return false;
    return true;
}

String FormatThousands(long long count)
{
    // Grouped from the magnitude, which holds the most negative count too.
    unsigned long long magnitude = count < 0 ? 0 - static_cast<unsigned long long>(count) : count;
    String groups;
    while (magnitude >= 1000) {
        groups = String::Format(",%03llu", magnitude % 1000) + groups;
        magnitude /= 1000;
    }
    return String::Format("%s%llu", count < 0 ? "-" : "", magnitude) + groups;
}

String FormatByteSize(unsigned long long bytes, int precision)
{
    struct Unit {
        const char* name;
        unsigned long long size;
    };
    static const Unit units[] = {{"GB", 1000000000ULL}, {"MB", 1000000ULL}, {"kB", 1000ULL}, {"bytes", 1ULL}};
    for (const Unit& unit : units) {
        // A count of bytes is whole: it has no decimals to show.
        if (unit.size == 1)
            return String::Format("%llu %s", bytes, unit.name);
        if (bytes >= unit.size)
            return String::Format("%.*f %s", precision, static_cast<double>(bytes) / static_cast<double>(unit.size),
                                  unit.name);
    }
    return String();
}

}  // namespace Util
