#include <cerrno>
#include <cfloat>
#include <cstdlib>

#include "foundation/CLocale.h"
#include "foundation/String.h"

namespace Util {

namespace {

constexpr const char* kSignedText = "signed 32-bit integer";
constexpr const char* kUnsignedText = "unsigned 32-bit integer";

[[noreturn]] void ThrowIllegal(const char* type, const char* text)
{
    throw Exception(String::Format("Illegal %s value \"%s\"", type, text ? text : "").c_str());
}

// Reads an integer in binary ("0b"), hexadecimal ("0x") or decimal up to the
// end or the first white space. Decimal text may skip "," and, when signed, may
// begin with "+" or "-". Gives the value as the 32 bits of the type; false for
// a text that is not such a number.
bool ReadInteger(const char* text, bool isSigned, std::uint32_t& out)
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
    const std::uint64_t decimalLimit = isSigned ? (negative ? 2147483648ULL : 2147483647ULL) : 4294967295ULL;
    const unsigned maximumDigits = base == 2 ? 32 : base == 16 ? 8 : ~0U;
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
        value = value * base + digit;
        if (base == 10 && value > decimalLimit)
            return false;
    }
    if (digits == 0)
        return false;
    const auto bits = static_cast<std::uint32_t>(value);
    out = negative ? 0U - bits : bits;
    return true;
}

enum class DoubleResult { Parsed, NotANumber, OutOfRange };

// A double, or failing that an integer text (ReadInteger's forms).
DoubleResult ReadDouble(const char* text, double& out)
{
    String trimmed(text);
    trimmed.Trim();
    if (trimmed.empty())
        return DoubleResult::NotANumber;
    errno = 0;
    char* end = nullptr;
    double value = strtod_l(trimmed.c_str(), &end, CLocale());
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE) {
        std::uint32_t bits = 0;
        if (!ReadInteger(trimmed.c_str(), true, bits))
            return DoubleResult::NotANumber;
        value = static_cast<int>(bits);
    }
    out = value;
    if (value < -DBL_MAX || value > DBL_MAX)
        return DoubleResult::OutOfRange;
    return DoubleResult::Parsed;
}

}  // namespace

int ParseInt(const char* text)
{
    std::uint32_t bits = 0;
    if (!ReadInteger(text, true, bits))
        ThrowIllegal(kSignedText, text);
    return static_cast<int>(bits);
}

unsigned ParseUInt(const char* text)
{
    std::uint32_t bits = 0;
    if (!ReadInteger(text, false, bits))
        ThrowIllegal(kUnsignedText, text);
    return bits;
}

double ParseDouble(const char* text)
{
    double value = 0;
    switch (ReadDouble(text, value)) {
    case DoubleResult::Parsed:
        break;
    case DoubleResult::NotANumber: {
        // The integer reading is the last one tried: its words name the failure.
        String trimmed(text);
        trimmed.Trim();
        ThrowIllegal(trimmed.empty() ? "double" : kSignedText, trimmed.empty() ? text : trimmed.c_str());
    }
    case DoubleResult::OutOfRange:
        throw Exception(String::Format("Illegal %s value \"%g\" (not in range %g..%g)", "double", value, -DBL_MAX,
                                       DBL_MAX).c_str());
    }
    return value;
}

bool TryParseInt(const char* text, int& out)
{
    std::uint32_t bits = 0;
    if (!ReadInteger(text, true, bits))
        return false;
    out = static_cast<int>(bits);
    return true;
}

bool TryParseUInt(const char* text, unsigned& out)
{
    std::uint32_t bits = 0;
    if (!ReadInteger(text, false, bits))
        return false;
    out = bits;
    return true;
}

bool TryParseDouble(const char* text, double& out)
{
    double value = 0;
    if (ReadDouble(text, value) != DoubleResult::Parsed)
        return false;
    out = value;
    return true;
}

String FormatThousands(long long count)
{
    if (count < 1000)
        return String::Format("%lld", count);
    return FormatThousands(count / 1000) + String::Format(",%03lld", count % 1000);
}

String FormatByteSize(unsigned long long bytes, int precision)
{
    struct Unit {
        const char* name;
        unsigned long long size;
    };
    static const Unit units[] = {{"GB", 1000000000ULL}, {"MB", 1000000ULL}, {"kB", 1000ULL}, {"bytes", 1ULL}};
    for (const Unit& unit : units) {
        if (bytes >= unit.size || unit.size == 1)
            return String::Format("%.*f %s", precision, static_cast<double>(bytes) / static_cast<double>(unit.size),
                                  unit.name);
    }
    return String();
}

}  // namespace Util
