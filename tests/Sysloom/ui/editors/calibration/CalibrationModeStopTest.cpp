// Every controller the program calibrates, stopped at bytes spread over its
// store and its way into calibration mode, on its boot loader on a
// pseudo-terminal that also answers the calibration's text commands: "SB",
// which takes a controller out of calibration mode and puts one outside it
// into standby, goes exactly when the controller was put into calibration
// mode, and never to a Tavin that refused it.

#include "CalibrationLinkFixture.h"

#include "model/items/Item.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/core/Responder.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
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

    // Where the bytes of a whole run lie, numbered from 1 as the product
    // took them: its store's first byte (the reset into the boot loader),
    // the byte by which the controller calibrated, and the byte before a
    // Tavin's "!C" line (npos for any other controller).
    struct Layout {
        std::size_t first = 0;
        std::size_t entered = 0;
        std::size_t enter = std::string::npos;
    };

    // The controller of the row on its line, in the document's system, and
    // its calibration page run in a main window.
    class OnLine : public Line {
    public:
        OnLine(CalibrationModeStopTest& test, const CProductType* row) : Line(test, row)
        {
            if (!document)
                return;
            product = test.Make(row);
            if (product)
                PutInSurroundMode(product);
            mainWindow.resize(800, 600);
            mainWindow.show();
        }

        // How many times the product answered the command line.
        std::ptrdiff_t Taken(const char* command)
        {
            const auto commands = simulated.Commands();
            return std::count(commands.begin(), commands.end(), std::string(command));
        }
        // A run, stopped at the moment's byte, or by its Stop button once
        // stopWhen holds; without either, left by Exit once the controller
        // calibrates (entered takes the bytes the product had taken by then).
        std::vector<std::string> Calibrate(StopMoment* stop, const std::function<bool()>& stopWhen = {},
                                           std::size_t* entered = nullptr)
        {
            const auto page = ShowPage(product, mainWindow);
            auto calibrates = [&] { return Calibrates(*page); };
            EXPECT_TRUE(page->Start(0));
            if (stop) {
                stop->Stop(*page);
            } else if (stopWhen) {
                EXPECT_TRUE(UiCheck::WaitUntil(stopWhen, 60000));
                MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure ...?"
                QTest::mouseClick(page->GetStartButton(), Qt::LeftButton);
            } else {
                EXPECT_TRUE(UiCheck::WaitUntil([&] { return calibrates() || !page->IsRunning(); }, 60000));
                if (entered)
                    *entered = bytes.Count();
                if (calibrates())
                    QTest::mouseClick(page->GetExitButton(), Qt::LeftButton);
            }
            return FinalLines(*page);
        }
        // A whole run from memory other than what it stores, and where its
        // bytes lie.
        Layout WholeRun()
        {
            SetOldMemory(loader);
            bytes.Arm();
            const std::size_t before = simulated.Received().size();
            Layout layout;
            const auto whole = Calibrate(nullptr, {}, &layout.entered);
            EXPECT_EQ(whole.empty() ? "" : whole.back(), "Calibration completed successfully.")
                << ::testing::PrintToString(whole);
            const std::string received = simulated.Received().substr(before);
            const std::size_t reset = received.find("!Z");
            EXPECT_NE(reset, std::string::npos);
            layout.first = reset + 1;
            EXPECT_GT(layout.entered, layout.first);
            layout.enter = received.find("!C\r");
            return layout;
        }

        CProduct* product = nullptr;
        QWidget mainWindow;
    };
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
        OnLine on(*this, row);
        ASSERT_NE(on.product, nullptr);
        const bool tavin = on.product->IsTavin();

        // A stop at the k-th of the points spread from the store's first byte
        // (its reset into the boot loader) to the controller's calibration
        // mode, and for a Tavin at each byte of its "!C" line and the byte
        // before it, and by its Stop button once it answered the line; each
        // taken from the bytes of the whole run before it, which the stopped
        // run repeats (the document the first run fetches back makes every
        // later one store more).
        constexpr std::size_t spread = 12;
        const std::string enterLine = "!C\r";
        const std::size_t plans = spread + (tavin ? enterLine.size() + 2 : 0);
        Layout layout = on.WholeRun();
        ASSERT_FALSE(HasFailure());
        // How many stops came before and after the controller was put into
        // calibration mode.
        int stops[2] = {};
        for (std::size_t plan = 0; plan < plans; ++plan) {
            const bool onceAnswered = tavin && plan == plans - 1;
            std::size_t point = 0;
            if (plan < spread) {
                point = layout.first + (layout.entered - layout.first) * plan / (spread - 1);
            } else if (!onceAnswered) {
                ASSERT_NE(layout.enter, std::string::npos);
                point = layout.enter + plan - spread;
            }
            SCOPED_TRACE(onceAnswered ? ::testing::Message() << "once \"!C\" was answered"
                                      : ::testing::Message() << "byte " << point << " of " << layout.entered);
            SetOldMemory(on.loader);
            const auto old = Memory(on.loader);
            const auto sbBefore = on.Taken("SB");
            const auto enterBefore = on.Taken("!C");
            const std::size_t before = on.simulated.Received().size();
            std::vector<std::string> lines;
            if (onceAnswered) {
                lines = on.Calibrate(nullptr, [&] { return on.Taken("!C") > enterBefore; });
            } else {
                StopMoment moment;
                on.bytes.Arm(&moment, point);
                lines = on.Calibrate(&moment);
                on.bytes.Arm();
                ASSERT_TRUE(moment.reached);
            }
            // The stop came where it was meant to in the run's own bytes.
            if (plan > spread && !onceAnswered) {
                EXPECT_EQ(on.simulated.Received()[before + point - 1], enterLine[plan - spread - 1]);
            }
            const bool inCalibrationMode = tavin ? on.Taken("!C") > enterBefore : Memory(on.loader) != old;
            ++stops[inCalibrationMode ? 1 : 0];
            EXPECT_EQ(on.Taken("SB") > sbBefore, inCalibrationMode)
                << (inCalibrationMode ? "the controller was left in calibration mode"
                                      : "\"SB\" went to a controller outside calibration mode")
                << ::testing::PrintToString(lines);
            // A Tavin is told to leave only after the "!C" line it took.
            const std::string received = on.simulated.Received().substr(before);
            if (const std::size_t leave = received.find("SB\r"); tavin && leave != std::string::npos) {
                EXPECT_LT(received.find(enterLine), leave) << "\"SB\" went before \"!C\"";
            }
            layout = on.WholeRun();
            ASSERT_FALSE(HasFatalFailure());
        }
        // The points fell on both sides of the controller's calibration mode.
        EXPECT_GT(stops[0], 0) << "no stop before calibration mode";
        EXPECT_GT(stops[1], 0) << "no stop in calibration mode";
        DestroySystem();
    }
}

