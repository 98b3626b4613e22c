// "Add Connector" and "Edit Connector" as a user drives them: classes, kinds,
// directions, proposed names, groups of three, and what OK changes.

#include "ConnectionsFixture.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionDialogs.h"
#include "ui/productspage/connections/ConnectorDialog.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Each test builds a dialog, or has the registered function build one, and lets a scripted user
// work on it while it is modal. What OK did is then read from the product, the document's modified
// flag and the shell's view options.
class ConnectorDialogTest : public ConnectionsTest {
protected:
    void SetUp() override
    {
        ConnectionsTest::SetUp();
        // The product starts with one analogue output, so counts are compared with the size before
        // a dialog, and a proposed output name has an existing one to avoid.
        product = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "1")});
    }

    // Picks an entry of a closed list with the keyboard, as a user would.
    static void ChooseEntry(QComboBox* list, int index)
    {
        list->setFocus();
        // Home gives a known start whatever was selected before; index 2 then takes two Down
        // presses.
        QTest::keyClick(list, Qt::Key_Home);
        for (int step = 0; step < index; ++step)
            QTest::keyClick(list, Qt::Key_Down);
        // This also catches an entry that findText did not find: index -1 presses no Down, the
        // list stays on its first entry and the check fails. A failed ASSERT leaves only this
        // helper, so the calling test runs on.
        ASSERT_EQ(list->currentIndex(), index);
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void TypeName(QLineEdit* edit, const char* name)
    {
        edit->setFocus();
        // The old text is deleted by a key of its own, so that an empty name really leaves the
        // edit empty. The name is then typed key by key and meets the edit's length limit as a
        // user's typing would.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, name);
    }
    static QPushButton* OkButton(CConnectorDialog& dialog)
    {
        return qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(&dialog, MFCUtil::IDOK));
    }
    static std::uint64_t Directions(const CConnection* connection)
    {
        // Drops the other flag bits, so an input that also carries a group flag still compares
        // equal to kInput.
        return connection->GetType().GetFlags() & kBoth;
    }

    CProduct* product = nullptr;
};

TEST_F(ConnectorDialogTest, AnInputOnlyRequestOffersNoDirectionChoice)
{
    // The speaker has no connectors yet, which is why the first analogue input can be called plain
    // "A" and ends up at index 0.
    CProduct* speaker = MakeProduct(0x4000, {}, "TESTSPK");
    RegisterConnectionDialogs();
    // The script has to be in place before the dialog is opened below, because that call does not
    // return until the dialog has closed.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [](QWidget* shown) {
        // The cast to a reference throws if some other dialog was opened, so the checks cannot run
        // on the wrong one.
        auto& dialog = dynamic_cast<CConnectorDialog&>(*shown);
        EXPECT_EQ(dialog.windowTitle(), "Add Connector");
        EXPECT_TRUE(dialog.GetInputButton()->isChecked());
        EXPECT_FALSE(dialog.GetOutputButton()->isChecked());
        EXPECT_FALSE(dialog.GetInputButton()->isEnabled());
        EXPECT_FALSE(dialog.GetOutputButton()->isEnabled());
        EXPECT_EQ(dialog.GetNameEdit()->text(), "A");
        EXPECT_TRUE(UiCheck::LooksRight(dialog));
        Click(OkButton(dialog));
    });
    // Only the input bit is passed, and that is what sets both direction buttons and locks them.
    GetProductWindowDialogs().connector(nullptr, *speaker, nullptr, ConnectorFlag::Input);
    ASSERT_EQ(speaker->GetConnections().size(), 1u);
    const CConnection* made = speaker->GetConnections()[0];
    EXPECT_EQ(made->GetKind(), ConnectionKind::Analogue);
    EXPECT_EQ(Directions(made), kInput);
    EXPECT_EQ(made->GetName(), "A");
    EXPECT_TRUE(document.modified);
}

