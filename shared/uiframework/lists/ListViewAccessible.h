#pragma once

// What a screen reader finds in a plain list of the toolkit's (a status list,
// the rows a drop list drops, a list of choices): its rows follow the one
// rule of every list's cells (CellAccessible.h), so a row of a list not shown
// (a page left, a drop list closed) reads invisible and never focused; a row
// is selected by its action, and ticked by it where it carries a tick box,
// only while its list takes presses (PressRule.h). The rows a drop list drops
// are the drop list's.

namespace MFCUtil {

// Gives every plain list its interface (once per application).
void InstallListViewAccessibility();

}  // namespace MFCUtil
