#pragma once

// The one application object of a test program of windows (Sysloom's row of
// the program table), made by the first call under the program's name. With
// fusion the program draws in Qt's Fusion style, as the gallery does, so that
// sizes do not follow the machine's style; the first call decides.

#include "uiframework/app/AppBase.h"

namespace UiCheck {

MFCUtil::CAppBase& TestApplication(const char* programName, bool fusion = false);

}  // namespace UiCheck