TEST_F(ConnectorDialogTest, EveryKindAddsOneConnectorWithTheProposedName)
{
    // Each entry of both classes, once as an output and once as an input.
    int added = 0;
    // The number doubles as the index in the class list: 0 picks audio and 1 picks video.
    for (int videoClass = 0; videoClass < 2; ++videoClass) {
        for (std::uint64_t direction : {kOutput, kInput}) {
            // The number of entries is known only once a dialog has filled its type list, so the
            // loop has no condition here and ends at the check at its bottom.
            for (int entry = 0;; ++entry) {
                // Both options are switched off before every entry; otherwise one left on by the
                // previous connector would hide a dialog that fails to set it.
                shell.viewOptions[ViewOption::AudioSource] = false;
                shell.viewOptions[ViewOption::Video] = false;
                const size_t before = product->GetConnections().size();
                CConnectorDialog dialog(product, kBoth, nullptr, nullptr);
                int entries = 0;
                std::uint32_t kind = 0;
                Util::String proposed;
                bool group = false;
                RunModal(dialog, [&](QWidget&) {
                    ChooseEntry(dialog.GetClassList(), videoClass);
                    entries = dialog.GetTypeList()->count();
                    ChooseEntry(dialog.GetTypeList(), entry);
                    // Negative entry data marks a multichannel group instead of a single kind.
                    group = dialog.GetTypeList()->currentData().toInt() < 0;
                    Click(direction == kInput ? static_cast<QAbstractButton*>(dialog.GetInputButton())
                                              : dialog.GetOutputButton());
                    // The kind and the expected name are taken while the dialog is open. After OK
                    // the new connector would hold that name itself, and MakeUniqueName would
                    // answer with another.
                    kind = dialog.GetComboSelection();
                    // A SCART connector is always both.
                    proposed = product->GetConnections().MakeUniqueName(
                        kind, kind == ConnectionKind::Scart ? kBoth : direction);
                    EXPECT_EQ(dialog.GetNameEdit()->text().toStdString(), proposed);
                    // Leaving without a click on OK lets the scripted cancel close the dialog, so
                    // a group entry adds nothing here.
                    if (group)
                        return;  // groups have a test of their own
                    Click(OkButton(dialog));
                });
                if (!group) {
                    ASSERT_EQ(product->GetConnections().size(), before + 1);
                    const CConnection* made = product->GetConnections().back();
                    EXPECT_EQ(made->GetKind(), kind);
                    EXPECT_EQ(Directions(made), kind == ConnectionKind::Scart ? kBoth : direction);
                    EXPECT_EQ(made->GetName(), proposed);
                    EXPECT_EQ(dialog.GetConnection(), made);
                    EXPECT_TRUE(shell.viewOptions[videoClass ? ViewOption::Video : ViewOption::AudioSource]);
                    EXPECT_FALSE(shell.viewOptions[videoClass ? ViewOption::AudioSource : ViewOption::Video]);
                    // SCART is counted in both direction rounds although its flags come out the
                    // same each time, so 21 kinds give 42 additions.
                    ++added;
                }
                if (entry + 1 >= entries)
                    break;
            }
        }
    }
    // Audio: 17 kinds less the comms bus and both amplified kinds; video: 7.
    EXPECT_EQ(added, 2 * (14 + 7));
    // A lower bound, as other steps may ask for a recalculation too.
    EXPECT_GE(shell.CountCalls("RecalcWindowSizes"), added);
}

