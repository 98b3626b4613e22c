#pragma once

// Stop-gap until the framework's file dialogs exist: asks where to save a
// status list's text (a .txt file). Empty when the user cancelled.

#include "foundation/String.h"

class QWidget;

namespace MFCUtil {

Util::String AskStatusFileName(QWidget* owner);

}  // namespace MFCUtil
