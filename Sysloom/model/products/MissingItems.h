#pragma once

// Items that a rule needs and the model's definition file lacks. The rule
// skips them; in developer mode each is traced once per model and path, so a
// gap in a definition file shows without flooding the trace on every update.

#include "foundation/String.h"

class CProduct;

void TraceMissingItem(const CProduct& product, const Util::String& path);
// Forgets what was traced, so that a new gap is traced again (for tests).
void ForgetTracedMissingItems();
