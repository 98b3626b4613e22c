// The speaker calibration stopped at bytes spread over its whole run (the
// reset into the boot loader, the store, the way into calibration mode, the
// fetch of the results) and while the controller calibrates, on one
// controller's boot loader on a pseudo-terminal that also answers the
// calibration's text commands, one stop after another.

#include "CalibrationLinkFixture.h"

#include "catalogues/Roles.h"
#include "comms/MaintenanceData.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "platform/Clock.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using TestSupport::StopMoment;

namespace {

class CalibrationStopTest : public CalibrationLinkTest {};

}  // namespace

// After each stop the controller answers an Identify, a whole calibration
// runs at once, the boot loader's last command left maintenance mode, a
// controller that may be in calibration mode was told to leave it ("SB"), and
// the last line tells what the controller took: "Successfully aborted
// calibration." only when it took nothing that changes it.
TEST_F(CalibrationStopTest, AStopAtAnyMomentLeavesTheControllerReadyAndTheLastLineSaysWhatWasLeft)
{
    for (const CProductType* row : {ProductRoles::TavinV4(), ProductRoles::Hovan()}) {
        SCOPED_TRACE(CProductType::GetName(row));
        Line on(*this, row);
        ASSERT_NE(on.document, nullptr);
        TestSupport::SimulatedProduct& simulated = on.simulated;
        TestSupport::BootLoader& loader = on.loader;
        ByteStop& bytes = on.bytes;
        LinkDocument* document = on.document;
        CProduct* product = Make(row);
        ASSERT_NE(product, nullptr);
        UseKey(0, "Radio", Make(ProductRoles::FmTuner()));

        auto memory = [&] { return Memory(loader); };
        auto setOld = [&] { SetOldMemory(loader); };
        auto sbTaken = [&] {
            const auto commands = simulated.Commands();
            return std::count(commands.begin(), commands.end(), std::string("SB"));
        };

        QWidget mainWindow;
        mainWindow.resize(800, 600);
        mainWindow.show();
        // A run: Exit once the controller calibrates, unless the Stop comes
        // then (whileCalibrating) or at the moment's byte. exitByte takes the
        // bytes the product had taken before the Exit.
        auto calibrate = [&](StopMoment* stop, bool whileCalibrating, std::size_t* exitByte) {
            const auto page = ShowPage(product, mainWindow);
            auto calibrates = [&] { return Calibrates(*page); };
            EXPECT_TRUE(page->Start(0));
            EXPECT_TRUE(UiCheck::WaitUntil([&] { return (stop && stop->reached) || calibrates() || !page->IsRunning(); }, 60000));
            if (!(stop && stop->reached) && calibrates()) {
                if (whileCalibrating) {
                    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
                    QTest::mouseClick(page->GetStartButton(), Qt::LeftButton);
                } else {
                    if (exitByte)
                        *exitByte = bytes.Count();
                    QTest::mouseClick(page->GetExitButton(), Qt::LeftButton);
                }
            }
            if (stop)
                stop->Stop(*page);
            return FinalLines(*page);
        };

        setOld();
        bytes.Arm();
        const std::size_t before = simulated.Received().size();
        std::size_t exitAt = 0;
        const auto whole = calibrate(nullptr, false, &exitAt);
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(whole.back(), "Calibration completed successfully.") << ::testing::PrintToString(whole);
        const std::size_t total = bytes.Count();
        const std::size_t reset = simulated.Received().find("!Z", before);
        ASSERT_NE(reset, std::string::npos);
        ASSERT_GT(exitAt, 0u);
        // Byte 0: while the controller calibrates. The bytes of Exit's own
        // exchange are left out: the user-interface thread sends them, and no
        // Stop can be pressed meanwhile.
        std::vector<std::size_t> points = {0, reset - before + 1, reset - before + 2, reset - before + 3};
        constexpr int spread = 12;
        for (int k = 1; k <= spread; ++k)
            if (const std::size_t point = total * std::size_t(k) / (spread + 1); point <= exitAt || point > exitAt + 3)
                points.push_back(point);
        for (std::size_t point : points) {
            SCOPED_TRACE(::testing::Message() << "byte " << point << " of " << total);
            setOld();
            const auto old = memory();
            const std::size_t commandsBefore = loader.Commands().size();
            const auto sbBefore = sbTaken();
            const std::size_t linesBefore = simulated.Commands().size();
            StopMoment moment;
            bytes.Arm(&moment, point);
            const auto lines = calibrate(point ? &moment : nullptr, point == 0, nullptr);
            bytes.Arm();
            if (point) {
                ASSERT_TRUE(moment.reached);
            }
            ASSERT_FALSE(lines.empty());
            const bool untouched = memory() == old;
            // What the controller took: its memory, and calibration mode.
            std::string took = untouched ? "" : storeWrittenBeforeStopText;
            const auto answered = simulated.Commands();
            if (std::find(answered.begin() + std::ptrdiff_t(linesBefore), answered.end(), "!C") != answered.end())
                took += std::string(took.empty() ? "" : " ") +
                        "The product was put into calibration mode; what was set there was not fetched. Fetch its "
                        "settings before the next Store.";
            EXPECT_EQ(lines.back(), took.empty() ? std::string("Successfully aborted calibration.") : took)
                << ::testing::PrintToString(lines);
            // The document goes back to its own settings whatever the stop.
            if (const CItem* mode = product->GetItem("Calibration mode")) {
                EXPECT_EQ(mode->GetValue(), 0) << "the document keeps the calibration mode";
            }
            const auto commands = loader.Commands();
            if (commands.size() > commandsBefore) {
                EXPECT_EQ(commands.back().number, 5) << commands.size() - commandsBefore << " commands";
            }
            // A Hovan starts in calibration mode once its store went in; a
            // 9TV40 enters it when told, once the keys show.
            if ((row == ProductRoles::Hovan() && !untouched) || point == 0) {
                EXPECT_GT(sbTaken(), sbBefore) << "the controller was not told to leave calibration mode";
            }
            EXPECT_NO_THROW(document->ConnectToProduct(product, "", true));
            EXPECT_TRUE(document->link.GetProductID().IsIdentified());
            document->link.Close(false);
            setOld();
            const auto again = calibrate(nullptr, false, nullptr);
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(again.back(), "Calibration completed successfully.") << ::testing::PrintToString(again);
        }
    }
}
