/*
 * Drives the in-place editors of the property list with real clicks and keystrokes and checks what
 * reaches the item. A test usually opens an editor by clicking a value cell, types or steps in it,
 * and ends with Enter, Escape, Tab or a change of focus; then it compares the editor's text, the
 * item's text, the beeps and the recorded messages. Beeps and messages pile up across steps, so
 * they are compared with a count taken before the step or after a reset. The check box list and
 * the dialog check box are created directly, without a cell.
 */
#include "PropertiesFixture.h"

#include "model/items/DistanceItemType.h"
#include "model/items/EnumItemType.h"
#include "ui/properties/DABStationChooser.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"
#include "uiframework/lists/CellEdit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

using MFCUtil::GetCurrentCellEdit;
using MFCUtil::ToLatin1;

class ItemEditorsTest : public PropertyListFixture {
protected:
    void TearDown() override
    {
        // The chooser is a local object of the test that sets it, so the pointer is withdrawn
        // here, which also happens when that test stops at a failed assertion.
        SetDABStationChooser(nullptr);
        PropertyListFixture::TearDown();
    }
    // Clicks the value cell, which opens the item's editor over it.
    template <class Editor>
    Editor* Open(const char* folder, const char* name, CItem* shown = nullptr)
    {
        // When shown is given it replaces the path, for a folder that is picked by its index.
        list->SetFolder(shown ? shown : &At(folder));
        const int row = RowOf(name);
        ClickAt(*list->viewport(), list->GetCellRect(row, 1).center());
        // The cast gives null both when no editor opened and when one of another kind did, so
        // callers check the result before using it.
        auto* editor = dynamic_cast<Editor*>(GetCurrentCellEdit());
        EXPECT_NE(editor, nullptr) << name;
        return editor;
    }
    static bool EditOpen(MFCUtil::CCellEdit* editor)
    {
        // The pointer is compared first: once the edit has ended, the editor may no longer exist
        // and must not be followed.
        return GetCurrentCellEdit() == editor && editor->GetEditorWindow()->isVisible() && !editor->IsEnding();
    }
};

TEST_F(ItemEditorsTest, EachKindOfValueGetsItsEditor)
{
    // Each editor is named for a screen reader by the column it edits and
    // the row's name (on this desktop a drop list tells its value in place of
    // its name).
    const auto named = [](MFCUtil::CCellEdit* editor, const char* row) {
        // An assertion in a lambda leaves only the lambda, so the remaining editors are still
        // checked.
        ASSERT_NE(editor, nullptr) << row;
        const std::string name = std::string("Value, ") + row;
        QWidget* window = editor->GetEditorWindow();
        EXPECT_EQ(window->accessibleName().toStdString(), name);
        if (!qobject_cast<QComboBox*>(window)) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(window);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->text(QAccessible::Name).toStdString(), name);
        }
    };
    named(Open<CStringEdit>("Setup", "Name"), "Name");
    named(Open<CIntegerEdit>("Setup", "Volume"), "Volume");
    named(Open<CIntegerEdit>("Outputs\\1", "Distance"), "Distance");
    named(Open<CComboEdit>("Outputs", "Aspect"), "Aspect");
    named(Open<CComboEdit>("Setup\\Audio", "Multi-channel"), "Multi-channel");  // two choices in a list: a drop list
    // Open is not used here because it reports a failure when no editor appears, which is the
    // expected result for this item.
    list->SetFolder(&At("Orvane"));
    ClickAt(*list->viewport(), list->GetCellRect(RowOf("Firmware key"), 1).center());
    EXPECT_FALSE(MFCUtil::CListCtrlBase::IsCellEditActive());  // binary values have none
}

