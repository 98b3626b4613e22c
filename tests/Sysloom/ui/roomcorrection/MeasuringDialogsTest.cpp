// The questions around measuring and building: the loudspeakers to measure,
// the countdown before the test signal, the target decay, the rebuild of an
// oversized profile, and the microphone's options page.

#include "RoomWindowsFixture.h"

#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "model/CardProducts.h"
#include "model/items/DefinitionFiles.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "uiframework/core/Text.h"
#include "platform/Clock.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/BuildDialogs.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "roomcorrection/MeasurementRun.h"
#include "ui/roomcorrection/MeasuringDialogs.h"
#include "uicheck/ListKeys.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

using namespace Tulme;
using MFCUtil::CResponder;

namespace {

// Adds two helpers to the shared room windows fixture. The tests here drive modal dialogs without
// a user: ScriptDialog is given an answer and a function to run on the shown dialog, and it has to
// be called before DoModal, which does not return until the dialog has ended. Checks inside that
// function see the live controls; checks after DoModal see the answer and what was stored.
class MeasuringDialogsTest : public RoomWindowsTest {
protected:
    static QAbstractButton* Button(QWidget& dialog, int id)
    {
        // Gives null when the control is not a button, because qobject_cast does not convert to an
        // unrelated class.
        return qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(&dialog, id));
    }
    // The texts of the message boxes asked since the last look.
    static std::vector<QString> Messages()
    {
        std::vector<QString> texts;
        // The responder records dialogs as well as message boxes, so the kind has to be filtered
        // before texts are compared with an expected list.
        for (const MFCUtil::Question& question : CResponder::Instance().Asked())
            if (question.kind == MFCUtil::Question::Kind::MessageBox)
                texts.push_back(question.text);
        return texts;
    }
};

TEST_F(MeasuringDialogsTest, TheCountdownBeginsTheMeasurementByItself)
{
    // The manual clock is installed before the dialog is built, so the countdown runs on time that
    // moves only through Advance. The test therefore needs no real waiting.
    Platform::ManualClock clock;
    Platform::ScopedClock useClock{clock};
    CDialogBeginMeasurement dialog(20, 534);
    // Nobody answers: the dialog ends by itself, with OK, once 20 seconds passed.
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        QAbstractButton* begin = Button(*shown, MFCUtil::IDOK);
        // An ASSERT leaves only this lambda. The dialog still ends and the check on DoModal's
        // answer still runs.
        ASSERT_NE(begin, nullptr);
        EXPECT_EQ(begin->text(), "&Begin (20)");
        EXPECT_TRUE(UiCheck::LooksRight(*shown));
        auto* text = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(shown, CDialogBeginMeasurement::IDC_TEXT));
        EXPECT_TRUE(text->text().startsWith("The measurements will take approximately 9 minutes to complete."));
        // Advance counts in microseconds. After 1.5 of the 20 seconds, 18.5 are left and the
        // button shows 19, so the remaining time is rounded up.
        clock.Advance(1'500'000);
        // The timer handler is called by hand, because advancing the manual clock does not deliver
        // a timer tick.
        dialog.OnTimer(CDialogBeginMeasurement::countdownTimer);
        EXPECT_EQ(begin->text(), "&Begin (19)");
        // A reader keeps hearing one name, not each number.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(begin)->text(QAccessible::Name), "Begin");
        // 1.5 and 18.4 seconds make 19.9. The last tenth still shows as 1 and the dialog must stay
        // open.
        clock.Advance(18'400'000);
        dialog.OnTimer(CDialogBeginMeasurement::countdownTimer);
        EXPECT_EQ(begin->text(), "&Begin (1)");
        EXPECT_TRUE(shown->isVisible());
        // This brings the total to exactly 20 seconds, the first moment at which the handler may
        // end the dialog.
        clock.Advance(100'000);
        dialog.OnTimer(CDialogBeginMeasurement::countdownTimer);
    });
    // The script's own answer is IDCANCEL, so IDOK can only come from the countdown having ended
    // the dialog first.
    EXPECT_EQ(dialog.DoModal(), MFCUtil::IDOK);
}