TEST_F(ConnectorDialogTest, ScartIsInputAndOutputAndAnotherKindRestoresTheAllowedDirection)
{
    // With only outputs allowed, SCART must still show both directions, and leaving it must not
    // unlock the input button.
    for (std::uint64_t allowed : {kBoth, kOutput}) {
        CConnectorDialog dialog(product, allowed, nullptr, nullptr);
        RunModal(dialog, [&](QWidget&) {
            // The class comes first, because it decides which entries the type list offers.
            ChooseEntry(dialog.GetClassList(), 1);
            QComboBox* types = dialog.GetTypeList();
            ChooseEntry(types, types->findText("SCART (Euroconnector)"));
            EXPECT_TRUE(dialog.GetOutputButton()->isChecked() && dialog.GetInputButton()->isChecked());
            EXPECT_FALSE(dialog.GetOutputButton()->isEnabled() || dialog.GetInputButton()->isEnabled());
            EXPECT_EQ(dialog.GetNameEdit()->text(), "E");

            // Moving from SCART to a one-way kind has to undo both ticks: output is chosen again,
            // and input can be clicked only when the caller allowed it.
            ChooseEntry(types, types->findText("Composite Video"));
            EXPECT_TRUE(dialog.GetOutputButton()->isChecked());
            EXPECT_FALSE(dialog.GetInputButton()->isChecked());
            EXPECT_EQ(dialog.GetInputButton()->isEnabled(), allowed == kBoth) << "only directions allowed";
        });
    }
}

TEST_F(ConnectorDialogTest, DirectionButtonsProposeANameOfTheirDirection)
{
    // Takes the plain name among the analogue outputs, so the next output has to be "A1" while the
    // inputs still have "A" free.
    product->GetConnections()[0]->SetName("A");
    CConnectorDialog dialog(product, kBoth, nullptr, nullptr);
    RunModal(dialog, [&](QWidget&) {
        EXPECT_TRUE(dialog.GetOutputButton()->isChecked());
        EXPECT_EQ(dialog.GetNameEdit()->text(), "A1") << "beside an analogue output named A";
        Click(dialog.GetInputButton());
        EXPECT_FALSE(dialog.GetOutputButton()->isChecked());
        EXPECT_EQ(dialog.GetNameEdit()->text(), "A") << "the first analogue input";
        TypeName(dialog.GetNameEdit(), "Tape");
        // This button is already checked, so the click changes no direction and must not propose a
        // name over the typed one.
        Click(dialog.GetInputButton());
        EXPECT_EQ(dialog.GetNameEdit()->text(), "Tape") << "the same direction keeps a typed name";
        // A real change of direction does replace the typed name, so "Tape" gives way to "A1".
        Click(dialog.GetOutputButton());
        EXPECT_EQ(dialog.GetNameEdit()->text(), "A1");
    });
}

TEST_F(ConnectorDialogTest, AMultichannelEntryAddsAGroupOfThreeUnderOneName)
{
    for (const char* entryText : {"Multichannel digital", "Multichannel analogue"}) {
        const size_t before = product->GetConnections().size();
        CConnectorDialog dialog(product, kBoth, nullptr, nullptr);
        RunModal(dialog, [&](QWidget&) {
            // No class is chosen first, so this relies on a new dialog starting with the audio
            // class.
            ChooseEntry(dialog.GetTypeList(), dialog.GetTypeList()->findText(entryText));
            Click(dialog.GetInputButton());
            TypeName(dialog.GetNameEdit(), "Surround");
            Click(OkButton(dialog));
        });
        const CConnections& all = product->GetConnections();
        ASSERT_EQ(all.size(), before + 3) << entryText;
        // "Multichannel " is 13 characters long, so index 13 is the first letter of the second
        // word: 'd' for digital, 'a' for analogue.
        const std::uint32_t kind = entryText[13] == 'd' ? ConnectionKind::DigitalCoax : ConnectionKind::Analogue;
        // Starts at the old size, so that only the three new connectors are looked at and not the
        // output from SetUp or the group of the earlier round.
        for (size_t at = before; at < all.size(); ++at) {
            EXPECT_EQ(all[at]->GetKind(), kind);
            // The flags are compared whole, without the direction mask, so any extra bit fails the
            // test.
            EXPECT_EQ(all[at]->GetType().GetFlags(), kInput | ConnectorFlag::MultichannelGroup);
            EXPECT_EQ(all[at]->GetName(), "Surround");
        }
        // Both rounds use the name "Surround", so the second group must come out as three and not
        // take in the digital connectors of the first.
        EXPECT_EQ(all.back()->GetMultichannelGroup().size(), 3u);
        EXPECT_EQ(dialog.GetConnection(), all.back()) << "the last one made";
        EXPECT_TRUE(shell.viewOptions[ViewOption::AudioSource]);
    }
}

