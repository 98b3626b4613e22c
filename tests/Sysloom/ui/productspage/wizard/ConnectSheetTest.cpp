// The connection wizard as a user meets it: the pages it offers, the runs it
// skips, its buttons and check box, Finish with the defaults, Details, and
// the connectors page forming pairs one at a time.

#include "../connections/ConnectionsFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/CardProducts.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectorDialog.h"
#include "ui/productspage/wizard/ConnectPages.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/productspage/wizard/LaserdiscDialog.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

using MFCUtil::CResponder;

namespace {

// Shared helpers for driving the connection wizard from a test. A test builds the products first,
// then queues a callback with ScriptDialog, then constructs a CConnectSheet and calls DoModal; the
// callback receives the shown window and clicks through it before DoModal returns. Scripts must be
// queued before the window they answer opens. An ASSERT inside a callback leaves just that
// callback, and a callback that did not run reports nothing, so several tests set a flag or
// collect steps there and check them after DoModal.
class ConnectSheetTest : public ConnectionsTest {
protected:
    void SetUp() override
    {
        ConnectionsTest::SetUp();
        // The setting outlives a single test: one test sets it to true and another ticks the check
        // box that stores it. Left at true, it would make later sheets built with true as third
        // argument return IDCANCEL without being shown.
        DontRun() = false;
    }
    // Returns a reference to the stored value, so a test can both set it before a run and read
    // back what the wizard's check box wrote.
    static bool& DontRun() { return WinUtil::_CStatic<bool>::Get("Reminder", "ConnectSource", false); }

    // A source of the catalogue holding a system key, as an inserted one does.
    static CProduct* Source(const char* code)
    {
        const CProductType* type = CProductType::Find(code);
        CProduct* source = Make(type);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion needs a function returning
        // void. The test therefore goes on after a failure, which is why the next condition checks
        // source again.
        EXPECT_NE(source, nullptr) << code;
        // A type that reports kNoSourceKey gets no key, and its product is returned without one.
        if (const int key = type->GetFreeSourceIndex(); source && key != kNoSourceKey)
            UseKey(key, code, source);
        return source;
    }
    // The slot the tests pass as the sheet's second argument for catalogue products. Tests with
    // products from MakeProduct pass a plain number instead.
    static int SlotOf(const CProduct* product) { return product->GetProductType()->GetSourceSlot(); }
    // Reads the titles from the pages the sheet holds, in sheet order. It does not need the sheet
    // to be shown, so a test can check the page list straight after construction.
    static std::vector<std::string> PageTitles(const CConnectSheet& sheet)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            titles.push_back(sheet.GetPage(i)->windowTitle().toStdString());
        return titles;
    }
    // Sends a real left click to the middle of the button, after making sure that a user could
    // click it. Callers may pass the result of a qobject_cast directly, since a null from a failed
    // cast is caught by the first ASSERT. A failed ASSERT returns from here but not from the
    // caller, so the caller's next lines still run.
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QPushButton* Button(CConnectSheet& sheet, int id) { return sheet.GetWizardButton(id); }
    // On the product page, when the sheet shows it: the target chosen, Next.
    static void ChooseTarget(CConnectSheet& sheet, const CProduct* target)
    {
        // The sheet has no product page when there is a single candidate. That candidate is then
        // the target already, and there is nothing to choose or to click.
        if (CConnectChooseProductPage* products = sheet.GetProductPage()) {
            QComboBox* list = products->GetProductList();
            // The entry is found by the product's description. If the description is not in the
            // list, findText gives -1, which clears the selection before Next is clicked.
            list->setCurrentIndex(list->findText(QString::fromStdString(target->GetDescription())));
            Click(Button(sheet, MFCUtil::ID_WIZNEXT));
        }
    }
    static QString Text(QWidget& page, int id)
    {
        return MFCUtil::WindowText(MFCUtil::GetDlgItem(&page, id));
    }
    // Counts the recorded questions that were dialogs and leaves out other kinds, such as message
    // boxes. The comparison is evaluated first and adds 1 or 0.
    static int DialogsAsked()
    {
        int dialogs = 0;
        for (const MFCUtil::Question& question : CResponder::Instance().Asked())
            dialogs += question.kind == MFCUtil::Question::Kind::Dialog;
        return dialogs;
    }

