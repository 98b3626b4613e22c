#pragma once

// The diagram's colour table, kept in the user's settings (section "Colors"):
// eight product colours for the maker's products, eight for other makers'
// products, and one line colour per connection kind. The options sheet edits
// it; the diagram reads it. Values are stored as 0x00BBGGRR.

#include "foundation/String.h"

#include <QColor>

#include <cstdint>

namespace ColourTable {

// The product categories, in the table's order.
enum Category : int {
    Source,
    Controller,
    Amplifier,
    Other,
    DigitalLoudspeaker,
    AnalogueLoudspeaker,
    DigitalSubwoofer,
    AnalogueSubwoofer,
};

inline constexpr int kCategoryCount = 8;
inline constexpr int kKindCount = 24;
inline constexpr int kEntryCount = 2 * kCategoryCount + kKindCount;

// The setting's value name of the entry: "Generic<category>", "Orvane<category>"
// or "<kind name>Connections".
Util::String EntryName(int entry);
std::uint32_t DefaultValue(int entry);
// The stored value of the entry (created with its default on first use).
int& Entry(int entry);

// The entry of a product category for the maker's products or another maker's.
int ProductEntry(Category category, bool maker);
// The entry of a connection kind bit; -1 when the value is not one kind bit.
int KindEntry(std::uint32_t kindBit);

QColor ToColour(std::uint32_t value);
std::uint32_t FromColour(const QColor& colour);
QColor ProductColour(Category category, bool maker);
// The line colour of a kind bit; black for a value that is not one kind bit.
QColor KindColour(std::uint32_t kindBit);

// The colour as a printer without colour shows it.
QColor Grey(const QColor& colour);

}  // namespace ColourTable
