#pragma once

// What a screen reader finds in a list whose rows carry tick boxes (or radio
// buttons): each row's first cell is a check box (a radio button) that is
// ticked or not, ticked by its action or the space bar, and told when its
// tick changes; the other cells are plain cells. Lists without ticks keep the
// toolkit's own table.

namespace MFCUtil {

class CListCtrlBase;

// Gives the list the interface its ticks need; a list whose ticks come or go
// after a reader has met it gets a fresh interface.
void UpdateListAccessibility(CListCtrlBase& list);

// Tells a reader that the row's tick changed (a list not shown is not told).
void TellRowTickChanged(CListCtrlBase& list, int row);

}  // namespace MFCUtil