    CardMakers makers;
};

// Expected page titles, compared whole with the windowTitle of the pages, so a change of wording
// in the wizard has to be repeated here.
const char* const kScenario = "Connect Using Orvane Defaults";
const char* const kVideo = "Video Switching";
const char* const kProduct = "Choose a Product";
const char* const kConnectors = "Choose Connectors";

// Constructs the sheet without running it, because the pages, the candidates and the target are
// settled by the constructor. The scenario page appears for the CD, a source with defaults, and
// not for the display. The product page appears once there is more than one candidate.
TEST_F(ConnectSheetTest, ThePagesFollowTheProductAndTheSystem)
{
    struct Case {
        const char* what;
        std::vector<const char*> others;  // made after the controller, before the product
        const char* product;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"a source with defaults beside the controller", {}, "CD", {kScenario, kConnectors}},
        {"a display, which is no source", {}, "Display", {kConnectors}},
        {"a source among several products", {"DAT"}, "CD", {kScenario, kProduct, kConnectors}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProduct* controller = Make(ProductRoles::TavinV4());
        std::vector<CProduct*> others;
        // The order of creation matters, since the candidate list is checked against it. In the
        // third case the controller is made first, then the DAT, then the CD.
        for (const char* code : c.others)
            others.push_back(Source(code));
        CProduct* product = Source(c.product);
        CConnectSheet sheet(product, SlotOf(product), true, nullptr);
        EXPECT_EQ(PageTitles(sheet), c.pages);
        // Candidates stand most recent first; the controller is the target.
        std::vector<CProduct*> expected(others.rbegin(), others.rend());
        // The controller was made first, so it stands last. With the DAT among the others the
        // expected list is DAT, controller, yet the target must still be the controller and not
        // the head of the list.
        expected.push_back(controller);
        EXPECT_EQ(std::vector<CProduct*>(sheet.GetCandidates().begin(), sheet.GetCandidates().end()), expected);
        EXPECT_EQ(sheet.GetTarget(), controller);
        // Clears the products of this case, so that the next one finds just its own controller and
        // products as candidates.
        DestroySystem();
    }
}

// With the player and one other product there is no choice to make, so the product page is left
// out while the connectors page remains. The target must have moved from the player to the
// recorder by the time the constructor returns.
TEST_F(ConnectSheetTest, ASingleOtherProductIsTheTargetEvenWhenNotAController)
{
    // The player heads the list, so the target starts as the player itself.
    CProduct* player = Source("CD");
    CProduct* recorder = Source("DAT");
    CConnectSheet sheet(player, SlotOf(player), false, nullptr);
    EXPECT_EQ(sheet.GetTarget(), recorder);
    EXPECT_EQ(sheet.GetProductPage(), nullptr);
    EXPECT_NE(sheet.GetConnectorsPage(), nullptr);
}

TEST_F(ConnectSheetTest, SkippedRunsShowNothing)
{
    Make(ProductRoles::TavinV4());
    CProduct* patchBox = Make(ProductRoles::SlavePatchBox());
    CProduct* player = Source("CD");
    {
        // The patch box is skipped even though the third argument is false, the value with which
        // the player below does get its wizard.
        CConnectSheet sheet(patchBox, 12, false, nullptr);
        EXPECT_EQ(sheet.DoModal(), MFCUtil::IDCANCEL);
    }
    // From here on the stored setting suppresses a sheet whose third argument is true. It stays
    // true for the last run of this test, which shows that a third argument of false overrides it.
    DontRun() = true;
    {
        CConnectSheet sheet(player, SlotOf(player), true, nullptr);
        EXPECT_EQ(sheet.DoModal(), MFCUtil::IDCANCEL);
    }
    // IDCANCEL alone would not tell a skipped run from one that was shown and cancelled. The count
    // of 0 shows that neither sheet appeared.
    EXPECT_EQ(DialogsAsked(), 0);
    // From the product window the wizard still runs, without the check box.
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        EXPECT_EQ(sheet.GetCheckBox(), nullptr);
    });
    CConnectSheet sheet(player, SlotOf(player), false, nullptr);
    sheet.DoModal();
    EXPECT_EQ(DialogsAsked(), 1);
}

