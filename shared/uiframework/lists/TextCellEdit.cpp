/*
 * Sets up a cell's text editor: its window class name, its frame and its place over the rectangle.
 */
#include "uiframework/lists/TextCellEdit.h"

#include "uiframework/core/WindowUtil.h"

namespace MFCUtil {

CTextCellEdit::CTextCellEdit(QWidget* parent, const QRect& rectangle) : CLatin1Edit(INT_MAX, parent), CCellEdit(this, true)
{
    SetWindowClassName(this, "Edit");
    setFrame(true);
    setGeometry(rectangle);
}

}  // namespace MFCUtil

#include "moc_TextCellEdit.cpp"