TEST_F(ConnectorDialogTest, EditTurnsAnInputIntoAnOutputWithAProposedName)
{
    CProduct* receiver = MakeProduct(0, {Connector(ConnectionKind::SVideo, kInput, "Cam")}, "TESTRCV");
    CConnection* input = receiver->GetConnections()[0];
    // Passing an existing connection makes the dialog edit it instead of adding one.
    CConnectorDialog dialog(receiver, kBoth, input, nullptr);
    RunModal(dialog, [&](QWidget& shown) {
        EXPECT_EQ(shown.windowTitle(), "Edit Connector");
        EXPECT_EQ(dialog.GetClassList()->currentText(), "Video");
        EXPECT_EQ(dialog.GetTypeList()->currentText(), "S-Video");
        EXPECT_TRUE(dialog.GetOutputButton()->isChecked()) << "the caller's directions decide, output first";
        EXPECT_EQ(dialog.GetNameEdit()->text(), "S");
        EXPECT_TRUE(UiCheck::LooksRight(shown));
        Click(OkButton(dialog));
    });
    // The edit works on the same object: the count stays at one, and the pointer taken before the
    // dialog is still the one to check.
    EXPECT_EQ(receiver->GetConnections().size(), 1u);
    EXPECT_EQ(input->GetKind(), ConnectionKind::SVideo);
    EXPECT_EQ(input->GetType().GetFlags(), kOutput);
    EXPECT_EQ(input->GetName(), "S");

    // Another kind and a name of the user's.
    CConnectorDialog again(receiver, kBoth, input, nullptr);
    RunModal(again, [&](QWidget&) {
        // Going from video to audio refills the type list, so "Optical" is looked up only after
        // this step.
        ChooseEntry(again.GetClassList(), 0);
        ChooseEntry(again.GetTypeList(), again.GetTypeList()->findText("Optical"));
        TypeName(again.GetNameEdit(), "Toslink");
        Click(OkButton(again));
    });
    EXPECT_EQ(input->GetKind(), ConnectionKind::Optical);
    EXPECT_EQ(input->GetName(), "Toslink");
}

TEST_F(ConnectorDialogTest, NamesAreOneToTenCharacters)
{
    const size_t before = product->GetConnections().size();
    CConnectorDialog dialog(product, kBoth, nullptr, nullptr);
    RunModal(dialog, [&](QWidget&) {
        TypeName(dialog.GetNameEdit(), "Front row stereo");
        // The tenth character is the space after "row", and it is kept, not trimmed.
        EXPECT_EQ(dialog.GetNameEdit()->text(), "Front row ") << "typing stops at ten characters";
        TypeName(dialog.GetNameEdit(), "");
        EXPECT_FALSE(OkButton(dialog)->isEnabled());
        // A name that reaches OK some other way is refused with a message.
        dialog.GetNameEdit()->setMaxLength(32767);
        // QLineEdit also cuts text set from code at its maximum length, so all sixteen characters
        // arrive only because the limit was raised just before.
        dialog.GetNameEdit()->setText("Front row stereo");
        // Calls the handler directly, so the refusal is tested apart from the state of the OK
        // button.
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(product->GetConnections().size(), before);
    EXPECT_FALSE(document.modified);
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    // Has to stop the test when nothing was asked, since back() on an empty list is undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().caption, "Connector Name");
}

}  // namespace