// The player is the system's one product, so there is nothing to connect it to. With true as third
// argument the sheet keeps silent; with false it explains why. DoModal returns IDCANCEL in both
// cases.
TEST_F(ConnectSheetTest, WithoutCandidatesOnlyTheUsersOwnRequestIsAnswered)
{
    CProduct* lonely = Source("CD");
    {
        CConnectSheet sheet(lonely, SlotOf(lonely), true, nullptr);
        EXPECT_EQ(sheet.DoModal(), MFCUtil::IDCANCEL);
        // Looks at the whole record and not just at dialogs, so a message box would fail the test
        // too.
        EXPECT_TRUE(CResponder::Instance().Asked().empty());
    }
    // The answer must be queued before the sheet is constructed, because the message comes from
    // the constructor. The record is checked for it before DoModal is called.
    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    CConnectSheet sheet(lonely, SlotOf(lonely), false, nullptr);
    // Fatal, because the next lines index the first entry.
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].caption, "Cannot Connect");
    EXPECT_EQ(CResponder::Instance().Asked()[0].text, "The CD cannot be connected to any other product at present");
    EXPECT_EQ(sheet.DoModal(), MFCUtil::IDCANCEL);
}

TEST_F(ConnectSheetTest, FinishOnTheScenarioPageAppliesTheDefaults)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    // With this card in place the defaults find an input for the player's digital output. Without
    // a card the wizard would first ask whether to add one, as the laserdisc test shows, and no
    // answer to that is scripted here.
    controller->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1);
    CProduct* player = Source("CD");
    bool checked = false;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        EXPECT_EQ(sheet.windowTitle(), "Connection Wizard");
        EXPECT_TRUE(UiCheck::LooksRight(sheet));
        // No Cancel: Finish stands at once, since Yes is chosen.
        EXPECT_FALSE(MFCUtil::GetDlgItem(&sheet, MFCUtil::IDCANCEL)->isVisible());
        EXPECT_TRUE(Button(sheet, MFCUtil::ID_WIZFINISH)->isVisible());
        QWidget& page = *sheet.GetActivePage();
        EXPECT_EQ(Text(page, CConnectChooseScenarioPage::IDC_QUESTION),
                  "Do you wish to use Orvane defaults to connect to the 9TV40?");
        // The check box exists because the sheet is built with true as third argument; with false
        // GetCheckBox returns null.
        ASSERT_NE(sheet.GetCheckBox(), nullptr);
        EXPECT_FALSE(sheet.GetCheckBox()->isChecked());
        // Ticked before Finish is clicked, since Finish ends the run. The setting is read back
        // after DoModal.
        Click(sheet.GetCheckBox());
        checked = true;
        Click(Button(sheet, MFCUtil::ID_WIZFINISH));
    });
    CConnectSheet sheet(player, SlotOf(player), true, nullptr);
    // The result comes from the click on Finish, although the script was queued with IDCANCEL.
    EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
    EXPECT_TRUE(checked);
    // Connection 1 is the one the defaults use. Connection 0 is the player's analogue output.
    EXPECT_TRUE(player->GetConnections()[1]->IsConnectedToProduct(controller));
    EXPECT_TRUE(DontRun()) << "the check box is kept";
}