TEST_F(MeasuringDialogsTest, TheEstimateIsShownInWholeMinutes)
{
    // Seconds are rounded to the nearest minute with a minimum of one: 89 gives 1, 90 gives 2, and
    // 534 is 8.9 minutes and gives 9. Both 0 and 29 would round to 0 but must give 1.
    const std::pair<int, int> cases[] = {{0, 1}, {29, 1}, {89, 1}, {90, 2}, {534, 9}};
    for (const auto& [seconds, minutes] : cases)
        EXPECT_EQ(CDialogBeginMeasurement::Minutes(seconds), minutes) << seconds;
    Platform::ManualClock clock;
    Platform::ScopedClock useClock{clock};
    // The clock is never advanced here, so the countdown cannot run out and the scripted IDCANCEL
    // is what DoModal returns. The 29 seconds check the singular "1 minute".
    CDialogBeginMeasurement single(20, 29);
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [](QWidget* shown) {
        auto* text = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(shown, CDialogBeginMeasurement::IDC_TEXT));
        EXPECT_TRUE(text->text().startsWith("The measurements will take approximately 1 minute to complete.\n\n"));
    });
    EXPECT_EQ(single.DoModal(), MFCUtil::IDCANCEL);
}

TEST_F(MeasuringDialogsTest, SpeakersToMeasureTicksWhatIsMissingOrWhatIsRemeasured)
{
    // One channel gets samples and the layout's others stay empty, which gives both kinds of row.
    // What the samples contain does not matter, only that they exist.
    CMeasurement& measurement = *CMeasurement::Create("Half");
    double* samples = measurement.SetChannel(0, FirstChannel(), 1000, 3000.0, 40, 20);
    ASSERT_NE(samples, nullptr);
    for (bool remeasure : {false, true}) {
        SCOPED_TRACE(remeasure);
        // The caller owns this array and the dialog writes into it. Each channel has three entries
        // in a row, and the one at 3 * channel is its tick.
        std::array<unsigned char, 24> selection{};
        CDialogSelectMeasurementChannels dialog(&measurement, selection.data(), remeasure);
        // The constructor already fills in the ticks, before the dialog is shown. A channel the
        // layout lacks stays unticked in both modes; of the others, the unmeasured are ticked for
        // a first measurement and the measured for a remeasurement.
        for (int channel = 0; channel < CLayout::channelCount; ++channel) {
            const bool measured = measurement.GetSamples(0, channel) != nullptr;
            EXPECT_EQ(selection[std::size_t(3 * channel)] != 0, CLayout::At(0).HasChannel(channel) && measured == remeasure);
        }
        CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
            auto& speakers = *dynamic_cast<CDialogSelectMeasurementChannels*>(shown);
            EXPECT_TRUE(UiCheck::LooksRight(speakers));
            MFCUtil::CListCtrlBase& list = *speakers.GetList();
            ASSERT_EQ(list.GetRowCount(), 3);
            EXPECT_EQ(list.GetCellText(0, 2), "Measured");
            EXPECT_EQ(list.GetCellText(1, 2), "Not measured");
            EXPECT_GE(list.GetCellText(0, 1).size(), 12u);
            // Of the three speakers one is measured, so remeasuring starts with one tick and
            // completing the measurement with two.
            const int ticked = remeasure ? 1 : 2;
            // Adding 30 before the whole-number division rounds to the nearest minute: 89 seconds
            // give 1 and 90 give 2.
            const int minutes = (CMeasurementRun::EstimateDuration(ticked) + 30) / 60;
            EXPECT_EQ(speakers.GetEstimate()->text(),
                      QString::asprintf("Measurement of the selected speakers will take approximately %d minute%s.",
                                        minutes, minutes == 1 ? "" : "s"));
            // Nothing ticked: no estimate and no OK.
            for (int row = 0; row < list.GetRowCount(); ++row)
                list.SetItemCheck(row, false);
            // The idle handler is run by hand, so that the estimate and the OK button reflect the
            // cleared ticks before they are checked.
            speakers.OnKickIdle();
            EXPECT_TRUE(speakers.GetEstimate()->isHidden());
            EXPECT_FALSE(MFCUtil::GetDlgItem(&speakers, MFCUtil::IDOK)->isEnabled());
            // The caller's array follows the ticks while the dialog is still open, not only once
            // OK is pressed.
            EXPECT_EQ(std::count(selection.begin(), selection.end(), 1), 0);
        });
        EXPECT_EQ(dialog.DoModal(), MFCUtil::IDCANCEL);
    }
}

