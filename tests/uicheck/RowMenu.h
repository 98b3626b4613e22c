#pragma once

// Opens a row's menu in a list as the mouse does: a right click in the
// middle of the row's first cell.
//
//     UiCheck::RightClickRow(list, 2);

namespace MFCUtil {
class CListCtrlBase;
}

namespace UiCheck {

void RightClickRow(MFCUtil::CListCtrlBase& list, int row);

}  // namespace UiCheck
