#pragma once

// UTF-8 text that comes in, turned into the program's 8-bit Latin-1 text.

#include "foundation/String.h"

namespace Util {

// The length of the well-formed UTF-8 sequence that starts at text[at], with
// its code point; 0 when the bytes there are not one.
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t& codePoint);
// Whether text is well-formed UTF-8 (plain ASCII is).
bool IsUtf8(std::string_view text);
// UTF-8 to Latin-1; characters beyond Latin-1 become replacement.
String Utf8ToLatin1(std::string_view text, char replacement = '?');

}  // namespace Util