// A reader hears each speaker's tick and the space bar that changes it.
TEST_F(MeasuringDialogsTest, SpeakersToMeasureReadAsTickBoxesThatTellTheirTicks)
{
    CMeasurement& measurement = *CMeasurement::Create("Half");
    ASSERT_NE(measurement.SetChannel(0, FirstChannel(), 1000, 3000.0, 40, 20), nullptr);
    std::array<unsigned char, 24> selection{};
    CDialogSelectMeasurementChannels dialog(&measurement, selection.data(), false);
    // Without this flag the test would also pass if the script never ran and no list was examined.
    bool shownOnce = false;
    CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        shownOnce = true;
        // Comparing with an empty list, rather than checking that it is empty, prints the faults
        // found when the test fails.
        EXPECT_EQ(UiCheck::ListKeysFaults(*shown), std::vector<std::string>{});
    });
    EXPECT_EQ(dialog.DoModal(), MFCUtil::IDCANCEL);
    EXPECT_TRUE(shownOnce);
}

TEST_F(MeasuringDialogsTest, RemeasuringAsksBeforeOverwriting)
{
    CMeasurement& measurement = *CMeasurement::Create("Half");
    ASSERT_NE(measurement.SetChannel(0, FirstChannel(), 1000, 3000.0, 40, 20), nullptr);
    // The same measured channel is offered twice, and only the answer to the overwrite question
    // differs between the passes.
    for (int answer : {MFCUtil::IDNO, MFCUtil::IDYES}) {
        std::array<unsigned char, 24> selection{};
        CDialogSelectMeasurementChannels dialog(&measurement, selection.data(), true);
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        // Two answers are queued in the order they are needed: OK for the selection dialog, then
        // No or Yes for the message box which that OK brings up.
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, {});
        CResponder::Instance().ScriptResult(answer);
        // OK alone is not enough: answering No makes the dialog return IDCANCEL, so a caller that
        // looks only at the result does not start measuring.
        EXPECT_EQ(dialog.DoModal(), answer == MFCUtil::IDYES ? MFCUtil::IDOK : MFCUtil::IDCANCEL);
        const auto asked = CResponder::Instance().Asked();
        // Entry 0 is the selection dialog itself and entry 1 the question, so the message box was
        // asked exactly once.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].caption, "Overwrite Measurements");
        EXPECT_EQ(asked[1].text, "You have chosen to remeasure one or more channels.\nThis will overwrite any previous "
                                 "measurements.  Continue?");
    }
}

