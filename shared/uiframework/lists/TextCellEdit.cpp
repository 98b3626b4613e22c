#include "uiframework/lists/TextCellEdit.h"

#include "uiframework/core/WindowUtil.h"

namespace MFCUtil {

CTextCellEdit::CTextCellEdit(QWidget* parent, const QRect& rectangle) : QLineEdit(parent), CCellEdit(this, true)
{
    SetWindowClassName(this, "Edit");
    // Framed, and at least as tall as a framed edit needs: rows are lower
    // than an edit, so the editor stands out over its row, centred on it.
    setFrame(true);
    QRect placed = rectangle;
    const int missing = sizeHint().height() - placed.height();
    if (missing > 0)
        placed.adjust(0, -missing / 2, 0, missing - missing / 2);
    setGeometry(placed);
}

}  // namespace MFCUtil
