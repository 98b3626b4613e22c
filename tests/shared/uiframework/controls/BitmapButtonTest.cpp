/*
 * Clicks and sets bitmap buttons, then reads back their check state and the number of clicked
 * signals, in toggle and plain mode, and checks the data stored with tabs. The tests share no
 * state: each makes its own widgets and drives them directly.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/controls/BitmapButton.h"
#include "uiframework/controls/TabCtrlBase.h"

#include <QTest>

namespace UiTest {
namespace {

using namespace MFCUtil;

class BitmapButtonTest : public UiTest {};

TEST_F(BitmapButtonTest, ClicksSendOneCommandEachInBothModes)
{
    struct Case {
        bool toggle;
        int clicks;
        int checkAfter;
    };
    // In toggle mode each click flips the check, so two clicks end at 0 and one ends at 1. In
    // plain mode the check is 0 afterwards, yet each click still sends its command.
    for (const Case& test : {Case{true, 2, 0}, Case{true, 1, 1}, Case{false, 2, 0}}) {
        QWidget parent;
        auto* button = new CSimpleBitmapButton(0, &parent);
        button->setText("Mute");
        button->resize(60, 24);
        button->SetToggleMode(test.toggle);
        parent.show();
        int commands = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++commands; });
        for (int click = 0; click < test.clicks; ++click)
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(test.clicks, commands) << test.toggle;
        EXPECT_EQ(test.checkAfter, button->GetCheck()) << test.toggle;
    }
}

TEST_F(BitmapButtonTest, SetCheckInToggleModeSendsNoCommand)
{
    CSimpleBitmapButton button(0);
    button.SetToggleMode(true);
    int commands = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++commands; });
    button.SetCheck(1);
    EXPECT_EQ(1, button.GetCheck());
    EXPECT_EQ(0, commands);
    button.setEnabled(false);
    EXPECT_FALSE(button.grab().isNull());  // the disabled face draws
}

TEST_F(BitmapButtonTest, TabsKeepTheirItemData)
{
    CTabCtrlBase tabs;
    tabs.addTab("Bass");
    tabs.addTab("Treble");
    EXPECT_TRUE(tabs.SetItemData(1, 0x12345678));
    // Two tabs have the indexes 0 and 1, so 2 is refused. A tab that was given no data reads as 0.
    EXPECT_FALSE(tabs.SetItemData(2, 1));
    EXPECT_EQ(0x12345678, tabs.GetItemData(1));
    EXPECT_EQ(0, tabs.GetItemData(0));
}

}  // namespace
}  // namespace UiTest
