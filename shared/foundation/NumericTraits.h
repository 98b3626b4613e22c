#pragma once

// The name and limits of each number type that text is parsed into. The names
// are the words of the parse errors ("Illegal %s value \"%s\"").
//
// long and unsigned long are parsed as 32-bit numbers, as the programs' stored
// data expects, although they are 64 bits wide here; the 64-bit types are
// long long and unsigned long long.

#include <cfloat>
#include <climits>

namespace Util {

template <class T>
struct NumericTraits;

#define ORVANE_INTEGER_TRAITS(type, name, bitCount, lowest, isSigned)                       \
    template <>                                                                              \
    struct NumericTraits<type> {                                                             \
        static constexpr const char* Name() { return name; }                                \
        static constexpr type Lowest() { return lowest; }                                   \
        static constexpr bool IsSigned() { return isSigned; }                               \
        static constexpr unsigned Bits() { return bitCount; }                               \
    }

ORVANE_INTEGER_TRAITS(long long, "signed 64-bit integer", 64, LLONG_MIN, true);
ORVANE_INTEGER_TRAITS(unsigned long long, "unsigned 64-bit integer", 64, 0, false);
ORVANE_INTEGER_TRAITS(int, "signed 32-bit integer", 32, INT_MIN, true);
ORVANE_INTEGER_TRAITS(unsigned, "unsigned 32-bit integer", 32, 0, false);
ORVANE_INTEGER_TRAITS(long, "signed 32-bit integer", 32, INT_MIN, true);
ORVANE_INTEGER_TRAITS(unsigned long, "unsigned 32-bit integer", 32, 0, false);
ORVANE_INTEGER_TRAITS(short, "16-bit integer", 16, SHRT_MIN, true);
ORVANE_INTEGER_TRAITS(unsigned short, "unsigned 16-bit integer", 16, 0, false);
ORVANE_INTEGER_TRAITS(signed char, "signed character", 8, SCHAR_MIN, true);
ORVANE_INTEGER_TRAITS(unsigned char, "unsigned character", 8, 0, false);

#undef ORVANE_INTEGER_TRAITS

template <>
struct NumericTraits<float> {
    static constexpr const char* Name() { return "float"; }
    static constexpr double Max() { return FLT_MAX; }
    static constexpr double Lowest() { return -FLT_MAX; }
};

template <>
struct NumericTraits<double> {
    static constexpr const char* Name() { return "double"; }
    static constexpr double Max() { return DBL_MAX; }
    static constexpr double Lowest() { return -DBL_MAX; }
};

}  // namespace Util
