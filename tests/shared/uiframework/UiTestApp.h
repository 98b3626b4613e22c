#pragma once

// The application object every test of this suite runs under (Sysloom's row of
// the program table), and a fixture that gives each test a clean responder:
// nothing scripted, nothing recorded, unattended (no window ever waits).

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Responder.h"

#include <gtest/gtest.h>

namespace UiTest {

MFCUtil::CAppBase& App();

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace UiTest
