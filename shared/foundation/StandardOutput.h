#pragma once

// The standard output file as the streams and the console progress line see it.

#include "foundation/Stream.h"

namespace Util {

// "<stdout>": the report stream of a thread that set none.
Stream& GetStandardOutput();

// Shows line on a console standard output in place of the previous progress
// line (without a line end). Returns false, showing nothing, when standard
// output is not an open console.
bool ShowProgressLine(const String& line);
// Whether standard output is an open console, where progress lines show.
bool ShowsProgressLines();

}  // namespace Util