// What a screen reader finds in the wizard: every visible control under a
// name, and "No (advanced)" chosen through the reader's own action does what
// a click does (Next takes Finish's place).
TEST_F(ConnectSheetTest, AScreenReaderFindsEveryControlAndChoosesNo)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    controller->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1);
    CProduct* player = Source("CD");
    bool walked = false;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        // Lets pending show and layout events run first, so the walk sees the page as it finally
        // stands.
        QApplication::processEvents();
        UiCheck::AccessibleWalk walk(sheet);
        // Compared with an empty list instead of testing the size, so that a failure prints what
        // the list holds.
        EXPECT_EQ(walk.unnamed, std::vector<std::string>{});
        QAccessibleInterface* no = nullptr;
        for (QAccessibleInterface* node : walk.nodes)
            if (node->role() == QAccessible::RadioButton && node->text(QAccessible::Name).startsWith("No"))
                no = node;
        ASSERT_NE(no, nullptr);
        ASSERT_NE(no->actionInterface(), nullptr);
        const QStringList actions = no->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        // Uses the first action the button itself offers, so the test does not depend on the
        // action's name.
        no->actionInterface()->doAction(actions.front());
        // Runs whatever the action has queued before the button's state and the sheet's buttons
        // are read.
        QApplication::processEvents();
        EXPECT_TRUE(no->state().checked);
        EXPECT_TRUE(Button(sheet, MFCUtil::ID_WIZNEXT)->isVisible()) << "Next, as after a click";
        EXPECT_FALSE(Button(sheet, MFCUtil::ID_WIZFINISH)->isVisible());
        walked = true;
    });
    CConnectSheet sheet(player, SlotOf(player), true, nullptr);
    sheet.DoModal();
    EXPECT_TRUE(walked);
}

// Enter answers the wizard's own default button (Finish with the defaults),
// never the page's Details button, wherever the focus is on the page.
TEST_F(ConnectSheetTest, EnterOnTheScenarioPageFinishes)
{
    // Yes is chosen from the start, so the click in the second pass does not change the choice. It
    // tests whether using the button changes what Enter does.
    for (const bool clickYes : {false, true}) {
        SCOPED_TRACE(clickYes ? "after Yes is clicked" : "as the wizard opens");
        CProduct* controller = Make(ProductRoles::TavinV4());
        controller->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1);
        CProduct* player = Source("CD");
        // Starts the pass with a fresh record, so that the check for a Details message looks at
        // this pass and not at the one before.
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
            auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
            // QApplication::focusWidget returns null while the application has no active window,
            // so the sheet is made active before the focus is asked for.
            QApplication::setActiveWindow(&sheet);
            if (clickYes)
                Click(qobject_cast<QAbstractButton*>(
                    MFCUtil::GetDlgItem(sheet.GetActivePage(), CConnectChooseScenarioPage::IDC_YES)));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && sheet.isAncestorOf(focus));
            // The key goes to the widget that really has the focus, so it takes the same way to
            // the default button as a user's Enter.
            QTest::keyClick(focus, Qt::Key_Return);
        });
        CConnectSheet sheet(player, SlotOf(player), true, nullptr);
        EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
        // "Orvane Defaults" is the caption of the message that the Details button opens. Finding
        // it here would mean that Enter had pressed Details.
        for (const MFCUtil::Question& question : CResponder::Instance().Asked())
            EXPECT_NE(question.caption, "Orvane Defaults");
        EXPECT_TRUE(player->GetConnections()[1]->IsConnectedToProduct(controller));
        DestroySystem();
    }
}

