#pragma once

// The product rows that model rules single out by role, as accessors into the
// built product table. The codes behind them are the maker's data
// (ProductTypeData.cpp); rules compare against these rows, never against
// literal codes.

#include <span>

class CProductType;

namespace ProductRoles {

const CProductType* MirtaV6();
const CProductType* SorvekV3();

// Identity texts that stand for no product in particular.
std::span<const char* const> ReservedIdentityTexts();

}  // namespace ProductRoles
