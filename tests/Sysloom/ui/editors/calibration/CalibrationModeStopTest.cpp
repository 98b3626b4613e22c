// Every controller the program calibrates, stopped at bytes spread over its
// store and its way into calibration mode, on its boot loader on a
// pseudo-terminal that also answers the calibration's text commands: "SB",
// which takes a controller out of calibration mode and puts one outside it
// into standby, goes exactly when the controller was put into calibration
// mode.

#include "CalibrationLinkFixture.h"

#include "model/items/Item.h"
#include "model/products/ProductClass.h"
#include "model/products/SystemState.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using TestSupport::StopMoment;

namespace {

class CalibrationModeStopTest : public CalibrationLinkTest {
protected:
    // The controllers the palette offers to start a system with whose
    // calibration page the program adds and offers, one of each product
    // class; a Falvo offers it in surround mode only, which it is put in.
    std::vector<const CProductType*> CalibratingControllers()
    {
        Util::Vector<const CProductType*> offered = doc->GetControllerTypes();
        for (const CProductType* row : doc->GetHovanControllerTypes())
            offered.push_back(row);
        std::vector<const CProductType*> rows;
        std::set<ProductClass> classes;
        for (const CProductType* row : offered) {
            CProduct* product = Make(row, false, true);
            if (!product)
                continue;
            PutInSurroundMode(product);
            const std::vector<PageKind> kinds = operationShell.PageKindsOf(product);
            if (std::count(kinds.begin(), kinds.end(), PageKind::SpeakerCalibrationStore) &&
                CSpeakerCalibrationStoreCtrl::IsAvailableFor(product) && classes.insert(ClassifyProductType(row)).second)
                rows.push_back(row);
            DestroySystem();
        }
        return rows;
    }
    // A Falvo's audio application set to surround.
    static void PutInSurroundMode(CProduct* product)
    {
        if (CItem* application = product->IsFalvoFamily() ? product->GetItem("Audio\\Application") : nullptr)
            application->SetValue(4);
    }
};

}  // namespace

// A Tavin enters calibration mode once it takes "!C"; any other controller
// starts in it once the store that turns it on went in. A stop before that
// sends no "SB", one after it does, and the next calibration runs whole.
TEST_F(CalibrationModeStopTest, SbGoesExactlyWhenTheControllerWasPutIntoCalibrationMode)
{
    const std::vector<const CProductType*> rows = CalibratingControllers();
    ASSERT_FALSE(rows.empty());
    for (const CProductType* row : rows) {
        SCOPED_TRACE(CProductType::GetName(row));
        Line on(*this, row);
        ASSERT_NE(on.document, nullptr);
        CProduct* product = Make(row);
        ASSERT_NE(product, nullptr);
        PutInSurroundMode(product);
        const bool tavin = product->IsTavin();

        auto taken = [&](const char* command) {
            const auto commands = on.simulated.Commands();
            return std::count(commands.begin(), commands.end(), std::string(command));
        };
        QWidget mainWindow;
        mainWindow.resize(800, 600);
        mainWindow.show();
        // A run, stopped at the moment's byte; without one, left by Exit once
        // the controller calibrates. enteredAt takes the bytes the product
        // had taken by then.
        auto calibrate = [&](StopMoment* stop, std::size_t* enteredAt) {
            const auto page = ShowPage(product, mainWindow);
            auto calibrates = [&] { return Calibrates(*page); };
            EXPECT_TRUE(page->Start(0));
            if (stop) {
                stop->Stop(*page);
            } else {
                EXPECT_TRUE(UiCheck::WaitUntil([&] { return calibrates() || !page->IsRunning(); }, 60000));
                if (enteredAt)
                    *enteredAt = on.bytes.Count();
                if (calibrates())
                    QTest::mouseClick(page->GetExitButton(), Qt::LeftButton);
            }
            return FinalLines(*page);
        };

        SetOldMemory(on.loader);
        on.bytes.Arm();
        const std::size_t before = on.simulated.Received().size();
        std::size_t entered = 0;
        const auto whole = calibrate(nullptr, &entered);
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(whole.back(), "Calibration completed successfully.") << ::testing::PrintToString(whole);
        ASSERT_GT(entered, 0u);
        // From the store's first byte (its reset into the boot loader) to the
        // controller's calibration mode, and a Tavin's "!C" line byte by
        // byte, the byte before it too.
        const std::size_t reset = on.simulated.Received().find("!Z", before);
        ASSERT_NE(reset, std::string::npos);
        const std::size_t first = reset - before + 1;
        ASSERT_GT(entered, first);
        std::vector<std::size_t> points;
        constexpr int spread = 12;
        for (int k = 0; k < spread; ++k)
            points.push_back(first + (entered - first) * std::size_t(k) / (spread - 1));
        if (tavin) {
            const std::size_t at = on.simulated.Received().find("!C\r", before);
            ASSERT_NE(at, std::string::npos);
            for (std::size_t byte = at - before; byte <= at - before + 3; ++byte)
                points.push_back(byte);
        }
        for (std::size_t point : points) {
            SCOPED_TRACE(::testing::Message() << "byte " << point << " of " << entered);
            SetOldMemory(on.loader);
            const auto old = Memory(on.loader);
            const auto sbBefore = taken("SB");
            const auto enterBefore = taken("!C");
            StopMoment moment;
            on.bytes.Arm(&moment, point);
            const auto lines = calibrate(&moment, nullptr);
            on.bytes.Arm();
            ASSERT_TRUE(moment.reached);
            const bool inCalibrationMode = tavin ? taken("!C") > enterBefore : Memory(on.loader) != old;
            EXPECT_EQ(taken("SB") > sbBefore, inCalibrationMode)
                << (inCalibrationMode ? "the controller was left in calibration mode"
                                      : "\"SB\" went to a controller outside calibration mode")
                << ::testing::PrintToString(lines);
            SetOldMemory(on.loader);
            const auto again = calibrate(nullptr, nullptr);
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(again.back(), "Calibration completed successfully.") << ::testing::PrintToString(again);
        }
        DestroySystem();
    }
}
