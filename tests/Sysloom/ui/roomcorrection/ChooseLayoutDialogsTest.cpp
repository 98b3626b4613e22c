/*
 * Runs two modal choosers of the room correction windows through DoModal and checks what they
 * return. The layout chooser must finish by itself when there is a single layout. The measurement
 * chooser is worked by a callback that is handed to CResponder before DoModal, receives the shown
 * dialog, and leaves IDOK as the answer.
 */
#include "RoomWindowsFixture.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "ui/roomcorrection/ChooseLayoutDialogs.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Tulme;

namespace {

using ChooseLayoutDialogsTest = RoomWindowsTest;

TEST_F(ChooseLayoutDialogsTest, OneLayoutIsChosenWithoutAsking)
{
    ASSERT_EQ(CLayout::GetCount(), 1);
    CChooseLayout dialog;
    EXPECT_EQ(dialog.DoModal(), MFCUtil::IDOK);
    EXPECT_EQ(dialog.GetLayout(), 0);
    EXPECT_TRUE(MFCUtil::CResponder::Instance().Asked().empty());
}

TEST_F(ChooseLayoutDialogsTest, BuildTakesTheChosenMeasurementSet)
{
    CMeasurement& first = *CMeasurement::Create("First");
    CMeasurement& second = *CMeasurement::Create("Second");
    CDialogSelectMeasurementBuild dialog({&first, &second});
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [](QWidget* shown) {
        auto& build = *dynamic_cast<CDialogSelectMeasurementBuild*>(shown);
        EXPECT_TRUE(UiCheck::LooksRight(build));
        ASSERT_EQ(build.GetList()->GetRowCount(), 2);
        EXPECT_EQ(build.GetList()->GetCellText(1, 0), "Second");
        // OK waits for a row.
        build.OnKickIdle();
        EXPECT_FALSE(MFCUtil::GetDlgItem(&build, MFCUtil::IDOK)->isEnabled());
        // Row 1 is clicked rather than row 0, so the final check against second would catch a
        // dialog that just returns its first entry.
        QTest::mouseClick(build.GetList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          build.GetList()->GetCellRect(1, 0).center());
        // OnKickIdle is called by hand before each look at the OK button, so the result does not
        // depend on idle timing.
        build.OnKickIdle();
        EXPECT_TRUE(MFCUtil::GetDlgItem(&build, MFCUtil::IDOK)->isEnabled());
    });
    EXPECT_EQ(dialog.DoModal(), MFCUtil::IDOK);
    EXPECT_EQ(dialog.GetMeasurement(), &second);
}

}  // namespace
