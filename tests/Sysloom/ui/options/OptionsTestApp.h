#pragma once

// The application object the options tests run under: made once per process.

#include "uiframework/app/AppBase.h"

namespace OptionsTest {

inline MFCUtil::CAppBase& App()
{
    static int argc = 1;
    static char name[] = "test_ui_options";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        auto* created = new MFCUtil::CAppBase(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
        created->InitResources();
        return created;
    }();
    return *app;
}

}  // namespace OptionsTest
