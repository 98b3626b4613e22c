#pragma once

// Storing the room-correction profiles into the connected controller: the
// block of every profile's filters and the profile directory. Both are made
// and checked as a whole before anything is written, so that a store that
// cannot go through leaves the product's previous profiles in place; from the
// first write to the last a Stop waits (StoreHold), so that one never leaves
// them half written.

#include "foundation/String.h"

namespace Tulme {

// Why no profiles may be written into the connected product, empty when they
// may: the program ships a placeholder in place of the controller's fixed
// room-correction image, and a product that identified itself as one of the
// maker's must never run it. The simulated product and test products that
// name no model take it. settingsWritten: the same run has written the
// product's settings, so the refusal does not say that nothing was.
Util::String ProfileStoreRefusal(bool settingsWritten = false);
// What a store of the product's settings says when it cannot take the
// profiles along for that reason.
extern const char* const profilesLeftOutText;

// Worker thread, the link connected: writes the block (when any profile has
// filters) and the directory, then moves the progress on by the share. Throws
// Util::Exception, before the first write, when the profiles cannot be stored
// as a whole (the refusal above included).
void StoreProfiles(int progressShare);
// The same, but a product that may not take profiles is only warned about.
void StoreProfilesUnlessRefused(int progressShare, bool settingsWritten = false);

}  // namespace Tulme