TEST_F(ItemEditorsTest, TheTextEditorRefusesEachBadKeystroke)
{
    struct Case {
        const char* typed;
        const char* text;
        int caret;
        const char* refused;  // the character the message names, if any
    };
    // The caret tells where the next character lands: after "!" is refused it is still behind
    // "AB", so "C" makes "ABC" and the caret ends at 3.
    const Case cases[] = {
        {"10", "1O", 2, nullptr},    // no zero in packed text: the letter O instead
        {"AB!C", "ABC", 3, "!"},     // a refused character is named and the caret stays
        {"ABCDEFG", "ABCDE", 5, nullptr},  // the length limit
    };
    for (const Case& c : cases) {
        auto* editor = Open<CStringEdit>("Sources", "Legend", At("Sources").GetFolder(0));
        ASSERT_NE(editor, nullptr);
        editor->clear();
        const int beeps = Beeps();
        // The recorded messages are cleared so that the count below covers this case alone.
        MFCUtil::CResponder::Instance().Reset();
        TypeText(*editor, c.typed);
        EXPECT_EQ(ToLatin1(editor->text()), c.text) << c.typed;
        EXPECT_EQ(editor->cursorPosition(), c.caret) << c.typed;
        // A substituted, refused or surplus character makes no sound; only the refused one is
        // reported, by a message.
        EXPECT_EQ(Beeps() - beeps, 0) << c.typed;
        const auto& asked = MFCUtil::CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), c.refused ? 1u : 0u) << c.typed;
        if (c.refused) {
            EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("\"%1\" cannot be stored").arg(c.refused)))
                << asked[0].text.toStdString();
        }
        // Escape abandons the text, so the folder still has its name after all the cases.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    EXPECT_EQ(At("Sources").GetFolder(0)->GetName(), "CD");
}

TEST_F(ItemEditorsTest, EnterCommitsAndARefusedTextKeepsTheEditorOpen)
{
    auto* editor = Open<CIntegerEdit>("Setup", "Power-up input");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), editor->text());  // the whole text is selected
    // The old text is selected, so "9" replaces it. The input runs from 1 to 4, and Enter
    // therefore beeps, leaves the editor open and does not touch the item.
    TypeText(*editor, "9");
    int beeps = Beeps();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Beeps() - beeps, 1);
    EXPECT_TRUE(EditOpen(editor));
    EXPECT_EQ(At("Setup\\Power-up input").GetText(), "1");

    beeps = Beeps();
    QTest::keyClick(editor, Qt::Key_Tab);  // Tab with a refused text only beeps
    EXPECT_EQ(Beeps() - beeps, 1);
    EXPECT_TRUE(EditOpen(editor));

    // The refused text has to be selected again, or "3" would be added to it.
    editor->selectAll();
    TypeText(*editor, "3");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(At("Setup\\Power-up input").GetText(), "3");
    EXPECT_FALSE(MFCUtil::CListCtrlBase::IsCellEditActive());
}

TEST_F(ItemEditorsTest, AccentedTextIsKeptAndACharacterOutsideLatin1IsRefusedWithAMessage)
{
    auto& responder = MFCUtil::CResponder::Instance();
    // Answered by the user (the message takes the focus from the editor), or
    // by the responder.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "answered");
        auto* editor = Open<CStringEdit>("Setup", "Name");
        ASSERT_NE(editor, nullptr);
        editor->clear();
        const std::size_t asked = responder.Asked().size();
        responder.SetUnattended(!shown);
        // The message blocks inside TypeText, so the key that closes it must be queued beforehand;
        // the timer fires in the message's own event loop.
        if (shown)
            QTimer::singleShot(0, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    QTest::keyClick(box, Qt::Key_Return);
            });
        TypeText(*editor, "M\u00fcller \u266a");
        responder.SetUnattended(true);
        TypeText(*editor, "b");
        EXPECT_EQ(editor->text(), QString::fromUtf8("M\u00fcller b"));
        ASSERT_EQ(responder.Asked().size(), asked + 1);
        EXPECT_TRUE(responder.Asked().back().text.contains(QString::fromUtf8("\"\u266a\"")))
            << responder.Asked().back().text.toStdString();
        EXPECT_TRUE(EditOpen(editor));
        QTest::keyClick(editor, Qt::Key_Return);
        // The item keeps Latin-1, where the accented letter is the single byte 0xFC, while the
        // editor holds Unicode.
        EXPECT_EQ(At("Setup\\Name").GetText(), "M\xFCller b");
    }
}

