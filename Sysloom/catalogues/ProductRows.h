#pragma once

// Positions of the product rows that rules single out, in the product table.
namespace ProductRow {
inline constexpr int MirtaV6 = 69;
inline constexpr int SorvekV3 = 73;
inline constexpr int UserSource = 74;
}  // namespace ProductRow
