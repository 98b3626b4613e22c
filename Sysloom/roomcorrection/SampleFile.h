#pragma once

// Sample files that a document's measurement may name instead of holding its
// samples: raw little-endian 32-bit floats, each the sample times 32768. Only
// regular files of at most 65,536 finite values are read, and a name from a
// document must stay inside the document's folder (links followed), so that a
// document can neither hang the reader on a device nor copy in a private file.

#include "foundation/String.h"

#include <vector>

namespace Tulme {

inline constexpr long maxSampleFileBytes = 262144;

// The file a document names, resolved inside its folder; throws
// Util::Exception with the reason when it is absolute, climbs out or resolves
// outside the folder.
Util::String ResolveSampleFile(const Util::String& folder, const Util::String& name);
// The samples of the file (times 2^-15); throws Util::Exception with the reason.
std::vector<double> ReadSampleFile(const Util::String& path);

}  // namespace Tulme
