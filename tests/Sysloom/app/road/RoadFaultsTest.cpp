// The road's store and fetch with a failure injected, each as a user meets
// it: a controller that does not answer, a line that goes dead in the middle
// of the transfer, and another product on the port. The user reads what went
// wrong in the operation's window; the document keeps its system and
// settings, the controller keeps its memory where it was not written, and
// the same operation goes through once the line is right again.

#include "RoadFixture.h"

#include "app/AppCommands.h"
#include "app/ConfigApp.h"
#include "model/products/SystemState.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Road {
namespace {

class RoadFaults : public RoadTest {
protected:
    // The controller's memory areas as the fixture holds them.
    static std::map<int, std::vector<unsigned char>> Memory(ControllerOnLine& product)
    {
        std::map<int, std::vector<unsigned char>> areas;
        for (int code : {0x0001, 0x0003, 0x0007})
            areas[code] = product.Loader().Memory(code);
        return areas;
    }
    // Runs the toolbar's command; the operation's outcome.
    Operation Run(int command)
    {
        operations.clear();
        ClickTool(command);
        return operations.empty() ? Operation{-1, {}} : operations.front();
    }
    static bool Says(const Operation& operation, const std::string& text)
    {
        for (const std::string& line : operation.status)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(RoadFaults, AStoreOrFetchThatFailsSaysWhyAndLosesNothing)
{
    controller = std::make_unique<ControllerOnLine>("9TV40");
    Start();
    BuildSmallSystem();
    OnDialog<CStoreDialog>([this](QWidget& dialog) { RunOperation(dialog); });
    OnDialog<CFetchDialog>([this](QWidget& dialog) { RunOperation(dialog); });
    // A first store that goes through, so that the product holds the system.
    ASSERT_EQ(Run(AppCommand::Store).completedRuns, 1) << ::testing::PrintToString(TakeAsked());
    controller->TakeUpSettings();

    using Fault = TestSupport::SimulatedProduct::Fault;
    TestSupport::SimulatedProduct& line = controller->Simulated();
    // What the user does after a failure: the product switched off and on.
    const auto powerCycle = [&] {
        line.ClearFaults();
        controller->Loader().PowerCycle();
    };
    struct Case {
        const char* name;
        int command;
        std::function<void()> inject;
        std::function<void()> mend;
        const char* says;
        bool memoryKept;  // false: a store cut after an erase leaves what it erased
    };
    const Case cases[] = {
        {"store, no answer", AppCommand::Store, [&] { line.InjectFault(Fault::Silence, line.Now()); }, powerCycle,
         "No product was detected.", true},
        {"store, line dead after the erase", AppCommand::Store,
         [&] { controller->Loader().GetFaults()->silentAfterErase = true; }, powerCycle, "Timeout reading from COM9.", false},
        {"store, another product", AppCommand::Store, [&] { line.SetIdentity("9MR10\rS/N 20002"); },
         [&] { line.SetIdentity("9TV40\rS/N 10001"); }, "The product connected to your computer is an Orvane", true},
        {"fetch, no answer", AppCommand::Fetch, [&] { line.InjectFault(Fault::Silence, line.Now()); }, powerCycle,
         "No product was detected.", true},
        {"fetch, line dead mid-way", AppCommand::Fetch, [&] { controller->Loader().GetFaults()->silentAfterBlocks = 3; },
         powerCycle, "Timeout reading from COM9.", true},
        {"fetch, another product", AppCommand::Fetch, [&] { line.SetIdentity("9MR10\rS/N 20002"); },
         [&] { line.SetIdentity("9TV40\rS/N 10001"); }, "The product connected to your computer is an Orvane", true},
    };
    for (const Case& fault : cases) {
        SCOPED_TRACE(fault.name);
        const SystemImage document = CurrentSystem(true);
        const auto memory = Memory(*controller);
        fault.inject();
        const Operation failed = Run(fault.command);
        EXPECT_EQ(failed.completedRuns, 0) << ::testing::PrintToString(failed.status);
        EXPECT_TRUE(Says(failed, fault.says)) << ::testing::PrintToString(failed.status);
        const SystemImage after = CurrentSystem(true);
        EXPECT_EQ(after.products, document.products);
        EXPECT_EQ(after.links, document.links);
        EXPECT_EQ(Differences(document, after), std::vector<std::string>{});
        if (fault.memoryKept) {
            EXPECT_TRUE(Memory(*controller) == memory);
        }
        fault.mend();
        const Operation again = Run(fault.command);
        EXPECT_EQ(again.completedRuns, 1) << ::testing::PrintToString(again.status);
        if (fault.command == AppCommand::Store)
            controller->TakeUpSettings();
    }
}

}  // namespace
}  // namespace Road
