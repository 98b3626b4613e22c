#pragma once

// The packed-text alphabet: 64 characters, each stored as its 6-bit index.
// There is no "0" digit; index 0 is the space.

#include "foundation/String.h"

namespace Zarscii {

constexpr int kBitsPerCharacter = 6;

// The index of ch in the alphabet, or -1 when it is not in it.
int IndexOf(char ch);
// The character at index (0 to 63).
char CharacterAt(int index);

// Writes the first count characters of text (spaces past its end, "z" for a
// character outside the alphabet) as 6-bit groups from value bit 0 on.
void Pack(const Util::String& text, int count, unsigned char* value);
// The count characters held by the 6-bit groups from value bit 0 on.
Util::String Unpack(const unsigned char* value, int count);

}  // namespace Zarscii