TEST_F(MeasuringDialogsTest, TargetDecayKeepsTheChoiceAndRefusesTimesOutOfRange)
{
    struct Case {
        int setting;
        double profileDecay;   // seconds; negative: none
        const char* typed;     // null: leave the edit
        bool chooseManual;
        int result;            // the dialog's answer
        int after;             // the setting afterwards
    };
    // A setting of zero or more means a manual time in milliseconds; a negative one leaves the
    // manual button off but still holds the time to show, so -400 shows 400. The third case opens
    // with the profile's 0.5 s as 500 and stores that in place of 300. The last case types 1001
    // without choosing manual: OK stays enabled, yet the time is refused and -400 remains.
    const Case cases[] = {
        {-400, -999.0, nullptr, false, MFCUtil::IDOK, -400},
        {-400, -999.0, "250", true, MFCUtil::IDOK, 250},
        {300, 0.5, nullptr, true, MFCUtil::IDOK, 500},
        {300, -999.0, "99", true, MFCUtil::IDCANCEL, 300},
        {-400, -999.0, "1001", false, MFCUtil::IDCANCEL, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // GetSetting returns a reference to a value shared by all dialogs of this class. It must
        // be set before the dialog is shown, because the buttons and the edit start from it.
        CTargetDecayDialog::GetSetting() = c.setting;
        CProfile& profile = *CProfile::Create(0, "Decay");
        profile.SetTargetDecay(c.profileDecay);
        CTargetDecayDialog dialog(&profile, nullptr);
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* shown) {
            auto& decay = *dynamic_cast<CTargetDecayDialog*>(shown);
            auto* manual = qobject_cast<QRadioButton*>(MFCUtil::GetDlgItem(shown, CTargetDecayDialog::IDC_MANUAL));
            auto* time = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(shown, CTargetDecayDialog::IDC_TIME));
            EXPECT_EQ(manual->isChecked(), c.setting >= 0);
            EXPECT_EQ(time->isEnabled(), c.setting >= 0);
            // A decay stored in the profile takes precedence over the setting: 0.5 s shows as 500
            // although the setting is 300. Without one, the setting is shown with its sign
            // removed.
            EXPECT_EQ(time->text().toInt(), c.profileDecay >= 0 ? int(c.profileDecay * 1000) : std::abs(c.setting));
            if (c.chooseManual)
                QTest::mouseClick(manual, Qt::LeftButton);
            if (c.typed) {
                time->setText(QString::fromLatin1(c.typed));
                decay.OnKickIdle();
                // A manual time outside the range keeps OK off.
                EXPECT_EQ(MFCUtil::GetDlgItem(shown, MFCUtil::IDOK)->isEnabled(), c.result == MFCUtil::IDOK || !c.chooseManual);
            }
            EXPECT_TRUE(UiCheck::LooksRight(decay));
        });
        // For a refused time the script still answers OK, which brings up the message, and DoModal
        // then returns IDCANCEL.
        EXPECT_EQ(dialog.DoModal(), c.result);
        // A refused time must leave the setting exactly as it was, so 99 typed over 300 leaves
        // 300.
        EXPECT_EQ(CTargetDecayDialog::GetSetting(), c.after);
        if (c.result == MFCUtil::IDCANCEL) {
            EXPECT_EQ(Messages(), std::vector<QString>{
                                      "The target decay time must be within the range [100, 1000] milliseconds."});
        }
        // Each case creates its own profile named "Decay", so the previous one is removed first.
        // The dialog that refers to it is no longer shown by then.
        CProfile::DeleteAll();
    }
    // The setting outlives the dialogs, so a definite value is left behind instead of whatever the
    // last case produced.
    CTargetDecayDialog::GetSetting() = -400;
}

TEST_F(MeasuringDialogsTest, AnOversizedProfileIsRebuiltUnlessTheUserKeepsIt)
{
    CProfile& profile = *CProfile::Create(0, "Auto");
    // 53 is one more than the 52 named in the message, the smallest count that exceeds it.
    for (int k = 0; k < 53; ++k)
        profile.AddBiquad();
    // Both passes use the same profile. The text must read 53 biquads again the second time, so
    // pressing OK only records the choice and does not itself remove any filters.
    for (bool keep : {false, true}) {
        CDialogChooseRebuildFilters dialog(&profile);
        CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* shown) {
            auto* text = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(shown, CDialogChooseRebuildFilters::IDC_TEXT));
            EXPECT_EQ(text->text(), "Profile \"Auto\" contains 53 biquads. Running more than 52 biquads will reduce "
                                    "the maximum lip sync delay by 28ms. Please choose the action to take below");
            EXPECT_TRUE(Button(*shown, CDialogChooseRebuildFilters::IDC_REBUILD)->isChecked());
            EXPECT_TRUE(UiCheck::LooksRight(*shown));
            if (keep)
                QTest::mouseClick(Button(*shown, CDialogChooseRebuildFilters::IDC_KEEP), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), MFCUtil::IDOK);
        // Rebuilding is preselected, so pressing OK without touching anything gives true; only
        // choosing the keep button gives false.
        EXPECT_EQ(dialog.IsRebuild(), !keep);
    }
}

