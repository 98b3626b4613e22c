#pragma once

// HTML pages built into a program (the setup's licence and finish texts): the
// program registers each page's text under its resource id at start-up, and
// code that shows a page loads it by id.

#include "foundation/String.h"

namespace WinUtil {

// Registers (or replaces) the page text of an id. Any thread.
void RegisterHtmlResource(int id, const Util::String& text);
// The page text of the id, byte for byte; empty when the program has none.
Util::String LoadHtmlResource(int id);

}  // namespace WinUtil
