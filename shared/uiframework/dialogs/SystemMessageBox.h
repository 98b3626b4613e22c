#pragma once

// The plain system message box (buttons and icon chosen by an MB_ type), asked
// through the responder so that tests can answer it.

#include <QString>

class QWidget;

namespace MFCUtil {

// Shows the box modally over owner's window (the main window when null) and
// answers the id of the button pressed (IDOK, IDYES, ...). Closing the box
// answers IDCANCEL when it has a Cancel button, else the only button's id.
// The box stands on owner as ModalOwner.h tells: never its child, and owner
// is not deleted by a deferred delete while the box is open.
int ShowMessageBox(const QString& text, const QString& caption, unsigned type, QWidget* owner = nullptr);

}  // namespace MFCUtil