TEST_F(MeasuringDialogsTest, TheHovanPreferencesChooseOnlyTheSensitivityAndTheRetries)
{
    ASSERT_TRUE(controller->IsHovanFamily());
    // Retries and microphone connection are static and outlive the local document, so their values
    // are kept here and put back at the end.
    const int retries = CConfigDoc::GetRetries();
    const int connection = CConfigDoc::GetMicConnection();
    {
        // The inner block destroys this document before the fixture's own is made the model
        // document again.
        CConfigDoc configDoc;
        struct Case {
            const char* typed;
            bool accepted;
        };
        // The cases lie directly on both sides of the limits: -1 and 10 are refused, 0 and 9
        // accepted.
        for (const Case& c : {Case{"10", false}, Case{"-1", false}, Case{"0", true}, Case{"9", true}}) {
            SCOPED_TRACE(c.typed);
            // 3 is none of the typed values, so an unchanged setting can be told apart from a
            // stored one.
            CConfigDoc::GetRetries() = 3;
            // -1 means that no sensitivity has been chosen, which makes the page fall back to its
            // default.
            configDoc.SetMicrophoneSensitivity(-1);
            MFCUtil::CPropertySheetBase sheet("Options");
            auto* page = new CDialogPreferences(&sheet);
            sheet.AddPage(page);
            CResponder::Instance().Reset();
            CResponder::Instance().SetUnattended(true);
            CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* shown) {
                // This family has no choice of card or input, so both boxes are hidden and a fixed
                // description takes their place.
                EXPECT_TRUE(page->GetCards()->isHidden());
                EXPECT_TRUE(page->GetInputs()->isHidden());
                EXPECT_FALSE(MFCUtil::GetDlgItem(page, CDialogPreferences::IDC_HOVAN_INPUT)->isHidden());
                QComboBox* sensitivities = page->GetSensitivities();
                ASSERT_EQ(sensitivities->count(), 5);
                EXPECT_EQ(sensitivities->itemText(0), "0.7V");
                EXPECT_EQ(sensitivities->itemData(0).toInt(), 4);
                // Unset, a Hovan's microphone has sensitivity 3.
                EXPECT_EQ(sensitivities->currentData().toInt(), 3);
                EXPECT_EQ(page->GetRetriesEdit()->text(), "3");
                // The item data runs opposite to the index: index 0 holds 4, and index 4 is stored
                // as 0. Code must therefore use the data, not the index, as the sensitivity.
                sensitivities->setCurrentIndex(4);
                page->GetRetriesEdit()->setText(QString::fromLatin1(c.typed));
                EXPECT_TRUE(UiCheck::LooksRight(*shown));
            });
            // The answer is not looked at; whether the page was accepted shows in the stored
            // settings and the messages.
            sheet.DoModal();
            if (c.accepted) {
                EXPECT_EQ(CConfigDoc::GetRetries(), std::atoi(c.typed));
                // Card, instance and connection were never offered on the page, yet OK stores
                // them: the last measurement card row, instance 0 and connection 7.
                EXPECT_EQ(configDoc.GetMeasurementCard(), MeasurementCardRows().back().cardType);
                EXPECT_EQ(configDoc.GetMeasurementCardInstance(), 0);
                EXPECT_EQ(CConfigDoc::GetMicConnection(), 7);
                EXPECT_EQ(configDoc.GetMicrophoneSensitivity(), 0);
            } else {
                EXPECT_EQ(CConfigDoc::GetRetries(), 3);
                EXPECT_EQ(Messages(), std::vector<QString>{
                                          "The maximum measurement retries must be a value between 0 and 9"});
            }
        }
        configDoc.SetMicrophoneSensitivity(-1);
    }
    SetModelDocument(&document);
    CConfigDoc::GetRetries() = retries;
    CConfigDoc::GetMicConnection() = connection;
}

