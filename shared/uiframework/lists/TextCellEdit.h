#pragma once

// The plain text editor of a list cell: an edit control with the cell-editor
// mix-in that deletes itself when its edit ends.

#include "uiframework/lists/CellEdit.h"

#include <QLineEdit>

namespace MFCUtil {

class CTextCellEdit : public QLineEdit, public CCellEdit {
    Q_OBJECT

public:
    // Created over the rectangle (the parent's coordinates).
    CTextCellEdit(QWidget* parent, const QRect& rectangle);
};

}  // namespace MFCUtil
