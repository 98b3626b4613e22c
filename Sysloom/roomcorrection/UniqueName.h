#pragma once

// The name rule of new measurements and profiles: the base itself, else the
// base and a number from 2, "%s %d", or, when the base and the number would
// be longer than cut, the base's first cut characters directly followed by it.

#include "foundation/String.h"

#include <functional>

namespace Tulme {

Util::String MakeUniqueName(const Util::String& base, int cut, const std::function<bool(const Util::String&)>& taken);

}  // namespace Tulme
