#pragma once

#include "foundation/String.h"

namespace MFCUtil {

// A report text as the user sees it: trimmed, the first character upper-cased
// and a full stop added unless it ends with one. An empty text stays empty.
Util::String MakeReportSentence(const char* text);

}  // namespace MFCUtil
