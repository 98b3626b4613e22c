#include "UiAsyncTestSupport.h"

#include "foundation/Settings.h"
#include "uiframework/AppBase.h"

namespace UiTest {

void EnsureApplication()
{
    if (MFCUtil::CAppBase::GetApp())
        return;
    static int argc = 1;
    static char name[] = "test_uiframework";
    static char* argv[] = {name, nullptr};
    auto* app = new MFCUtil::CAppBase(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
    app->InitResources();
}

CapturedReports::CapturedReports() : Util::Stream(0), previous(Util::SetCurrentStream(this))
{
}

CapturedReports::~CapturedReports()
{
    Util::SetCurrentStream(previous);
}

void CapturedReports::Report(const char* text, int level)
{
    Util::Stream::Report(text, level);
    lines.push_back({text ? text : "", level});
}

}  // namespace UiTest