// The wizard keeps the width it opens with while the user goes through its
// pages: No, Next to the product page, Next to the connectors, and back.
TEST_F(ConnectSheetTest, TheWizardKeepsItsWidthAcrossItsPages)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    controller->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1);
    // A second candidate beside the controller, without which the wizard would have no product
    // page to pass through.
    Source("DAT");
    CProduct* player = Source("CD");
    std::vector<std::string> seen;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        QApplication::processEvents();
        // Taken after the events have run, so it is the width the sheet settles at on opening,
        // against which the later steps are measured.
        const int width = sheet.width();
        // Runs the pending events before measuring, so that a resize caused by the page change has
        // already happened. The step is recorded for the count after DoModal.
        auto expectWidth = [&](const char* step) {
            QApplication::processEvents();
            seen.push_back(step);
            EXPECT_EQ(sheet.width(), width) << step;
        };
        ASSERT_EQ(sheet.GetActivePage(), sheet.GetScenarioPage());
        // On its circle: the button is as wide as the page, its text is not.
        auto* no = qobject_cast<QAbstractButton*>(
            MFCUtil::GetDlgItem(sheet.GetActivePage(), CConnectChooseScenarioPage::IDC_NO));
        ASSERT_NE(no, nullptr);
        // Click would hit the middle of the button, where there may be no text, and a radio button
        // ignores a click beside its circle and text. Half the height in both directions lands on
        // the circle: a button 20 pixels high is clicked at (10, 10).
        QTest::mouseClick(no, Qt::LeftButton, {}, QPoint(no->height() / 2, no->height() / 2));
        ASSERT_TRUE(no->isChecked());
        expectWidth("No");
        Click(Button(sheet, MFCUtil::ID_WIZNEXT));
        ASSERT_EQ(sheet.GetActivePage(), sheet.GetProductPage());
        expectWidth("the product page");
        Click(Button(sheet, MFCUtil::ID_WIZNEXT));
        ASSERT_EQ(sheet.GetActivePage(), sheet.GetConnectorsPage());
        expectWidth("the connectors page");
        EXPECT_TRUE(UiCheck::LooksRight(sheet));
        // Two steps back: from the connectors to the product page, then to the scenario page.
        Click(Button(sheet, MFCUtil::ID_WIZBACK));
        Click(Button(sheet, MFCUtil::ID_WIZBACK));
        ASSERT_EQ(sheet.GetActivePage(), sheet.GetScenarioPage());
        expectWidth("back on the first page");
    });
    CConnectSheet sheet(player, SlotOf(player), true, nullptr);
    sheet.DoModal();
    // The steps are "No", the product page, the connectors page and the return to the first page.
    // A smaller number means that an ASSERT ended the callback early, which would otherwise leave
    // the later widths unchecked.
    EXPECT_EQ(seen.size(), 4u) << "every page was reached";
}

TEST_F(ConnectSheetTest, DetailsDescribeAndClosingChangesNothing)
{
    CProduct* controller = Make(ProductRoles::TavinV4());
    CProduct* player = Source("CD");
    CProduct* recorder = Source("DAT");
    // The player's analogue output feeds the recorder.
    Link(player->GetConnections()[0], recorder->GetConnections()[0]);
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        QWidget& page = *sheet.GetActivePage();
        EXPECT_EQ(&page, sheet.GetScenarioPage());
        Click(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&page, CConnectChooseScenarioPage::IDC_DETAILS)));
    });
    // Answers the message that Details opens while the sheet is still running, so it has to be
    // queued before DoModal.
    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    CConnectSheet sheet(player, SlotOf(player), false, nullptr);
    sheet.DoModal();
    const auto& asked = CResponder::Instance().Asked();
    // At least the sheet itself and the Details message. The message is the later of the two and
    // is therefore read from the back.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.back().caption, "Orvane Defaults");
    // Output A is named because it is linked to the recorder and the defaults would cut that link.
    // The text also names a card, MD40#1, that the controller does not have yet: describing the
    // defaults must not insert it, as the card count of 0 below confirms.
    EXPECT_EQ(asked.back().text, "Output A will be disconnected.\nCD Digital Coax output D will be connected to "
                                 "9TV40 MD40#1:D1.");
    EXPECT_TRUE(player->GetConnections()[0]->IsConnectedTo(recorder->GetConnections()[0]));
    EXPECT_EQ(controller->GetCardContainer()->GetCardCount(), 0);
}