// A Tavin that refuses "!C" (it answers "Error", or echoes the line and says
// nothing more) is not in calibration mode: a Stop as it takes the line's
// carriage return, or while the run waits for it to calibrate, sends no "SB"
// and says nothing of calibration mode, and an "Error" fails the run. The
// last line tells what the product's own bytes say it took.
TEST_F(CalibrationModeStopTest, ATavinThatRefusesCalibrationModeIsNeverToldToLeaveIt)
{
    for (const CProductType* row : CalibratingControllers()) {
        OnLine on(*this, row);
        ASSERT_NE(on.product, nullptr);
        if (!on.product->IsTavin()) {
            DestroySystem();
            continue;
        }
        SCOPED_TRACE(CProductType::GetName(row));
        // The first run fetches back the document that every later one
        // stores: the second shows where their bytes lie.
        on.WholeRun();
        const Layout layout = on.WholeRun();
        ASSERT_FALSE(HasFailure());
        ASSERT_NE(layout.enter, std::string::npos);
        for (const std::string refusal : {"Error", ""}) {
            const auto accepting =
                on.simulated.SetHandler("!C", [refusal](const std::string&) { return refusal; });
            // At the line's carriage return, or once the product answered it.
            for (const bool atTheLine : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "answered \"" << refusal << "\", stopped "
                                                  << (atTheLine ? "at the line's end" : "after it"));
                SetOldMemory(on.loader);
                const auto old = Memory(on.loader);
                const auto enterBefore = on.Taken("!C");
                const std::size_t before = on.simulated.Received().size();
                StopMoment moment;
                std::vector<std::string> lines;
                if (atTheLine) {
                    on.bytes.Arm(&moment, layout.enter + 3);
                    lines = on.Calibrate(&moment);
                    on.bytes.Arm();
                    EXPECT_TRUE(moment.reached);
                } else if (refusal.empty()) {
                    lines = on.Calibrate(nullptr, [&] { return on.Taken("!C") > enterBefore; });
                } else {
                    lines = on.Calibrate(nullptr);
                }
                const std::string received = on.simulated.Received().substr(before);
                const std::size_t enter = received.find("!C\r");
                ASSERT_NE(enter, std::string::npos);
                if (atTheLine) {
                    EXPECT_EQ(enter, layout.enter) << "the stop missed the line's carriage return";
                }
                EXPECT_EQ(received.find("SB\r", enter), std::string::npos) << "told to leave a mode it never entered";
                const std::string took = Memory(on.loader) != old ? storeWrittenBeforeStopText : "";
                const bool fails = !atTheLine && !refusal.empty();
                EXPECT_EQ(lines.empty() ? "" : lines.back(),
                          fails ? "Calibration failed." + (took.empty() ? "" : " " + took)
                                : took.empty() ? "Successfully aborted calibration." : took)
                    << ::testing::PrintToString(lines);
            }
            on.simulated.SetHandler("!C", accepting);
        }
        DestroySystem();
    }
}
