/*
 * Checks what a dialog does to its controls when it is initialised, such as mnemonics, tab order,
 * banners and command state, and how help tips follow the mouse. PlacedDialog positions controls
 * by hand and RunWhileOpen opens it modally, running a check before the scripted cancel closes it.
 * Results that outlast the run are examined afterwards, while visibility and live updates are
 * examined inside the check. The tip is a single shared object, so tests hide it when done and
 * start hover checks from FreshTooltip.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/app/Commands.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/controls/WndIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QTest>

using namespace MFCUtil;

namespace {

// A dialog whose controls are placed like a dialog template: by position.
class PlacedDialog : public CDialogBase {
public:
    PlacedDialog() : CDialogBase(200) { resize(300, 260); }

    // The dialog becomes the parent and so the owner, and the position is relative to it.
    // Returning the concrete type lets callers keep using the control. The order of the calls
    // gives the initial tab order, and controls that are not looked up later get the id 0.
    template <class Control>
    Control* Add(Control* control, int id, int x, int y, int width = 80, int height = 20)
    {
        control->setParent(this);
        control->setGeometry(x, y, width, height);
        SetControlId(control, id);
        return control;
    }
    QLabel* Label(const char* text, int x, int y) { return Add(new QLabel(text), 0, x, y); }
    QLineEdit* Edit(int id, int x, int y) { return Add(new QLineEdit, id, x, y); }
    QPushButton* Button(const char* text, int id, int x, int y) { return Add(new QPushButton(text), id, x, y); }

    // Opens the dialog modally and runs the check on it while it is open.
    void RunWhileOpen(const std::function<void()>& check)
    {
        CResponder::Instance().ScriptDialog(IDCANCEL, [&check](QWidget*) { check(); });
        DoModal();
    }
};

class DialogHelperTest : public UiTest::UiTest {};

// The tip as a new program has it: it shows for the next item the pointer
// finds, whatever an earlier test left it showing or remembering (an item
// under a pointer that has not moved shows no tip again).
CTooltipBase& FreshTooltip()
{
    CTooltipBase& popup = CTooltipBase::Instance();
    // Far away from any window no item is found, which makes the tip forget the last one. Hiding
    // alone would not do that: the same item would then show no tip again.
    QCursor::setPos(QPoint(-10000, -10000));
    popup.UpdateFromCursor();
    popup.Hide();
    return popup;
}

// Letters are shared between labels and buttons, and labels choose first. "Rate" finds "r" used by
// "&Room" and takes "a", so "Apply" has to move on to "p".
TEST_F(DialogHelperTest, LabelsBeforeFieldsAndButtonsGetFreeMnemonics)
{
    PlacedDialog dialog;
    QLabel* room = dialog.Label("&Room", 10, 10);
    QLineEdit* roomEdit = dialog.Edit(1001, 100, 10);
    QLabel* rate = dialog.Label("Rate", 10, 40);
    QLineEdit* rateEdit = dialog.Edit(1002, 100, 40);
    QLabel* beforeButton = dialog.Label("Note", 10, 70);
    QPushButton* apply = dialog.Button("Apply", 1003, 100, 70);
    QPushButton* ok = dialog.Button("OK", IDOK, 10, 200);
    QPushButton* cancel = dialog.Button("Cancel", IDCANCEL, 100, 200);
    QPushButton* okay = dialog.Button("Okay", 1004, 190, 200);
    // Shares the id IDOK with the button above but is spelled differently and does get a mnemonic,
    // so the id alone does not exempt a button.
    QPushButton* loneOk = dialog.Button("Ok", IDOK, 190, 230);
    // Nothing to check while open: texts and buddies are set during initialisation and remain
    // after closing.
    dialog.RunWhileOpen([] {});

    EXPECT_EQ(room->text(), "&Room");
    EXPECT_EQ(rate->text(), "R&ate");  // "r" is taken by the other label
    EXPECT_EQ(room->buddy(), roomEdit);
    EXPECT_EQ(rate->buddy(), rateEdit);
    EXPECT_EQ(beforeButton->text(), "Note");  // labels only name fields
    EXPECT_EQ(apply->text(), "A&pply");       // "a" went to the shorter label first
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(okay->text(), "O&kay");  // the shorter "Ok" chose first
    EXPECT_EQ(loneOk->text(), "&Ok");
}

TEST_F(DialogHelperTest, PlainLabelsBeforeControlsWithoutFocusKeepTheirText)
{
    PlacedDialog dialog;
    QLabel* beforeBar = dialog.Label("The configuration is stored", 10, 10);
    // A progress bar takes no focus by default. A mnemonic would have nowhere to send the focus,
    // so the label before it gets neither a letter nor a buddy.
    dialog.Add(new QProgressBar, 0, 100, 10);
    QLabel* beforeDisplay = dialog.Label("Text", 10, 40);
    dialog.Add(new QWidget, 0, 100, 40)->setFocusPolicy(Qt::NoFocus);
    QLabel* beforeField = dialog.Label("Name", 10, 70);
    QLineEdit* field = dialog.Edit(1001, 100, 70);
    dialog.RunWhileOpen([] {});

    EXPECT_EQ(beforeBar->text(), "The configuration is stored");
    EXPECT_EQ(beforeDisplay->text(), "Text");
    EXPECT_EQ(beforeBar->buddy(), nullptr);
    EXPECT_EQ(beforeField->text(), "&Name");
    EXPECT_EQ(beforeField->buddy(), field);
}

TEST_F(DialogHelperTest, RadioButtonsOfAGroupBoxFollowEachOtherInTheTabOrder)
{
    PlacedDialog dialog;
    // The buttons are children of the dialog, not of the box, so they belong to it by position
    // only. The box spans y 10 to 130 and holds the controls at 30, 60 and 90, while those at 150
    // and 180 lie below it.
    dialog.Add(new QGroupBox("Speakers"), 0, 10, 10, 200, 120);
    auto* left = dialog.Add(new QRadioButton("Left"), 1001, 20, 30);
    // Placed between the two radio buttons, so the expected order comes about only if "Right" is
    // moved ahead of it.
    auto* both = dialog.Add(new QCheckBox("Both"), 1002, 20, 60);
    auto* right = dialog.Add(new QRadioButton("Right"), 1003, 20, 90);
    auto* after = dialog.Edit(1004, 20, 150);
    auto* outside = dialog.Add(new QRadioButton("Outside"), 1005, 20, 180);
    dialog.RunWhileOpen([] {});

    std::vector<QWidget*> order{left};
    // The focus chain is a ring, so the walk ends on coming back to the start. The limit of 6 is
    // one above the five expected controls, which lets an extra one show up as a mismatch.
    for (QWidget* next = left->nextInFocusChain(); next != left && order.size() < 6; next = next->nextInFocusChain()) {
        if (next->parentWidget() == &dialog && next->focusPolicy() != Qt::NoFocus)
            order.push_back(next);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{left, right, both, after, outside}));
    // Only the first radio button of a box is marked as the start of a group. The one outside any
    // box carries no mark.
    EXPECT_TRUE(left->property("orvaneGroupStart").toBool());
    EXPECT_FALSE(right->property("orvaneGroupStart").toBool());
    EXPECT_FALSE(outside->property("orvaneGroupStart").toBool());
    left->setChecked(true);
    right->setChecked(true);
    EXPECT_FALSE(left->isChecked());
}

TEST_F(DialogHelperTest, InitialisationTakesOverBannersAddsTheSizeGripAndRenewsCommandState)
{
    PlacedDialog dialog;
    dialog.SetResizable(true);
    dialog.Add(new QLabel, IDC_BANNER_WARNING, 10, 10, 32, 32);
    auto* info = dialog.Add(new QLabel, IDC_BANNER_INFO, 50, 10, 32, 32);
    // The hidden state has to pass to the banner that takes the placeholder's place, just as the
    // geometry does.
    info->hide();
    auto* start = dialog.Button("Start", 32900, 10, 60);
    bool canStart = false;
    // The handler reads the flag through a reference, but only when the state is renewed. Changing
    // the flag therefore has no effect on the button until UpdateDialogControls runs.
    CCommands::Instance().SetUpdateHandler(32900, &dialog, [&canStart](CCmdUI& state) { state.Enable(canStart); });

    dialog.RunWhileOpen([&] {
        EXPECT_EQ(GetDlgItem(&dialog, IDC_BANNER_WARNING), &dialog.warnBanner);
        EXPECT_EQ(dialog.warnBanner.geometry(), QRect(10, 10, 32, 32));
        EXPECT_EQ(GetDlgItem(&dialog, IDC_BANNER_INFO), &dialog.infoBanner);
        EXPECT_TRUE(dialog.infoBanner.isHidden());
        EXPECT_FALSE(dialog.warnBanner.GetIcon().isNull());

        auto* grip = qobject_cast<QSizeGrip*>(GetDlgItem(&dialog, IDC_SIZE_GRIP));
        ASSERT_TRUE(grip);
        dialog.resize(400, 300);
        QCoreApplication::sendPostedEvents();
        // The bottom right of a QRect is its last pixel, so a dialog of 400 by 300 has its corner
        // at 399, 299.
        EXPECT_EQ(grip->geometry().bottomRight(), QPoint(399, 299));

        EXPECT_FALSE(start->isEnabled());
        canStart = true;
        dialog.UpdateDialogControls();
        EXPECT_TRUE(start->isEnabled());
    });
}

TEST_F(DialogHelperTest, BannerInALayoutKeepsThePlaceholdersSize)
{
    CDialogBase dialog(200);
    auto* layout = new QGridLayout(&dialog);
    auto* placeholder = new QLabel;
    placeholder->setFixedSize(32, 32);
    SetControlId(placeholder, IDC_BANNER_INFO);
    layout->addWidget(placeholder, 0, 0, Qt::AlignTop);
    layout->addWidget(new QLabel("A text beside the banner that is long enough to matter."), 0, 1);
    // Showing the dialog is enough to have the placeholder replaced; no modal run is needed.
    dialog.show();
    QWidget* banner = GetDlgItem(&dialog, IDC_BANNER_INFO);
    // Only the placeholder's address is compared. It has been replaced by now and must not be used
    // as a widget.
    ASSERT_NE(banner, placeholder);
    EXPECT_EQ(banner->size(), QSize(32, 32));
    EXPECT_TRUE(banner->isVisible());
}

TEST_F(DialogHelperTest, StatusBoxShowsItsTextWithTheIconOfItsId)
{
    struct Case {
        int id;
        const char* text;
        int icon;
        bool visible;
    } cases[] = {
        {IDC_STATUS_WARNING, "The product did not answer.", ICON_WARNING, true},
        {IDC_STATUS_INFO, "", ICON_INFORMATION, false},
    };
    for (const Case& c : cases) {
        PlacedDialog dialog;
        dialog.Add(new QLabel(c.text), c.id, 10, 10, 200, 40);
        dialog.RunWhileOpen([&] {
            EXPECT_EQ(GetDlgItem(&dialog, c.id), &dialog.statusBox);
            EXPECT_EQ(dialog.statusBox.GetText(), c.text);
            EXPECT_EQ(dialog.statusBox.isVisible(), c.visible);
            // Equal cache keys mean that both icons share the same data, so no pixels need
            // comparing.
            EXPECT_EQ(dialog.statusBox.GetIcon().cacheKey(), StandardIcon(c.icon).cacheKey());
        });
    }
}

TEST_F(DialogHelperTest, HelpForTheControlUnderTheMouse)
{
    const int withHelp = 32950;
    // Help text is found by the control's own id, so the string is stored under the same number.
    // The second field's id gets no string here.
    SetString(withHelp, "Names the room.\nShown in every list.");
    PlacedDialog dialog;
    QLineEdit* named = dialog.Edit(withHelp, 10, 10);
    QLineEdit* unnamed = dialog.Edit(32951, 10, 60);
    CTooltipBase& popup = CTooltipBase::Instance();

    dialog.RunWhileOpen([&] {
        const QPoint overNamed = named->mapToGlobal(QPoint(5, 5));
        QCursor::setPos(overNamed);
        // The key goes to the dialog, not to a field: the pointer, not the focus, selects the
        // control to explain.
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.windowTitle(), "Names the room.\nShown in every list.");
        EXPECT_EQ(popup.pos(), overNamed);

        QCursor::setPos(unnamed->mapToGlobal(QPoint(5, 5)));
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(popup.windowTitle(), "No help is available for this item");
    });
    popup.Hide();
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(DialogHelperTest, HoverTipAppearsOnceForEachItemBelowItsControl)
{
    const int withHelp = 32960;
    SetString(withHelp, "Names the zone.");
    QWidget mainWindow;
    mainWindow.resize(300, 200);
    auto* field = new QLineEdit(&mainWindow);
    field->setGeometry(10, 10, 100, 20);
    SetControlId(field, withHelp);
    mainWindow.show();
    SetMainWindow(&mainWindow);
    CTooltipBase& popup = FreshTooltip();

    const QPoint cursor = field->mapToGlobal(QPoint(5, 5));
    QCursor::setPos(cursor);
    EXPECT_TRUE(popup.UpdateFromCursor());
    EXPECT_EQ(popup.windowTitle(), "Names the zone.");
    // The tip sits 16 pixels right of the pointer and directly below the field. In window
    // coordinates the pointer is at 15, 15 and the field ends at y 30, so the tip belongs at 31,
    // 30.
    EXPECT_EQ(popup.pos(), QPoint(cursor.x() + 16, field->mapToGlobal(QPoint(0, 20)).y()));
    popup.Hide();
    QCursor::setPos(cursor + QPoint(20, 0));  // same item: not shown again
    // The result tells whether an item was found, not whether a tip was shown, so it is true here
    // with the tip hidden.
    EXPECT_TRUE(popup.UpdateFromCursor());
    EXPECT_FALSE(popup.isVisible());

    QCursor::setPos(mainWindow.mapToGlobal(QPoint(200, 150)));  // no item there
    EXPECT_FALSE(popup.UpdateFromCursor());
    SetMainWindow(nullptr);
}

// A window that opens modally over the main window (a property sheet before it
// has become the current dialog, a message box) takes the tips away: none
// shows for the main window's controls below it, and one already shown goes.
TEST_F(DialogHelperTest, NoHoverTipForTheWindowsBelowAModalWindow)
{
    const int withHelp = 32962;
    SetString(withHelp, "You can drag sources here.");
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    auto* area = new QLineEdit(&mainWindow);
    area->setGeometry(10, 10, 300, 250);
    SetControlId(area, withHelp);
    mainWindow.show();
    SetMainWindow(&mainWindow);
    CTooltipBase& popup = FreshTooltip();
    const QPoint cursor = area->mapToGlobal(QPoint(100, 100));
    QCursor::setPos(cursor);
    ASSERT_TRUE(popup.UpdateFromCursor());
    ASSERT_TRUE(popup.isVisible());

    QWidget sheet(&mainWindow, Qt::Dialog);
    sheet.setWindowModality(Qt::ApplicationModal);
    // Shifted by 40 pixels, the sheet still covers the pointer, which is at 110, 110 in the main
    // window and moves to 115, 115 below.
    sheet.setGeometry(mainWindow.geometry().translated(40, 40));
    sheet.show();
    QCursor::setPos(cursor + QPoint(5, 5));
    EXPECT_FALSE(popup.UpdateFromCursor());
    EXPECT_FALSE(popup.isVisible()) << "the tip stays over the modal window";
    EXPECT_TRUE(popup.GetFoundText().empty());

    sheet.hide();
    // The item is the one from the start, yet its tip shows again, because the update over the
    // sheet made the tip forget it.
    QCursor::setPos(cursor);
    EXPECT_TRUE(popup.UpdateFromCursor()) << "the tips come back with the main window";
    EXPECT_TRUE(popup.isVisible());
    popup.Hide();
    // The field ends at 310, 260, so this point is beside it. Finding nothing there clears the
    // remembered item before the window goes away.
    QCursor::setPos(mainWindow.mapToGlobal(QPoint(390, 290)));  // no item there
    EXPECT_FALSE(popup.UpdateFromCursor());
    SetMainWindow(nullptr);
}

// In the middle of a large control the tip shows beside the pointer, not under
// it, and a press where it shows goes to the window below.
TEST_F(DialogHelperTest, HoverTipKeepsClearOfThePointerAndTakesNoPress)
{
    const int withHelp = 32961;
    SetString(withHelp, "Drag a product onto the diagram.");
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    auto* rows = new QLineEdit(&mainWindow);
    rows->setGeometry(10, 10, 300, 250);
    SetControlId(rows, withHelp);
    mainWindow.show();
    SetMainWindow(&mainWindow);
    CTooltipBase& popup = FreshTooltip();

    const QPoint cursor = rows->mapToGlobal(QPoint(100, 100));
    QCursor::setPos(cursor);
    EXPECT_TRUE(popup.UpdateFromCursor());
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(popup.geometry().contains(cursor)) << "the tip covers the pointer";
    // The field reaches 150 pixels further down from the pointer, so here the tip has to keep its
    // distance from the pointer itself.
    EXPECT_GT(popup.x(), cursor.x());
    EXPECT_GT(popup.y(), cursor.y());
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TransparentForMouseEvents));
    popup.Hide();
    SetMainWindow(nullptr);
}

TEST_F(DialogHelperTest, FitHeightFollowsTheLowestVisibleControl)
{
    PlacedDialog dialog;
    dialog.Edit(1, 10, 10);
    dialog.Add(new QLineEdit, 2, 10, 100, 80, 30);
    dialog.Edit(3, 10, 200)->hide();
    // The dialog is never opened here, so its mode is set by hand before the height is fitted.
    dialog.mode = CDialogHelper::MODELESS;
    dialog.FitHeight();
    // The second field ends at 100 + 30 = 130 and sets the height, plus a margin of 4 dialog
    // units. The hidden one would end at 220 and is left out. As the dialog itself is not shown,
    // only controls hidden explicitly may count as invisible.
    EXPECT_EQ(dialog.height(), 130 + DialogUnitsToPixelsY(4));
}

}  // namespace