TEST_F(ConnectSheetTest, ClosingTheLaserdiscQuestionCancelsTheDefaults)
{
    // Finish with the defaults on a laserdisc player asks how to connect it;
    // the card is preselected. Escape inserts nothing and applies nothing;
    // OK on "Leave unconnected" goes on with the player's other defaults.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        // A player whose coax output has a "Game" default on the Tavin.
        CProduct* controller = Make(ProductRoles::TavinV4());
        CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::LaserdiscRF, kOutput, "1"),
                                                Connector(ConnectionKind::Optical, kOutput, "1"),
                                                Connector(ConnectionKind::DigitalCoax, kOutput, "1")},
                                       "TESTLD");
        // Registers the player under key 11 with the code "LD". The same number is given to the
        // sheet below as its slot.
        UseKey(11, "LD", player);
        CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
            auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
            ASSERT_EQ(sheet.GetActivePage(), sheet.GetScenarioPage());
            Click(Button(sheet, MFCUtil::ID_WIZFINISH));
        });
        // Queued second because it opens second: the click on Finish in the first callback brings
        // it up, before the sheet's DoModal has returned.
        CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [escape](QWidget* shown) {
            auto& dialog = dynamic_cast<CConnectLaserdiscDialog&>(*shown);
            EXPECT_EQ(dialog.windowTitle(), "Connect Laserdisc");
            EXPECT_TRUE(dialog.GetButton(0)->isChecked());
            EXPECT_TRUE(UiCheck::LooksRight(dialog));
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            // "Leave unconnected", in place of the preselected card at index 0.
            Click(dialog.GetButton(2));
            Click(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK)));
        });
        // Just the OK pass goes on to the other defaults, and the coax output then needs a card
        // the controller lacks. Cancel declines it, so the card count stays 0 in both passes.
        if (!escape)
            prompt.Expect("Add Card for Default Connection", MFCUtil::IDCANCEL);
        CConnectSheet sheet(player, 11, false, nullptr);
        // Escape in the laserdisc question gives up the defaults but not the sheet's own result,
        // which is ID_WIZFINISH in both passes.
        EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
        prompt.ExpectScriptDone();
        EXPECT_EQ(FindProductByType(ProductRoles::LaserdiscDemodulator()), nullptr);
        EXPECT_EQ(controller->GetCardContainer()->GetCardCount(), 0);
        EXPECT_EQ(prompt.asked.size(), escape ? 0u : 1u);
        DestroySystem();
        // Keeps the number of questions in one pass from counting towards the next.
        prompt.asked.clear();
    }
}

TEST_F(ConnectSheetTest, TheConnectorsPageFormsPairsOneAtATime)
{
    // Connectors are named by their kind's code and their label.
    CProduct* controller = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kInput, "1"),
                                                Connector(ConnectionKind::Analogue, kInput, "2"),
                                                Connector(ConnectionKind::Optical, kInput, "1")},
                                       "TESTCTL");
    // The optical output comes first, so it is From entry 0 and the analogue output is entry 1.
    CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Optical, kOutput, "9"),
                                            Connector(ConnectionKind::Analogue, kOutput, "9")},
                                   "TESTSRC");
    // MakeProduct put a default controller first; the test product is the target.
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        ChooseTarget(sheet, controller);
        auto* page = sheet.GetConnectorsPage();
        ASSERT_EQ(sheet.GetActivePage(), page);
        EXPECT_TRUE(UiCheck::LooksRight(sheet));
        EXPECT_EQ(sheet.windowTitle(), "Connect to TESTCTL");
        QComboBox* from = page->GetFromList();
        QComboBox* to = page->GetToList();
        // Fatal, because the item texts are read by index next.
        ASSERT_EQ(from->count(), 2);
        EXPECT_EQ(from->itemText(0).toStdString(), "O9 [Optical]");
        // The optical output takes only the optical input.
        ASSERT_EQ(to->count(), 1);
        EXPECT_EQ(to->itemText(0).toStdString(), "O1 [Optical]");
        Click(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(page, CConnectChooseConnectorsPage::IDC_CONNECT)));
        // The one To entry is the controller's third connection: indices 0 and 1 are the analogue
        // inputs, 2 is the optical one.
        EXPECT_TRUE(player->GetConnections()[0]->IsConnectedTo(controller->GetConnections()[2]));
        EXPECT_EQ(page->GetConnectionsMade(), 1);
        // Connected pairs leave the To list.
        from->setCurrentIndex(0);
        // Called by hand because choosing an index in code does not emit activated, and
        // currentIndexChanged stays silent when the index is already 0. Without the call the To
        // list could still show its earlier content.
        page->OnFromChanged();
        EXPECT_EQ(to->count(), 0);
        from->setCurrentIndex(1);
        page->OnFromChanged();
        // The two analogue inputs are untouched by the optical link, so both are still offered.
        EXPECT_EQ(to->count(), 2);
        // One connection has been made, so Finish closes the wizard without the question that
        // FinishWithoutConnectionsAsksFirst expects.
        Click(Button(sheet, MFCUtil::ID_WIZFINISH));
    });
    CConnectSheet sheet(player, 12, false, nullptr);
    EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
}

