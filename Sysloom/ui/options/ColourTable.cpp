/*
 * Maps entry numbers to setting names, default values and colours. Entries 0 to 7 are the generic
 * categories, 8 to 15 the Orvane ones, and 16 to 39 the connection kinds by bit number. The colour
 * lookups turn a category or kind bit into such a number and read its setting through Entry.
 */
#include "ui/options/ColourTable.h"

#include "foundation/WinUtil.h"
#include "model/system/ConnectionType.h"
#include "model/products/ProgramSettings.h"

#include <array>
#include <bit>

namespace ColourTable {

namespace {

const char* const kSection = "Colors";
// These words are part of the setting names, so changing one loses touch with the colour saved
// under it.
const std::array<const char*, kCategoryCount> kCategoryWords = {
    "Source", "Controller", "Amplifier", "Other",
    "Digital Loudspeaker", "Analogue Loudspeaker", "Digital Subwoofer", "Analogue Subwoofer",
};

}  // namespace

// The entry must lie in 0 to kEntryCount - 1; it is not checked. Entry 10 gives index 10 - 8 = 2,
// so "OrvaneAmplifier".
Util::String EntryName(int entry)
{
    if (entry < kCategoryCount)
        return Util::String("Generic") + kCategoryWords[entry];
    if (entry < 2 * kCategoryCount)
        return Util::String("Orvane") + kCategoryWords[entry - kCategoryCount];
    const std::uint32_t bit = 1u << (entry - 2 * kCategoryCount);
    return CConnectionType::KindName(bit) + "Connections";
}

std::uint32_t DefaultValue(int entry)
{
    if (entry < kCategoryCount)
        return 0xFFCC99;
    if (entry < 2 * kCategoryCount)
        return 0xFFFFCC;
    const std::uint32_t bit = 1u << (entry - 2 * kCategoryCount);
    // With red in the low byte, 0xFF0000 is blue for audio and 0x0000FF red for video; other kinds
    // are green.
    if (bit & ConnectionKind::AudioMask)
        return 0xFF0000;
    if (bit & ConnectionKind::VideoMask)
        return 0x0000FF;
    return 0x00FF00;
}

int& Entry(int entry)
{
    return ProgramSettings::Colours.At(EntryName(entry), static_cast<int>(DefaultValue(entry)));
}

int ProductEntry(Category category, bool maker)
{
    return (maker ? kCategoryCount : 0) + static_cast<int>(category);
}

int KindEntry(std::uint32_t kindBit)
{
    // Turns away zero, combined bits and bits past the last kind. 0x8 passes and gives 16 + 3 =
    // 19.
    if (!std::has_single_bit(kindBit) || kindBit >= (1u << kKindCount))
        return -1;
    return 2 * kCategoryCount + std::countr_zero(kindBit);
}

QColor ToColour(std::uint32_t value)
{
    // 0xFFCC99 becomes red 153, green 204, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::uint32_t FromColour(const QColor& colour)
{
    // The reverse of ToColour; alpha is not kept.
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

QColor ProductColour(Category category, bool maker)
{
    return ToColour(static_cast<std::uint32_t>(Entry(ProductEntry(category, maker))));
}

QColor KindColour(std::uint32_t kindBit)
{
    const int entry = KindEntry(kindBit);
    return entry < 0 ? QColor(Qt::black) : ToColour(static_cast<std::uint32_t>(Entry(entry)));
}

QColor Grey(const QColor& colour)
{
    return ToColour(WinUtil::ToGrey(FromColour(colour)));
}

}  // namespace ColourTable
