/*
 * Translates text to 6-bit groups and back. The reverse table is computed from the alphabet string
 * at compile time, so the two directions cannot disagree. Groups follow one another without gaps
 * and may straddle bytes.
 */
#include "model/items/Zarscii.h"

#include "model/items/Item.h"

#include <array>

namespace Zarscii {

namespace {

constexpr char kAlphabet[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ-123456789.abcdefghijklmnopqrstuvwxyz";
// The 64 characters plus the terminating zero.
static_assert(sizeof(kAlphabet) == 65);

constexpr std::array<signed char, 256> MakeIndexTable()
{
    std::array<signed char, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr std::array<signed char, 256> kIndexes = MakeIndexTable();

}  // namespace

int IndexOf(char ch)
{
    return kIndexes[static_cast<unsigned char>(ch)];
}

char CharacterAt(int index)
{
    return kAlphabet[index & 63];
}

void Pack(const Util::String& text, int count, unsigned char* value)
{
    for (int i = 0; i < count; ++i) {
        const int index = static_cast<std::size_t>(i) < text.size() ? IndexOf(text[i]) : 0;
        // The mask turns -1 into 63, the index of "z".
        const unsigned char group = static_cast<unsigned char>(index & 63);
        // Character 1 takes bits 6 to 11, across bytes 0 and 1.
        CopyBits(value, int64_t{i} * kBitsPerCharacter, &group, 0, kBitsPerCharacter);
    }
}

Util::String Unpack(const unsigned char* value, int count)
{
    Util::String text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        unsigned char group = 0;
        CopyBits(&group, 0, value, int64_t{i} * kBitsPerCharacter, kBitsPerCharacter);
        text += CharacterAt(group);
    }
    // Padding stays: "AB" packed as 4 characters comes back with two trailing spaces.
    return text;
}

}  // namespace Zarscii
