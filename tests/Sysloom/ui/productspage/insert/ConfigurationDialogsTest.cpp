/*
 * Runs the dialogs that set up a newly inserted controller and checks what each answer does to it:
 * cards fitted and taken out, or an application value set. The helpers compare the fitted cards
 * with the sets in CardRoles, and read or plant the answers remembered under "Options". Those
 * answers link one dialog to the next: they decide which choice is checked at opening. Once
 * silenced, a dialog ends with IDCANCEL without being shown, yet the Hovan one still applies its
 * answer.
 */
#include "InsertFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

using namespace MFCUtil;

namespace {

using CardSet = std::vector<std::pair<const CCardType*, int>>;
// Cards that stay whatever the configuration.
constexpr std::uint32_t kKeptCard = 0x20;

class ConfigurationDialogTest : public InsertDialogTest {
protected:
    // Gives type and instance only. Order is lost and two equal cards become one entry, so a test
    // that looks for duplicates has to compare GetCardCount as well.
    static std::set<std::pair<const CCardType*, int>> Fitted(const CCardContainer& cards)
    {
        std::set<std::pair<const CCardType*, int>> fitted;
        for (int index = 0; index < cards.GetCardCount(); ++index)
            fitted.insert({cards.GetCard(index)->GetType(), cards.GetCard(index)->GetInstance()});
        return fitted;
    }
    // The cards of the set that are not fitted, as "code#instance" words.
    static std::string Missing(const CCardContainer& cards, const CardSet& set)
    {
        // Stays empty when the whole set is fitted. Otherwise it reads like "AB#0 AB#1 ", so that
        // a failed comparison with "" names the absent cards.
        std::string missing;
        for (const auto& [type, instance] : set)
            if (!cards.FindCard(type, instance))
                missing += Util::String::Format("%s#%d ", CCardType::GetCode(type).c_str(), instance);
        return missing;
    }
    // Whether a fitted card needs a card of the type beside it.
    static bool Needed(const CCardContainer& cards, const CCardType* type)
    {
        // Null if the container is not a CCardInsertable; the loop condition then fails at once
        // and no card counts as needed.
        const auto* slotted = dynamic_cast<const CCardInsertable*>(&cards);
        for (int index = 0; slotted && index < cards.GetCardCount(); ++index) {
            const auto required = slotted->GetRequiredCardTypes(cards.GetCard(index)->GetType());
            if (std::find(required.begin(), required.end(), type) != required.end())
                return true;
        }
        return false;
    }
    // Clicks the choice by its index, then the "don't show again" box if asked, and OK last
    // because that ends the dialog. Returns the dialog's result.
    static int ChooseAndConfirm(CInsertConfigDialog& dialog, int choice, bool silence)
    {
        return Run(dialog, [&](QWidget& open) {
            Click(dialog.GetChoiceButton(choice));
            if (silence)
                Click(open, CInsertConfigDialog::IDC_DONT_SHOW_AGAIN);
            ClickOk(open);
        });
    }
    // Returns a reference, so a test can plant an answer by assigning to it as well as read the
    // one a dialog stored.
    static int& Remembered(const char* name, int fallback)
    {
        return WinUtil::_CStatic<int>::Get("Options", name, fallback);
    }
};

// The three configurations are applied in turn to one controller, so each has to clear away the
// cards of the one before as well as fit its own.
TEST_F(ConfigurationDialogTest, KalvoConfigurationsReplaceTheRemovableCards)
{
    CProduct* kalvo = Make(ProductRoles::KalvoV3());
    ASSERT_NE(kalvo, nullptr);
    CCardContainer& cards = *kalvo->GetCardContainer();
    // A removable card no configuration holds; each configuration takes out
    // what the one before fitted.
    const CCardType* extra = CardRoles::Digital69();
    ASSERT_TRUE(cards.AddCard(extra, 0));
    for (int configuration = 0; configuration < 3; ++configuration) {
        CInsertKalvoDialog dialog(cards);
        ASSERT_EQ(ChooseAndConfirm(dialog, configuration, false), IDOK);
        const CardSet wanted = CardRoles::KalvoConfigurationCards(configuration);
        EXPECT_EQ(Missing(cards, wanted), "") << "configuration " << configuration;
        EXPECT_FALSE(cards.FindCard(extra));
        // Missing finds cards that are absent; this loop finds those left over. A card outside the
        // wanted set may stay only if it carries the kept flag or another fitted card requires it.
        for (const auto& card : Fitted(cards))
            if (!(card.first->GetFlags() & kKeptCard) && !Needed(cards, card.first)) {
                EXPECT_NE(std::find(wanted.begin(), wanted.end(), card), wanted.end())
                    << CCardType::GetCode(card.first) << "#" << card.second << " stays from before, configuration "
                    << configuration;
            }
        // The stored answer is the index of the choice, 0 to 2.
        EXPECT_EQ(Remembered("Kalvo Config", 1), configuration);
    }
    // Applying the same configuration again adds no second card.
    const std::size_t count = Fitted(cards).size();
    // Both counts are needed: the set would hide a second card of the same type and instance,
    // while the plain count would show it.
    const int cardCount = cards.GetCardCount();
    CInsertKalvoDialog again(cards);
    // The loop ended with configuration 2, so choosing 2 here is the repeat.
    ChooseAndConfirm(again, 2, false);
    EXPECT_EQ(cards.GetCardCount(), cardCount);
    EXPECT_EQ(Fitted(cards).size(), count);
}

// This dialog is given no container, yet the cards have to land in the controller just made.
TEST_F(ConfigurationDialogTest, TavinConfigurationsAreFittedToTheController)
{
    for (int configuration : {0, 1, 2}) {
        CProduct* tavin = Make(ProductRoles::TavinV4());
        ASSERT_NE(tavin, nullptr);
        CInsertTavinDialog dialog;
        ASSERT_EQ(ChooseAndConfirm(dialog, configuration, false), IDOK);
        EXPECT_EQ(Missing(*tavin->GetCardContainer(), CardRoles::TavinConfigurationCards(configuration)), "")
            << "configuration " << configuration;
        // Each pass starts with a new controller as the only one, so cards of an earlier
        // configuration cannot satisfy the check.
        DestroySystem();
    }
}

TEST_F(ConfigurationDialogTest, TheRememberedAnswerIsCheckedAndSilencingEndsTheDialogUnchanged)
{
    CProduct* kalvo = Make(ProductRoles::KalvoV3());
    CCardContainer& cards = *kalvo->GetCardContainer();
    // Planted before the dialog is made. The script then clicks no choice, so OK confirms 2 as
    // well as the silencing.
    Remembered("Kalvo Config", 1) = 2;
    CInsertKalvoDialog first(cards);
    ASSERT_EQ(Run(first,
                  [&first](QWidget& open) {
                      for (int choice = 0; choice < 3; ++choice)
                          EXPECT_EQ(first.GetChoiceButton(choice)->isChecked(), choice == 2);
                      Click(open, CInsertConfigDialog::IDC_DONT_SHOW_AGAIN);
                      ClickOk(open);
                  }),
              IDOK);
    // Taken after the first dialog has fitted its cards, as the second one has to leave exactly
    // these.
    const auto fitted = Fitted(cards);
    bool shown = false;
    CInsertKalvoDialog second(cards);
    EXPECT_EQ(Run(second, [&](QWidget&) { shown = true; }), IDCANCEL);
    EXPECT_FALSE(shown);
    EXPECT_EQ(Fitted(cards), fitted);
}

// The dialogs have only OK: Escape and the close box apply the choice the
// dialog shows, the one it opened with or the one the user clicked.
TEST_F(ConfigurationDialogTest, EscapeAndTheCloseBoxApplyTheChoiceShown)
{
    // Each way of leaving is tried twice: on a Tavin with the choice untouched, and on a Kalvo
    // after a click on another one.
    const std::pair<const char*, std::function<void(QWidget&)>> ways[] = {
        {"Escape", [](QWidget& open) { QTest::keyClick(&open, Qt::Key_Escape); }},
        {"close box", [](QWidget& open) { open.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        CProduct* tavin = Make(ProductRoles::TavinV4());
        ASSERT_NE(tavin, nullptr);
        // Planted so that the choice the dialog opens with is known, and the expected cards with
        // it.
        Remembered("Tavin Config", 1) = CInsertTavinDialog::AnalogueTheatre;
        CInsertTavinDialog shown;
        EXPECT_EQ(Run(shown, [&](QWidget& open) {
                      ASSERT_TRUE(shown.GetChoiceButton(CInsertTavinDialog::AnalogueTheatre)->isChecked());
                      leave(open);
                  }),
                  IDOK);
        EXPECT_EQ(Missing(*tavin->GetCardContainer(),
                          CardRoles::TavinConfigurationCards(CInsertTavinDialog::AnalogueTheatre)),
                  "");
        DestroySystem();

        CProduct* kalvo = Make(ProductRoles::KalvoV3());
        CCardContainer& cards = *kalvo->GetCardContainer();
        CInsertKalvoDialog clicked(cards);
        EXPECT_EQ(Run(clicked,
                      [&](QWidget& open) {
                          Click(clicked.GetChoiceButton(0));
                          leave(open);
                      }),
                  IDOK);
        EXPECT_EQ(Missing(cards, CardRoles::KalvoConfigurationCards(0)), "");
        EXPECT_EQ(Remembered("Kalvo Config", 1), 0);
        // The click stored 0. Setting 1 again lets the next pass open on a different choice, so
        // that its click on 0 is a real change.
        Remembered("Kalvo Config", 1) = 1;
        DestroySystem();
    }
}

TEST_F(ConfigurationDialogTest, ApplicationDialogsNameTheProductAndSetItsApplication)
{
    // One row for each answer: the product, the button index and the value expected in
    // "Audio\Application". The two orders differ: Falvo's choices 0 to 3 give 4, 2, 0 and 1.
    struct Case {
        const CProductType* row;
        int choice;
        int application;
    } cases[] = {
        {ProductRoles::Falvo(), 0, 4}, {ProductRoles::Falvo(), 1, 2}, {ProductRoles::Falvo(), 2, 0},
        {ProductRoles::Falvo(), 3, 1}, {ProductRoles::Istrel(), 0, 4}, {ProductRoles::Istrel(), 1, 0},
    };
    for (const Case& c : cases) {
        CProduct* controller = Make(c.row);
        ASSERT_NE(controller, nullptr);
        CItem* application = controller->GetRootItem()->Find("Audio\\Application");
        ASSERT_NE(application, nullptr);
        // Starts from a value other than the expected one: 0 where 4 is expected, otherwise 4. A
        // dialog that sets nothing therefore fails.
        application->SetValue(c.application == 4 ? 0 : 4);
        std::unique_ptr<CInsertApplicationDialog> dialog;
        if (c.row == ProductRoles::Istrel())
            dialog = std::make_unique<CInsertIstrelDialog>(*controller);
        else
            dialog = std::make_unique<CInsertFalvoDialog>(*controller);
        QString texts;
        ChooseAndConfirm(*dialog, c.choice, false);
        texts = dialog->windowTitle();
        // Collects the title and the text of each control at any depth. The dialog has closed by
        // now, but its object and controls still exist.
        for (QWidget* control : dialog->findChildren<QWidget*>())
            texts += WindowText(control);
        const QString name = QString::fromLatin1(controller->GetDefaultName().c_str());
        EXPECT_TRUE(texts.contains(name));
        const QString word = c.row == ProductRoles::Istrel() ? "Istrel" : "Falvo";
        // If the default name itself contains the word, finding it proves nothing, so the check is
        // made only for other names.
        if (!name.contains(word)) {
            EXPECT_FALSE(texts.contains(word));
        }
        EXPECT_EQ(application->GetValue(), c.application) << c.row->GetCode() << " choice " << c.choice;
        DestroySystem();
    }
}

// In this dialog the Yes and No buttons are the answer and also end it, so there is no separate OK
// to click.
TEST_F(ConfigurationDialogTest, HovanUsbAnswerPicksTheCardAndIsAppliedWhenSilenced)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    CCardContainer& cards = *hovan->GetCardContainer();
    // True only if the card for this answer is fitted and the card for the other one is not.
    auto holds = [&](bool usb) {
        return cards.FindCard(CardRoles::HovanUsbChoiceCard(usb)) && !cards.FindCard(CardRoles::HovanUsbChoiceCard(!usb));
    };
    // The button text includes the "&" of its keyboard shortcut, since it is compared with text()
    // as it stands.
    struct Step {
        const char* button;
        bool silence;
        bool usb;
    } steps[] = {{"&No", false, false}, {"&Yes", false, true}, {"&No", true, false}};
    // The answers alternate, so from the second step on each has to replace the card of the one
    // before. The last one also silences the dialog.
    for (const Step& step : steps) {
        CInsertHovanUSBDialog dialog(*hovan);
        ASSERT_EQ(Run(dialog,
                      [&](QWidget& open) {
                          // Ticked first, because the click on Yes or No closes the dialog.
                          if (step.silence)
                              Click(open, CInsertConfigDialog::IDC_DONT_SHOW_AGAIN);
                          for (QPushButton* button : open.findChildren<QPushButton*>())
                              if (button->text() == step.button)
                                  QTest::mouseClick(button, Qt::LeftButton);
                      }),
                  IDOK)
            << step.button;
        EXPECT_TRUE(holds(step.usb)) << step.button;
    }
    // Silenced: not shown, the remembered "No" is applied again.
    cards.AddCard(CardRoles::HovanUsbChoiceCard(true), -1);
    bool shown = false;
    // The Yes card has just been added by hand, so the final check passes only if this dialog puts
    // the No card back in its place, although it returns IDCANCEL.
    CInsertHovanUSBDialog silenced(*hovan);
    EXPECT_EQ(Run(silenced, [&](QWidget&) { shown = true; }), IDCANCEL);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(holds(false));
}

}  // namespace
