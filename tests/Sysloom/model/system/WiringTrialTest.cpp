// A wiring tried on the window's thread stands in a quiet shell for the
// program's own; work an operation's thread hands over meanwhile still goes
// to the program's shell, which runs it on the window's thread.

#include "model/FakeShell.h"

#include "model/products/UiThread.h"
#include "model/system/SpeakerWiringTrial.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class HandOverCountingShell : public FakeShell {
public:
    int handedOver = 0;
    void RunOnUiThread(const std::function<void()>& work) override
    {
        ++handedOver;
        FakeShell::RunOnUiThread(work);
    }
};

TEST(WiringTrialTest, WorkHandedOverDuringATrialGoesToTheProgramsShell)
{
    HandOverCountingShell shell;
    SetModelShell(&shell);
    bool ran = false;
    {
        CTrialWiringScope trial;
        GetUiThread().RunOnUiThread([&] { ran = true; });
    }
    SetModelShell(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_EQ(shell.handedOver, 1);
}

}  // namespace
