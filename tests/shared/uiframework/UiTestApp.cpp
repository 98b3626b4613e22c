#include "UiTestApp.h"

namespace UiTest {

MFCUtil::CAppBase& App()
{
    static int argc = 1;
    static char name[] = "test_uiframework";
    static char* argv[] = {name, nullptr};
    static MFCUtil::CAppBase* app = [] {
        auto* created = new MFCUtil::CAppBase(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
        created->InitResources();
        return created;
    }();
    return *app;
}

void UiTest::SetUp()
{
    App();
    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
}

void UiTest::TearDown()
{
    MFCUtil::CResponder::Instance().Reset();
}

}  // namespace UiTest