TEST_F(MeasuringDialogsTest, TheTavinPreferencesOfferItsMicrophoneCardsAndTheirInputs)
{
    // Declared first, so the makers for this product class remain in place until the product has
    // been destroyed at the end.
    CardMakers cardMakers({ProductClass::Tavin});
    // The fixture's system goes before the data folder is switched, so the new product is made
    // with its own definitions.
    DestroySystem();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CProduct* tavin = Make(ProductRoles::TavinV4());
    ASSERT_NE(tavin, nullptr);
    ASSERT_FALSE(tavin->IsHovanFamily());
    CCardContainer& fitted = *tavin->GetCardContainer();
    CCard* analogue = nullptr;
    CCard* phono = nullptr;
    ASSERT_TRUE(fitted.AddCard(CardRoles::Analogue4(), 0, &analogue));
    // Fitted between the two others to show that a card without a microphone input is left out of
    // the page's list: three cards, but only two entries.
    ASSERT_TRUE(fitted.AddCard(CardRoles::Digital51(), 0));
    ASSERT_TRUE(fitted.AddCard(CardRoles::Phono(), 0, &phono));
    const int retries = CConfigDoc::GetRetries();
    const int connection = CConfigDoc::GetMicConnection();
    // The choices wait for OK: Cancel after another tab leaves them all.
    for (const int closedWith : {MFCUtil::IDCANCEL, MFCUtil::IDOK}) {
        SCOPED_TRACE(closedWith == MFCUtil::IDOK ? "OK" : "Cancel");
        CConfigDoc configDoc;
        configDoc.SetMeasurementCard(CardRoles::Phono(), 0);
        configDoc.SetMicrophoneSensitivity(1);
        // The phono card's last input.
        const int lastInput = int(CardRoles::Phono()->GetConnectors().size()) - 1;
        CConfigDoc::GetMicConnection() = lastInput;
        CConfigDoc::GetRetries() = 2;
        MFCUtil::CPropertySheetBase sheet("Options");
        auto* page = new CDialogPreferences(&sheet);
        sheet.AddPage(page);
        sheet.AddPage(new MFCUtil::CPropertyPageBase(&sheet, 0, "Other"));
        // Read back before the page is shown, so that the Cancel pass compares with what the
        // document really reported.
        const int sensitivity = configDoc.GetMicrophoneSensitivity();
        CResponder::Instance().ScriptDialog(closedWith, [&](QWidget* shown) {
            EXPECT_TRUE(MFCUtil::GetDlgItem(page, CDialogPreferences::IDC_HOVAN_INPUT)->isHidden());
            QComboBox* cards = page->GetCards();
            QComboBox* inputs = page->GetInputs();
            QComboBox* sensitivities = page->GetSensitivities();
            EXPECT_FALSE(cards->isHidden());
            // The two cards that take a microphone, the document's chosen.
            ASSERT_EQ(cards->count(), 2);
            EXPECT_EQ(cards->itemText(0), MFCUtil::ToQString(analogue->GetName()));
            EXPECT_EQ(cards->itemText(1), MFCUtil::ToQString(phono->GetName()));
            EXPECT_EQ(cards->currentIndex(), 1);
            EXPECT_EQ(inputs->currentData().toInt(), lastInput);
            // The phono card fixes the sensitivity.
            ASSERT_EQ(sensitivities->count(), 4);
            EXPECT_EQ(sensitivities->currentText(), "2.5V");
            EXPECT_FALSE(sensitivities->isEnabled());
            EXPECT_EQ(page->GetRetriesEdit()->text(), "2");
            EXPECT_TRUE(UiCheck::LooksRight(*shown));

            // Another card: its own inputs, the first chosen, the sensitivity free.
            cards->setCurrentIndex(0);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // the signal is sent by hand to make the page refill its inputs.
            emit cards->activated(0);
            EXPECT_EQ(inputs->count(), int(CardRoles::Analogue4()->GetConnectors().size()));
            EXPECT_EQ(inputs->currentIndex(), 0);
            for (int k = 0; k < inputs->count(); ++k)
                EXPECT_FALSE(inputs->itemText(k).contains('-')) << inputs->itemText(k).toStdString();
            EXPECT_TRUE(sensitivities->isEnabled());
            // Each label's Alt+letter reaches the box it names.
            QApplication::setActiveWindow(shown);
            for (const auto& [labelId, named] :
                 {std::pair<int, QWidget*>{CDialogPreferences::IDC_CARD_LABEL, cards},
                  {CDialogPreferences::IDC_INPUT_LABEL, inputs},
                  {CDialogPreferences::IDC_SENSITIVITY_LABEL, sensitivities}}) {
                // Reading the text as a property works whatever widget class the label has. The
                // character after the ampersand is the Alt key to press.
                const QString text = MFCUtil::GetDlgItem(page, labelId)->property("text").toString();
                const qsizetype at = text.indexOf(QLatin1Char('&'));
                ASSERT_GE(at, 0) << text.toStdString();
                QTest::keyClick(shown, text.at(at + 1).toLatin1(), Qt::AltModifier);
                EXPECT_EQ(QApplication::focusWidget(), named) << text.toStdString();
            }
            // Card, sensitivity and retries now all differ from what the document started with, so
            // the two endings cannot be confused.
            inputs->setCurrentIndex(2);
            sensitivities->setCurrentIndex(sensitivities->findText("2.0V"));
            page->GetRetriesEdit()->setText(QStringLiteral("4"));
            // The other tab, clicked, and back: the choices are still shown.
            auto* bar = shown->findChild<QTabBar*>();
            ASSERT_NE(bar, nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            ASSERT_EQ(sheet.GetActiveIndex(), 1);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
            ASSERT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_EQ(cards->currentIndex(), 0);
            EXPECT_EQ(inputs->currentIndex(), 2);
            EXPECT_EQ(sensitivities->currentText(), "2.0V");
            EXPECT_EQ(page->GetRetriesEdit()->text(), "4");
        });
        // Both passes make the same edits; only the button that closes the sheet decides whether
        // they reach the document.
        sheet.DoModal();
        if (closedWith == MFCUtil::IDOK) {
            EXPECT_EQ(configDoc.GetMeasurementCard(), CardRoles::Analogue4());
            EXPECT_EQ(CConfigDoc::GetMicConnection(), 2);
            EXPECT_EQ(configDoc.GetMicrophoneSensitivity(), 2);
            EXPECT_EQ(CConfigDoc::GetRetries(), 4);
        } else {
            EXPECT_EQ(configDoc.GetMeasurementCard(), CardRoles::Phono());
            EXPECT_EQ(CConfigDoc::GetMicConnection(), lastInput);
            EXPECT_EQ(configDoc.GetMicrophoneSensitivity(), sensitivity);
            EXPECT_EQ(CConfigDoc::GetRetries(), 2);
        }
        EXPECT_EQ(configDoc.GetMeasurementCardInstance(), 0);
        configDoc.SetMicrophoneSensitivity(-1);
    }
    // Puts the shared state back for later tests: the fixture's document becomes the model
    // document again and the two static settings regain their values.
    SetModelDocument(&document);
    CConfigDoc::GetRetries() = retries;
    CConfigDoc::GetMicConnection() = connection;
    // The product is destroyed while its own data folder is still set; only then does the
    // fixture's folder return.
    DestroySystem();
    DefinitionFiles::SetDataFolder(dataFolder);
}

}  // namespace
