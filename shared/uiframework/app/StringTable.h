#pragma once

// The programs' string table: texts by numeric id (help texts of controls,
// command prompts "prompt\ntip"). Each program adds its table at start-up.

#include "foundation/String.h"

#include <initializer_list>
#include <utility>

namespace MFCUtil {

void AddStrings(std::initializer_list<std::pair<int, const char*>> entries);
void SetString(int id, const Util::String& text);

// The text of the id; empty when the table has none.
Util::String LoadString(int id);

}  // namespace MFCUtil
