/*
 * Byte reversal, integer powers and decimal rounding as plain functions without shared state. Both
 * decimal functions take the same path: Scaled moves the wanted digit to the units place using
 * Power, std::trunc drops the rest, and Unscaled undoes the move with the same scale.
 */
#include "foundation/Arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Util {
namespace {

template <class T>
void ReverseBytes(T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
}

// The scale of the decimal places and the value scaled by it.
double Scaled(double x, int places, double& scale)
{
    // The scale is a power of ten of at least 1, and negative places divide by it: -2 divides by
    // 100 instead of multiplying by an inexact 0.01.
    scale = Power(10.0, places < 0 ? -places : places);
    return places >= 0 ? x * scale : x / scale;
}

double Unscaled(double t, int places, double scale)
{
    return places >= 0 ? t / scale : t * scale;
}

}  // namespace

void SwapBytes(short& value) { ReverseBytes(value); }
void SwapBytes(unsigned short& value) { ReverseBytes(value); }
void SwapBytes(int& value) { ReverseBytes(value); }
void SwapBytes(unsigned int& value) { ReverseBytes(value); }
void SwapBytes(long& value) { ReverseBytes(value); }
void SwapBytes(unsigned long& value) { ReverseBytes(value); }
void SwapBytes(long long& value) { ReverseBytes(value); }
void SwapBytes(unsigned long long& value) { ReverseBytes(value); }

double Power(double x, int n)
{
    // |n| as unsigned, so that the most negative n does not overflow.
    unsigned bits = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    // For n = 5 (binary 101) the result takes x, skips x^2 and takes x^4. For n = 0 the loop does
    // not run and the answer is 1.
    long double result = 1, square = x;
    for (; bits != 0; bits >>= 1) {
        if (bits & 1)
            result *= square;
        square *= square;
    }
    return static_cast<double>(n < 0 ? 1 / result : result);
}

double TruncateDecimals(double x, int places)
{
    double scale = 1;
    const double t = Scaled(x, places, scale);
    return Unscaled(std::trunc(t), places, scale);
}

double RoundDecimals(double x, int places)
{
    double scale = 1;
    const double t = Scaled(x, places, scale);
    // Half a unit is added away from zero before the cut: -1.25 to one place becomes -12.5, then
    // -13, then -1.3.
    return Unscaled(std::trunc(t >= 0 ? t + 0.5 : t - 0.5), places, scale);
}

}  // namespace Util
