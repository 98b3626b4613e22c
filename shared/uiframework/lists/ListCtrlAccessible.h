#pragma once

// What a screen reader finds in a list: each cell reads focused only while
// its list is shown and holds the keys and the cell is the current one, and
// invisible while its list is not shown (a page behind another); in a list
// whose rows carry tick boxes (or radio buttons) each row's first cell is a
// check box (a radio button) that is ticked or not, ticked by its action or
// the space bar, and told when its tick changes.

namespace MFCUtil {

class CListCtrlBase;

// Gives every list its interface, and the drop lists over its cells theirs
// (once per application: each list installs it as it is made).
void InstallListAccessibility();

// Tells a reader that the row's tick changed (a list not shown is not told).
void TellRowTickChanged(CListCtrlBase& list, int row);

}  // namespace MFCUtil
