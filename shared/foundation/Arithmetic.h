#pragma once

// Byte-order reversal of integers, integer powers and decimal rounding.

namespace Util {

// Reverses the byte order in place (0x1234 becomes 0x3412).
void SwapBytes(short& value);
void SwapBytes(unsigned short& value);
void SwapBytes(int& value);
void SwapBytes(unsigned int& value);
void SwapBytes(long& value);
void SwapBytes(unsigned long& value);
void SwapBytes(long long& value);
void SwapBytes(unsigned long long& value);

// x to the power n by repeated squaring; a negative n gives 1 / x^|n|.
double Power(double x, int n);

// x cut toward zero, or rounded half away from zero, to the given number of
// decimal places; negative places act on tens, hundreds and so on
// (RoundDecimals(1234, -2) is 1200).
double TruncateDecimals(double x, int places);
double RoundDecimals(double x, int places);

}  // namespace Util
