// A wiring tried on the window's thread stands in a quiet shell for the
// program's own; work an operation's thread hands over meanwhile still goes
// to the program's shell, which runs it on the window's thread. As the trial
// ends, the diagram is redrawn and the document marked modified only when the
// trial left the system's links other than it found them.

#include "ConnectionTestSupport.h"
#include "model/FakeShell.h"

#include "model/products/UiThread.h"
#include "model/system/SpeakerWiringTrial.h"

#include <gtest/gtest.h>

#include <algorithm>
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

using WiringTrialLinksTest = ConnectionTest;

TEST_F(WiringTrialLinksTest, ATrialThatLeavesTheLinksChangedRedrawsAndMarksTheDocument)
{
    using namespace ConnectionKind;
    using namespace TestFlags;
    CProduct* source = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, Out), Descriptor(Analogue, Out)});
    CProduct* sink = MakeProduct(TypeFlags::Source, {Descriptor(Analogue, In), Descriptor(Analogue, In)});
    const struct {
        const char* what;
        std::function<void()> trial;
        bool changed;
    } rows[] = {
        {"nothing made or broken", [] {}, false},
        {"a link broken and made again",
         [&] {
             At(source, 0)->Disconnect();
             At(source, 0)->Connect(At(sink, 0), false);
         },
         false},
        {"a link broken", [&] { At(source, 1)->Disconnect(); }, true},
        {"a link moved to the other input",
         [&] {
             At(source, 0)->Disconnect();
             At(source, 1)->Disconnect();
             At(source, 0)->Connect(At(sink, 1), false);
             At(source, 1)->Connect(At(sink, 0), false);
         },
         true},
    };
    for (const auto& row : rows) {
        for (int i = 0; i < 2; ++i) {
            At(source, i)->Disconnect();
            At(source, i)->Connect(At(sink, i), false);
        }
        shell.calls.clear();
        document.modified = false;
        {
            const CTrialWiringScope trial;
            row.trial();
        }
        EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "RedrawDiagram") > 0, row.changed) << row.what;
        EXPECT_EQ(document.modified, row.changed) << row.what;
    }
}

}  // namespace
