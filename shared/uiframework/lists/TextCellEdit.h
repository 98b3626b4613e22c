#pragma once

// The plain text editor of a list cell: an edit control with the cell-editor
// mix-in that deletes itself when its edit ends. The text is kept in Latin-1:
// a character outside it is refused as it is typed.

#include "uiframework/controls/Latin1Edit.h"
#include "uiframework/lists/CellEdit.h"

namespace MFCUtil {

class CTextCellEdit : public CLatin1Edit, public CCellEdit {
    Q_OBJECT

public:
    // Created over the rectangle (the parent's coordinates).
    CTextCellEdit(QWidget* parent, const QRect& rectangle);
};

}  // namespace MFCUtil
