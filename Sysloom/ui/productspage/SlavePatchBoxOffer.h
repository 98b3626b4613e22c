#pragma once

// After a loudspeaker or card change: when the system's slave patch box has no
// link left, the user may remove it (Yes deletes it).
void OfferToRemoveUnusedSlavePatchBox();