TEST_F(ItemEditorsTest, TabMovesToTheNextEditableCell)
{
    auto* editor = Open<CIntegerEdit>("Setup", "Power-up input");
    ASSERT_NE(editor, nullptr);
    const int row = RowOf("Power-up input");
    QTest::keyClick(editor, Qt::Key_Tab);
    // Column 1 is the value column, so Tab goes down to the next row's value and not across the
    // row.
    EXPECT_EQ(list->GetEditRow(), row + 1);
    EXPECT_EQ(list->GetEditColumn(), 1);
}

TEST_F(ItemEditorsTest, FocusLossCommitsUnlessTheTextIsEmpty)
{
    auto* elsewhere = new QLineEdit(list.get());  // another control of the window
    elsewhere->setGeometry(400, 560, 100, 24);
    elsewhere->show();

    auto* editor = Open<CStringEdit>("Setup", "Name");
    ASSERT_NE(editor, nullptr);
    // Typing and clearing again leaves an edited but empty text, which must neither be committed
    // nor close the editor when the focus goes.
    editor->clear();
    TypeText(*editor, "Den");
    editor->clear();
    elsewhere->setFocus();
    EXPECT_TRUE(EditOpen(editor));
    EXPECT_EQ(At("Setup\\Name").GetText(), "Living room");

    // The same edit is still open, so it only needs the focus back before a text that can be
    // committed is typed.
    editor->setFocus();
    TypeText(*editor, "Den");
    elsewhere->setFocus();
    EXPECT_FALSE(MFCUtil::CListCtrlBase::IsCellEditActive());
    EXPECT_EQ(At("Setup\\Name").GetText(), "Den");
}

