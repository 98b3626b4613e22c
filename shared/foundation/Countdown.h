#pragma once

// A wait of known length shown in the progress of the calling thread.

#include <cstdint>

namespace Util {

// The text followed by the whole seconds still to wait, with the share of the
// wait that has passed as the percentage.
void ReportCountdown(const char* text, std::int64_t passedMicroseconds, std::int64_t totalMicroseconds);

}  // namespace Util