// A connectors page with nothing to offer says why instead of standing empty.
TEST_F(ConnectSheetTest, AnEmptyConnectorsPageSaysWhy)
{
    CProduct* controller = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kInput, "1")}, "TESTCTL");
    CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Optical, kOutput, "9")}, "TESTSRC");
    bool seen = false;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        ChooseTarget(sheet, controller);
        auto* page = sheet.GetConnectorsPage();
        ASSERT_EQ(sheet.GetActivePage(), page);
        // The player does have an output, but it is optical and the target takes just analogue, so
        // it is left out of the From list as well.
        EXPECT_EQ(page->GetFromList()->count(), 0);
        EXPECT_EQ(Text(*page, CConnectChooseConnectorsPage::IDC_INSTRUCTIONS).toStdString(),
                  "The TESTSRC has no output of a kind the TESTCTL takes, so there is nothing to connect here. "
                  "Click Finish to leave the wizard.");
        seen = true;
        // Ends the sheet directly, without going through Finish.
        sheet.reject();
    });
    CConnectSheet sheet(player, 12, false, nullptr);
    sheet.DoModal();
    EXPECT_TRUE(seen);
}

TEST_F(ConnectSheetTest, TheConnectorsPageProposesAFreeInputAndSaysWhichLinkConnectTakesAway)
{
    // The first analogue input already takes another product's output.
    CProduct* controller = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kInput, "1"),
                                                Connector(ConnectionKind::Analogue, kInput, "2")},
                                       "TESTCTL");
    CProduct* deck = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "7")}, "TESTDECK");
    deck->GetConnections()[0]->Connect(controller->GetConnections()[0], false);
    // The rest of the test depends on this link. Without it the first input would be free and
    // there would be nothing to take away.
    ASSERT_TRUE(deck->GetConnections()[0]->IsConnectedTo(controller->GetConnections()[0]));
    CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "9")}, "TESTSRC");
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        ChooseTarget(sheet, controller);
        auto* page = sheet.GetConnectorsPage();
        ASSERT_EQ(sheet.GetActivePage(), page);
        QComboBox* to = page->GetToList();
        // An input used by another product stays in the list. It is merely not the one proposed.
        ASSERT_EQ(to->count(), 2);
        EXPECT_EQ(to->currentText().toStdString(), "A2 [Analogue]") << "the free input is proposed";
        auto* takenAway = qobject_cast<QLabel*>(
            MFCUtil::GetDlgItem(page, CConnectChooseConnectorsPage::IDC_TAKEN_AWAY));
        ASSERT_NE(takenAway, nullptr);
        EXPECT_FALSE(takenAway->isVisible());
        // Choosing the used input says, before Connect, which link goes.
        to->setFocus();
        // Home moves a combo box to its first entry and reports it as a user's choice, so the
        // handler need not be called by hand as it is after setCurrentIndex.
        QTest::keyClick(to, Qt::Key_Home);
        // Runs the page's idle update by hand, so that the label is up to date before it is
        // checked.
        page->OnKickIdle();
        EXPECT_EQ(to->currentText().toStdString(), "A1 [Analogue]");
        EXPECT_TRUE(takenAway->isVisible());
        // Built from the connections' own full names, so the test fixes the sentence and not the
        // way a connector is named.
        EXPECT_EQ(takenAway->text().toStdString(),
                  "Connect takes away the link from " + deck->GetConnections()[0]->GetFullName(true) + " to " +
                      controller->GetConnections()[0]->GetFullName(true) + ".");
        EXPECT_TRUE(UiCheck::LooksRight(sheet));
        Click(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(page, CConnectChooseConnectorsPage::IDC_CONNECT)));
        EXPECT_TRUE(player->GetConnections()[0]->IsConnectedTo(controller->GetConnections()[0]));
        // The input holds one link at a time: connecting the player has left the deck's output
        // without a partner.
        EXPECT_FALSE(deck->GetConnections()[0]->IsConnected());
        Click(Button(sheet, MFCUtil::ID_WIZFINISH));
    });
    CConnectSheet sheet(player, 12, false, nullptr);
    EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
}

