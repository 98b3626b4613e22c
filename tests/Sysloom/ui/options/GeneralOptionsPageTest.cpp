/*
 * Drives the General page of the options sheet by clicking its controls and compares them with the
 * settings behind them. Open builds a fresh sheet holding just this page, Click presses a control
 * by its id, and Ok sends the sheet's OK command, after which the test reads the settings, the
 * tooltip or the responder directly. Those three outlive a test, so SetUp and TearDown put back
 * the values that later tests start from. A test that checks what the boxes show must set the
 * values before it calls Open.
 */
#include "ui/options/GeneralOptionsPage.h"

#include "OptionsTestApp.h"

#include "foundation/Settings.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

using namespace MFCUtil;

CAppBase& App()
{
    return OptionsTest::App();
}

// The options sheet with the General page, shown as the user opens it.
class GeneralOptionsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        CResponder::Instance().Reset();
        // Unattended, the responder records a message box in Asked() instead of waiting for a
        // user, which the reset test relies on.
        CResponder::Instance().SetUnattended(true);
        savedHover = CTooltipBase::Instance().automaticHoverTips;
    }
    void TearDown() override
    {
        CResponder::Instance().Reset();
        CTooltipBase::Instance().automaticHoverTips = savedHover;
        CTooltipBase::Instance().setEnabled(true);
        // -1 is the value for a user who was never asked, so each following test begins as a first
        // start would.
        CGeneralOptions::AutoCheck() = -1;
        CGeneralOptions::AutoAutoPosition() = 1;
    }
    void Open()
    {
        // On a second Open the old sheet is destroyed by this assignment, so page must be pointed
        // at the new sheet's page straight afterwards.
        sheet = std::make_unique<CPropertySheetBase>("Options");
        page = new CGeneralOptionsPage(sheet.get());
        sheet->AddPage(page);
        sheet->show();
        // A fatal assertion ends this helper alone; the test that called Open carries on.
        ASSERT_EQ(sheet->GetActivePage(), page);
    }
    QCheckBox* Box(int id) const { return qobject_cast<QCheckBox*>(GetDlgItem(page, id)); }
    void Click(int id) const { qobject_cast<QAbstractButton*>(GetDlgItem(page, id))->click(); }
    // The sheet's OK saves the page.
    void Ok() const { sheet->OnCommand(IDOK); }

    std::unique_ptr<CPropertySheetBase> sheet;
    CGeneralOptionsPage* page = nullptr;
    bool savedHover = true;
};

}  // namespace

TEST_F(GeneralOptionsPageTest, TheBoxesShowTheSettingsAndOkWritesThem)
{
    CGeneralOptions::AutoCheck() = 1;
    CGeneralOptions::AutoAutoPosition() = 0;
    CTooltipBase::Instance().automaticHoverTips = true;
    Open();
    EXPECT_TRUE(Box(CGeneralOptionsPage::IDC_AUTO_CHECK)->isChecked());
    EXPECT_FALSE(Box(CGeneralOptionsPage::IDC_AUTO_POSITION)->isChecked());
    EXPECT_TRUE(Box(CGeneralOptionsPage::IDC_HOVER_HELP)->isChecked());

    Click(CGeneralOptionsPage::IDC_AUTO_CHECK);
    Click(CGeneralOptionsPage::IDC_AUTO_POSITION);
    EXPECT_EQ(CGeneralOptions::AutoCheck(), 1) << "nothing is written before OK";
    Ok();
    EXPECT_EQ(CGeneralOptions::AutoCheck(), 0);
    EXPECT_EQ(CGeneralOptions::AutoAutoPosition(), 1);
    EXPECT_EQ(WinUtil::_CStatic<int>::Get("View", "AutoAutoPosition", 1), 1) << "one registered setting";
}

TEST_F(GeneralOptionsPageTest, TheUpdateCheckIsWrittenOnlyWhenTheUserChangedTheBox)
{
    struct Case {
        int stored;
        int clicks;
        int expected;
    };
    const Case cases[] = {
        {-1, 0, -1},  // never asked and untouched: the first start still asks
        {-1, 2, -1},  // ticked and unticked again
        {-1, 1, 1},
        {0, 0, 0},
        {0, 1, 1},
        {1, 1, 0},
        {1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << c.stored << ", clicks " << c.clicks);
        CGeneralOptions::AutoCheck() = c.stored;
        Open();
        // Both -1 and 0 show an unticked box, so the state of the box alone cannot tell "never
        // asked" from "no".
        EXPECT_EQ(Box(CGeneralOptionsPage::IDC_AUTO_CHECK)->isChecked(), c.stored == 1);
        // With -1 stored, one click ends ticked and OK writes 1. Two clicks end where they began,
        // so OK must leave -1 and not turn it into 0.
        for (int click = 0; click < c.clicks; ++click)
            Click(CGeneralOptionsPage::IDC_AUTO_CHECK);
        Ok();
        EXPECT_EQ(CGeneralOptions::AutoCheck(), c.expected);
    }
}

TEST_F(GeneralOptionsPageTest, HoverHelpFollowsItsBoxAtOnceAndStaysOffAfterCancel)
{
    CTooltipBase& tooltip = CTooltipBase::Instance();
    tooltip.automaticHoverTips = true;
    Open();
    Click(CGeneralOptionsPage::IDC_HOVER_HELP);
    EXPECT_FALSE(tooltip.automaticHoverTips);
    EXPECT_FALSE(tooltip.isEnabled());
    EXPECT_FALSE(tooltip.isVisible());
    // Unlike the other boxes, hover help takes effect on the click, and Cancel does not take it
    // back.
    sheet->OnCommand(IDCANCEL);
    EXPECT_FALSE(tooltip.automaticHoverTips);

    Open();
    EXPECT_FALSE(Box(CGeneralOptionsPage::IDC_HOVER_HELP)->isChecked());
    Click(CGeneralOptionsPage::IDC_HOVER_HELP);
    EXPECT_TRUE(tooltip.automaticHoverTips);
    EXPECT_TRUE(tooltip.isEnabled());
}

TEST_F(GeneralOptionsPageTest, ResetDialogsForgetsRememberedAnswersAndSaysSo)
{
    CMessageBoxNoRemind::RememberAnswer("Delete Product", IDYES);
    CMessageBoxNoRemind::RememberAnswer("Store Settings", IDNO);
    // A reference to the stored value itself: the 7 put in here must read 0 after the click
    // without being fetched again.
    int& remembered = WinUtil::_CStatic<int>::Get("Reminder", "Registered Answer", 0);
    remembered = 7;
    Open();
    // The second round finds nothing left to forget, and the page must still confirm with one
    // message.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "with remembered answers" : "with none");
        // Emptying the record lets the size of 1 below count this round's message alone.
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        Click(CGeneralOptionsPage::IDC_RESET_DIALOGS);
        EXPECT_EQ(CMessageBoxNoRemind::GetRememberedAnswer("Delete Product"), -1);
        EXPECT_EQ(CMessageBoxNoRemind::GetRememberedAnswer("Store Settings"), -1);
        EXPECT_EQ(remembered, 0);
        const auto& asked = CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Dialog responses reset for current user.");
        EXPECT_EQ(asked[0].caption.toStdString(), CAppBase::GetAppName());
        // The mask 0xF0 keeps the icon bits of a message box type, so its buttons do not matter
        // here.
        EXPECT_EQ(asked[0].type & 0xF0u, static_cast<unsigned>(MB_ICONINFORMATION));
    }
}
