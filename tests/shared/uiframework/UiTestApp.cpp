/*
 * Makes sure the application exists and resets the responder around each test, so no script or
 * record reaches the next one.
 */
#include "UiTestApp.h"

#include "uicheck/TestApplication.h"

namespace UiTest {

MFCUtil::CAppBase& App()
{
    return UiCheck::TestApplication("test_uiframework");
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