TEST_F(ConnectSheetTest, FinishWithoutConnectionsAsksFirst)
{
    CProduct* controller = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kInput, "A1")}, "TESTCTL");
    CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "A")}, "TESTSRC");
    // The answers are used in this order, one for each click on Finish: No keeps the sheet open,
    // Yes lets it close with nothing connected.
    prompt.Expect("No Connections Made", MFCUtil::IDNO);
    prompt.Expect("No Connections Made", MFCUtil::IDYES);
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        auto& sheet = dynamic_cast<CConnectSheet&>(*shown);
        ChooseTarget(sheet, controller);
        Click(Button(sheet, MFCUtil::ID_WIZFINISH));
        EXPECT_TRUE(sheet.isVisible()) << "No keeps the wizard open";
        Click(Button(sheet, MFCUtil::ID_WIZFINISH));
    });
    CConnectSheet sheet(player, 12, false, nullptr);
    EXPECT_EQ(sheet.DoModal(), MFCUtil::ID_WIZFINISH);
    // Both answers must have been used, which shows that the second Finish asked again and did not
    // just close.
    prompt.ExpectScriptDone();
    EXPECT_FALSE(player->GetConnections()[0]->IsConnected());
}

TEST_F(ConnectSheetTest, ANewInputOnTheTargetIsOfferedWhenItFits)
{
    // The analogue output is chosen: a new optical input is made but not
    // offered, a new analogue input is offered and chosen.
    CProduct* controller = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kInput, "1")}, "TESTCTL");
    CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "9")}, "TESTSRC");
    // Queues the answer to the connector dialog that the next click on newTo opens, so it must be
    // called before that click. The kind is captured by value because the callback runs after
    // addInput has returned, when a reference to its parameter would be dangling.
    auto addInput = [](const char* kind) {
        CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [kind](QWidget* shown) {
            auto& dialog = dynamic_cast<CConnectorDialog&>(*shown);
            QComboBox* types = dialog.GetTypeList();
            types->setCurrentIndex(types->findText(kind));
            // Choosing the type in code does not count as a user's choice, so the dialog's handler
            // is called directly before OK.
            dialog.OnTypeChanged();
            QTest::mouseClick(qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK)), Qt::LeftButton);
        });
    };
    bool shown = false;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* window) {
        shown = true;
        auto& sheet = dynamic_cast<CConnectSheet&>(*window);
        if (CConnectChooseProductPage* products = sheet.GetProductPage()) {
            QComboBox* list = products->GetProductList();
            list->setCurrentIndex(list->findText(QString::fromStdString(controller->GetDescription())));
            Click(Button(sheet, MFCUtil::ID_WIZNEXT));
        }
        auto* page = sheet.GetConnectorsPage();
        auto* newTo = qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(page, CConnectChooseConnectorsPage::IDC_NEW_TO));
        ASSERT_EQ(page->GetToList()->count(), 1);
        addInput("Optical");
        Click(newTo);
        EXPECT_EQ(controller->GetConnections().size(), 2u);
        // The target now has two connections, but the list still has one entry, since an optical
        // input does not fit the analogue output.
        EXPECT_EQ(page->GetToList()->count(), 1);
        addInput("Analogue");
        Click(newTo);
        // Fatal, because connection 2, the newest input, is read by index below.
        ASSERT_EQ(controller->GetConnections().size(), 3u);
        ASSERT_EQ(page->GetToList()->count(), 2);
        EXPECT_EQ(page->GetToList()->currentText().toStdString(),
                  controller->GetConnections()[2]->GetName() + " [Analogue]");
    });
    CConnectSheet sheet(player, 12, false, nullptr);
    sheet.DoModal();
    EXPECT_TRUE(shown);
}

}  // namespace
