/*
 * Sends the list's viewport a made-up mouse context-menu event at the centre of the row's first
 * cell, handled before the call returns.
 */
#include "uicheck/RowMenu.h"

#include "uiframework/lists/ListCtrlBase.h"

#include <QApplication>
#include <QContextMenuEvent>

namespace UiCheck {

void RightClickRow(MFCUtil::CListCtrlBase& list, int row)
{
    const QPoint local = list.GetCellRect(row, 0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, list.viewport()->mapToGlobal(local));
    QApplication::sendEvent(list.viewport(), &event);
}

}  // namespace UiCheck
