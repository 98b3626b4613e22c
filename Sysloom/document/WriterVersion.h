#pragma once

// The version of the program that wrote a document, as the root's
// "configversion" records it: four numbers split by points ("%d.%d.%d.%d").

#include "foundation/String.h"

#include <array>
#include <optional>
#include <string_view>

// The running program's version in that form, as every document it writes records it.
Util::String WriterVersionText();

// The four numbers of a text in that form: digits only, split by points,
// nothing else. None for any other text.
std::optional<std::array<int, 4>> ReadWriterVersion(std::string_view text);
