#pragma once

// The application object the options tests run under: made once per process.

#include "uicheck/TestApplication.h"
#include "uiframework/app/AppBase.h"

namespace OptionsTest {

inline MFCUtil::CAppBase& App()
{
    return UiCheck::TestApplication("test_ui_options");
}

}  // namespace OptionsTest