TEST_F(ItemEditorsTest, TheSpinStepsTheTextByTheTypeRules)
{
    struct Case {
        const char* item;
        const char* text;
        int delta;
        const char* expected;
        bool beeps;
    };
    // The text is read as a number, stepped and brought into range: "2 in" gives 3, and "9x" going
    // down gives the maximum 4. Bass moves by 2 dB a step. A beep marks a step that cannot be
    // made, but "Automatic" going up stays as it is silently.
    const Case cases[] = {
        {"Power-up input", "2", 1, "3", false},
        {"Power-up input", "4", 1, "4", true},       // the maximum without an undefined value
        {"Power-up input", "", 1, "1", false},       // empty: 0 is not allowed, the minimum
        {"Power-up input", "", -1, "4", false},      //         or the maximum going down
        {"Power-up input", "2 in", 1, "3", false},   // the type reads a number before its units
        {"Power-up input", "abc", 1, "abc", true},   // no number at all
        {"Power-up input", "9x", -1, "4", false},    // beyond the range, in the step's direction
        {"Display brightness", "7", 1, "7", true},
        {"Delay time", "600 ms", 1, "Automatic", false},  // the undefined value above the maximum
        {"Delay time", "Automatic", -1, "600 ms", false},
        {"Delay time", "Automatic", 1, "Automatic", false},
        {"Delay time", "", 1, "0 ms", false},        // empty: 0 is allowed
        {"Bass", "+12 dB", -1, "+10 dB", false},
    };
    for (const Case& c : cases) {
        auto* editor = Open<CIntegerEdit>("Setup", c.item);
        ASSERT_NE(editor, nullptr);
        editor->setText(c.text);
        const int beeps = Beeps();
        // The step is given straight to the spin control; the mouse path through its buttons has a
        // test of its own below.
        editor->GetSpin()->Click(c.delta);
        EXPECT_EQ(ToLatin1(editor->text()), c.expected) << c.item << " " << c.text;
        EXPECT_EQ(Beeps() - beeps, c.beeps ? 1 : 0) << c.item << " " << c.text;
        EXPECT_TRUE(EditOpen(editor)) << "the spin does not end the edit";
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

TEST_F(ItemEditorsTest, ClickingTheSpinButtonKeepsTheEditGoing)
{
    auto* editor = Open<CIntegerEdit>("Setup", "Power-up input");
    ASSERT_NE(editor, nullptr);
    MFCUtil::CSpinButtonCtrl* spin = editor->GetSpin();
    ASSERT_TRUE(spin->isVisible());
    // QRect::right() is the last pixel inside the rectangle, so the spin control begins directly
    // beside the editor.
    EXPECT_EQ(spin->geometry().left(), editor->geometry().right() + 1);
    QToolButton* up = spin->findChildren<QToolButton*>().value(0);
    ASSERT_NE(up, nullptr);
    // A click outside the text field could count as a loss of focus, which commits and closes the
    // editor; the spin button must not have that effect.
    ClickAt(*up, up->rect().center());
    EXPECT_EQ(ToLatin1(editor->text()), "2");
    EXPECT_TRUE(EditOpen(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(At("Setup\\Power-up input").GetText(), "2");
}

TEST_F(ItemEditorsTest, EnterInAnOpenDropListOnlyClosesTheList)
{
    auto* editor = Open<CComboEdit>("Outputs", "Aspect");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ToLatin1(editor->currentText()), "16:9");
    editor->showPopup();
    // Pending events are handled first, so that the list is on the screen before keys are sent to
    // it.
    QApplication::processEvents();
    ASSERT_TRUE(editor->view()->isVisible());
    QTest::keyClick(editor->view(), Qt::Key_Up);
    // The first Enter goes to the open list and only takes over the choice, "4:3" with data 0. A
    // second Enter, sent to the editor, commits it.
    QTest::keyClick(editor->view(), Qt::Key_Return);
    EXPECT_FALSE(editor->view()->isVisible());
    EXPECT_TRUE(EditOpen(editor));
    EXPECT_EQ(editor->GetComboSelectionData(), 0);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(At("Outputs\\Aspect").GetText(), "4:3");
}

TEST_F(ItemEditorsTest, TheCheckBoxListReadsAndCommitsNames)
{
    // The type is declared before the editor that points to it, so it is destroyed after it.
    CListItemType zones({{"Zone 2", 1}, {"Zone 3", 2}, {"Zone 23", 4}}, "Zones");
    CListEdit editor(list->viewport(), &zones);
    struct Case {
        const char* text;
        std::vector<Qt::CheckState> checks;
    };
    // Names are matched whole: "Zone 23" does not tick "Zone 2", and the unknown "Zone 2x" ticks
    // nothing while "Zone 3" beside it still counts.
    const Case cases[] = {
        {"Zone 2,Zone 3", {Qt::Checked, Qt::Checked, Qt::Unchecked}},
        {"Zone 23", {Qt::Unchecked, Qt::Unchecked, Qt::Checked}},  // "Zone 2" is followed by a letter
        {"Zone 3,Zone 2x", {Qt::Unchecked, Qt::Checked, Qt::Unchecked}},
        {"", {Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}},
    };
    for (const Case& c : cases) {
        editor.SetText(c.text);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(editor.item(row)->checkState(), c.checks[static_cast<std::size_t>(row)]) << c.text << row;
    }
    editor.SetText("Zone 3");
    editor.item(2)->setCheckState(Qt::Checked);
    // The ticked names are joined by commas in row order, the form that SetText reads back.
    EXPECT_EQ(editor.GetText(), "Zone 3,Zone 23");
    // The qualified call bypasses the override and runs the base class's own GetText, which must
    // give the same text.
    EXPECT_EQ(editor.MFCUtil::CCellEdit::GetText(), "Zone 3,Zone 23");  // what the list commits
    editor.SetText(editor.GetText());
    EXPECT_EQ(editor.GetText(), "Zone 3,Zone 23");
}

TEST_F(ItemEditorsTest, ADialogCheckBoxTakesThePlaceOfItsControl)
{
    QWidget dialog;
    auto* placeholder = new QWidget(&dialog);
    placeholder->setGeometry(10, 10, 100, 20);
    MFCUtil::SetControlId(placeholder, 1021);
    ItemEditorParent parent(dialog);
    std::unique_ptr<IItemEditor> made(CItemType::CreateEditorInDialog(parent, CItemType::Find("Off/On"), 1021, "On"));
    auto* editor = dynamic_cast<CCheckBoxEdit*>(made.get());
    ASSERT_NE(editor, nullptr);
    // The editor answers to the placeholder's control id and has its rectangle, so code that looks
    // the control up by id finds the editor.
    EXPECT_EQ(MFCUtil::GetDlgItem(&dialog, 1021), static_cast<QWidget*>(editor));
    EXPECT_EQ(editor->geometry(), QRect(10, 10, 100, 20));
    EXPECT_TRUE(editor->isChecked());
    editor->setChecked(false);
    EXPECT_EQ(made->GetText(), "Off");
    made.release();  // the dialog owns its control
}

// Stands in for the station dialog: it counts its runs, notes whether the editor was passed as
// owner, and either cancels, leaving the station untouched, or returns a fixed one.
class StationChooser : public IDABStationChooser {
public:
    bool Choose(QWidget& owner, DABStation& station) override
    {
        ownerWasEditor = dynamic_cast<CDABFrequencyEdit*>(&owner) != nullptr;
        ++runs;
        if (!confirm)
            return false;
        station = {12345, "", "Radio Orvane Classic"};
        return true;
    }
    bool confirm = true;
    bool ownerWasEditor = false;
    int runs = 0;
};

// Keeps the name that the list reports for a chosen station, so that the test can read it
// afterwards.
class TunerList : public CPropertyList {
public:
    using CPropertyList::CPropertyList;
    void OnDABStationChosen(const Util::String& name) override { stationName = name; }
    Util::String stationName;
};

TEST_F(ItemEditorsTest, TheDABButtonOpensTheChooserWithoutEndingTheEdit)
{
    StationChooser chooser;
    SetDABStationChooser(&chooser);
    CDABFrequencyItemType dab("DAB frequency");
    CItem& frequency = At("Tuner\\1\\Frequency");
    frequency.SetType(&dab);
    // The fixture's list is replaced before an editor is opened; the cast to TunerList near the
    // end relies on it.
    UseList(std::make_unique<TunerList>(false, false));

    // Cancelling comes first, because it must leave the same editor open for the second click.
    chooser.confirm = false;
    auto* editor = Open<CDABFrequencyEdit>("Tuner\\1", "Frequency");
    ASSERT_NE(editor, nullptr);
    ClickAt(*editor->GetButton(), editor->GetButton()->rect().center());
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_TRUE(chooser.ownerWasEditor);
    EXPECT_TRUE(EditOpen(editor));

    chooser.confirm = true;
    ClickAt(*editor->GetButton(), editor->GetButton()->rect().center());
    EXPECT_FALSE(MFCUtil::CListCtrlBase::IsCellEditActive());
    EXPECT_EQ(frequency.GetText(), "12345");
    // The name arrives cut to its first eight characters: "Radio Orvane Classic" becomes "Radio
    // Or".
    EXPECT_EQ(static_cast<TunerList&>(*list).stationName, "Radio Or");
    // The item gets a lasting type again before the local one it points to goes out of scope.
    frequency.SetType(CItemType::Find("FM frequency"));
}

}  // namespace
