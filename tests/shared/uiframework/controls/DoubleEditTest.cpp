/*
 * Drives number fields that hold their value as a whole number scaled by ten for each decimal, so
 * 12.34 with two decimals is 1234. Typed text goes through Commit, which either takes it or brings
 * back the last good text with a message, while the spin and the arrow keys step the same value.
 * Later tests put such a field into a list's cell and check a masked edit and a choice list. The
 * fixture makes a new parent window for each test.
 */
#include "shared/uiframework/lists/ListTestList.h"
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/controls/ComboBoxBase.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/controls/MaskedEdit.h"
#include "uiframework/core/NameValue.h"
#include "uiframework/core/WindowUtil.h"

#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace MFCUtil;

namespace {

class DoubleEditTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        parent = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Widgets a test puts on the stack with this parent are destroyed when the test body ends,
        // before this line. They have left the parent by then, so it does not delete them a second
        // time.
        parent.reset();
        UiTest::UiTest::TearDown();
    }

    // The last message box asked: "caption: text".
    static std::string LastMessage()
    {
        const auto& asked = CResponder::Instance().Asked();
        // An empty result means that no box was asked, which keeps back() off an empty list.
        if (asked.empty())
            return "";
        return (asked.back().caption + ": " + asked.back().text).toStdString();
    }

    std::unique_ptr<QWidget> parent;
};

TEST_F(DoubleEditTest, ParsesFixedPointTexts)
{
    struct Case {
        const char* text;
        int decimals;
        bool accepted;
        int value;
    };
    // Decimals beyond the field's are cut off, not rounded: 12.345 with two decimals gives 1234. A
    // thousands comma, a sign, outer spaces and a missing leading zero are accepted; an exponent,
    // a second point and an empty text are not. The limit is that of a 32-bit int after scaling:
    // 429496729.7 becomes 4294967297, which would wrap to 1.
    const Case cases[] = {
        {"1,234.5", 2, true, 123450}, {"12.345", 2, true, 1234},   {".5", 2, true, 50},
        {"-.05", 2, true, -5},        {"  +7  ", 0, true, 7},      {"1e2", 2, false, 0},
        {"abc", 1, false, 0},         {"", 1, false, 0},           {"1.2.3", 2, false, 0},
        {"2147483647", 0, true, 2147483647},                        {"2147483648", 0, false, 0},
        {"99999999999999999999999", 0, false, 0},                   {"-2147483648", 0, true, INT_MIN},
        {"429496729.7", 1, false, 0},  // wraps to a positive 32-bit value; still refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The range is far wider than an int, so a refusal here comes from the parsing and not
        // from the field's limits.
        CDoubleEdit edit(c.decimals, -1e12, 1e12, "");
        int value = 0;
        EXPECT_EQ(edit.ParseFixed(c.text, value), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(DoubleEditTest, CommitNormalisesTheTextAndKeepsTheTypedOneAsLastGood)
{
    CDoubleEdit edit(2, -100000, 100000, "Gain", parent.get());
    int committed = 0;
    QObject::connect(&edit, &CDoubleEdit::Committed, [&committed] { ++committed; });
    struct Case {
        const char* typed;
        const char* shown;
        int value;
    };
    const Case cases[] = {{"1,234.5", "1234.50", 123450}, {"-.05", "-0.05", -5}, {"12.345", "12.34", 1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit.setText(c.typed);
        EXPECT_TRUE(edit.Commit());
        EXPECT_EQ(edit.GetValue(), c.value);
        EXPECT_EQ(edit.text().toStdString(), c.shown);
        // The last good text is what was typed, not the normalised form shown: after "1,234.5" the
        // field shows "1234.50" but remembers "1,234.5".
        EXPECT_EQ(edit.GetLastGoodText(), c.typed);
    }
    EXPECT_EQ(committed, 3);
    EXPECT_TRUE(CResponder::Instance().Asked().empty());
}

TEST_F(DoubleEditTest, RefusedTextsBringBackTheLastGoodTextAndSayWhy)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"", "10.1", "Illegal Value: \"10.1\" is greater than the maximum 10.0."},
        {"", "-3", "Illegal Value: \"-3\" is less than the minimum 0.0."},
        {"", "abc", "Illegal Value: \"abc\" is not a valid number."},
        {"Delay", "1e2", "Illegal Delay Value: \"1e2\" is not a valid number."},
        {"Delay", "11", "Illegal Delay Value: \"11\" is greater than the maximum 10.0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The responder is shared by the whole process, so each case starts it afresh and
        // LastMessage can only find this case's box.
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        CDoubleEdit edit(1, 0, 10, c.name, parent.get());
        // A good commit first gives the field something to go back to. With one decimal "5" is
        // stored as 50 and the range is 0 to 100, so "10.1", which is 101, is just too large.
        // After the refusal both the value and the typed form "5" must be back.
        edit.setText("5");
        ASSERT_TRUE(edit.Commit());
        edit.setText(c.typed);
        EXPECT_FALSE(edit.Commit());
        EXPECT_EQ(edit.GetValue(), 50);
        EXPECT_EQ(edit.text().toStdString(), "5");
        EXPECT_EQ(LastMessage(), c.message);
    }
}

TEST_F(DoubleEditTest, DecimalsAndRangeScaleTogether)
{
    CDoubleEdit edit(2, -1.5, 3, "", parent.get());
    EXPECT_EQ(edit.GetMinimum(), -150);
    EXPECT_EQ(edit.GetMaximum(), 300);
    // A new field starts at its minimum, even where 0 lies within the range.
    EXPECT_EQ(edit.GetValue(), -150);
    // A number set by code is rounded, unlike typed text, which is cut: 2.345 becomes 235. The
    // next one, 3.01, scales to 301, beyond the maximum of 300, and leaves the value as it was.
    EXPECT_TRUE(edit.SetValue(2.345));
    EXPECT_EQ(edit.GetValue(), 235);
    EXPECT_EQ(edit.text().toStdString(), "2.35");
    EXPECT_FALSE(edit.SetValue(3.01));
    EXPECT_EQ(edit.GetValue(), 235);

    // Fewer decimals rescale the limits and the value together. The minimum -1.5 becomes -1, cut
    // towards zero so that it stays inside the old range, and 2.35 becomes 2.
    edit.SetDecimals(0);
    EXPECT_EQ(edit.GetScale(), 1);
    EXPECT_EQ(edit.GetMinimum(), -1);
    EXPECT_EQ(edit.GetMaximum(), 3);
    EXPECT_EQ(edit.text().toStdString(), "2");
    EXPECT_EQ(edit.maxLength(), static_cast<int>(std::string("-1.0").size()));

    // Default range limits saturate instead of overflowing.
    CDoubleEdit wide(3, -1e300, 1e300, "");
    EXPECT_EQ(wide.GetMinimum(), INT_MIN);
    EXPECT_EQ(wide.GetMaximum(), INT_MAX);
}

TEST_F(DoubleEditTest, SpinStepsStopAtTheLimits)
{
    CDoubleEdit edit(0, 0, 10, "", parent.get());
    ASSERT_NE(edit.GetSpin(), nullptr);
    edit.SetValue(7);
    // The step is now 5, so one click up from 7 would reach 12 and stops at 10. A further step up
    // changes nothing and reports false, while the Down key takes the same step of 5 back to 5.
    edit.SetAccel({{0, 5}});
    edit.GetSpin()->Click(1);
    EXPECT_EQ(edit.GetValue(), 10);
    EXPECT_FALSE(edit.OnDeltaPos(5));
    EXPECT_EQ(edit.text().toStdString(), "10");
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.GetValue(), 5);
    edit.setEnabled(false);
    EXPECT_FALSE(edit.GetSpin()->isEnabled());
}

TEST_F(DoubleEditTest, SpinSitsInsideTheFieldWhereverTheLayoutPutsIt)
{
    // Two fields in a row of a layout, each followed by a label: the spin of
    // the first must not cover "Serial:", the last must not be cut off at
    // the window's edge.
    auto* layout = new QGridLayout(parent.get());
    // This field gets its parent only from the layout, the other one in its constructor; the spin
    // must end up in place either way.
    auto* level = new CDoubleEdit(1, -20, 20, "Level");
    auto* delay = new CDoubleEdit(0, 0, 100, "Delay", parent.get());
    layout->addWidget(new QLabel("&Level:"), 0, 0);
    layout->addWidget(level, 0, 1);
    layout->addWidget(new QLabel("&Serial:"), 0, 2);
    layout->addWidget(delay, 0, 3);
    parent->show();
    EXPECT_TRUE(UiCheck::LooksRight(*parent));
    for (CDoubleEdit* edit : {level, delay}) {
        CSpinButtonCtrl* spin = edit->GetSpin();
        ASSERT_NE(spin, nullptr);
        EXPECT_TRUE(spin->isVisible());
        EXPECT_TRUE(edit->rect().contains(spin->geometry()));
        EXPECT_GE(spin->geometry().right(), edit->width() - 4);  // at the right edge, inside the frame
        EXPECT_GE(edit->textMargins().right(), spin->width());  // the text keeps clear of it
        EXPECT_NE(GetControlId(spin), 0);
    }
    // Each spin needs an id of its own, since two fields in one window would otherwise have spins
    // that cannot be told apart.
    EXPECT_NE(GetControlId(level->GetSpin()), GetControlId(delay->GetSpin()));
    // The spin follows the field when the layout moves and sizes it.
    parent->resize(parent->width() + 80, parent->height());
    QApplication::processEvents();
    EXPECT_TRUE(level->rect().contains(level->GetSpin()->geometry()));
    // A spin left at its old place or at the field's origin could still lie inside the wider
    // field, so its position in the right half is checked too.
    EXPECT_GT(level->GetSpin()->geometry().left(), level->width() / 2);
}

TEST_F(DoubleEditTest, NumberCellEditorHandsTheTextToTheList)
{
    struct NumberList : ::UiTest::TestList {
        using TestList::TestList;
        void EditCell(int row, int column) override
        {
            // The list owns the editor, although the viewport is its Qt parent. The member is
            // destroyed before the list's base class and its viewport, so the editor is deleted
            // once. Assigning a new editor destroys the one before.
            editor = std::make_unique<CDoubleCellEdit>(1, 0, 100, "Level", viewport());
            editor->setGeometry(GetCellRect(row, column));
            BeginCellEdit(editor.get(), row, column);
        }
        std::unique_ptr<CDoubleCellEdit> editor;
    } list(parent.get());
    list.Fill({{"a", "2.5"}});
    parent->resize(300, 200);
    list.resize(300, 200);
    parent->show();
    list.EditCell(0, 1);
    EXPECT_EQ(list.editor->GetValue(), 25);
    EXPECT_EQ(list.editor->GetPeerWindow(), list.editor->GetSpin());
    EXPECT_TRUE(list.editor->hasFrame());
    EXPECT_GE(list.editor->height(), list.editor->sizeHint().height());  // taller than its row, not cut off
    list.editor->setText("7");
    QTest::keyClick(list.editor.get(), Qt::Key_Return);
    // The list receives the text as typed, "7" and not "7.0". The field adds the decimal only when
    // the cell is opened again.
    EXPECT_EQ(list.rows[0].second, "7");
    EXPECT_FALSE(list.editor->isVisible());
    // The editor belongs to the list and serves the next edit again.
    list.EditCell(0, 1);
    EXPECT_TRUE(list.editor->isVisible());
    EXPECT_EQ(list.editor->text().toStdString(), "7.0");
}

TEST_F(DoubleEditTest, MaskedEditRefusesInvalidChanges)
{
    struct DigitsWithoutZero : CMaskedEdit {
        DigitsWithoutZero(QWidget* parent) : CMaskedEdit(4, parent) {}
        bool IsValidText(const Util::String& text) override
        {
            // An empty text passes too, as find_first_not_of finds nothing in it, so the edit can
            // be cleared.
            return text.find_first_not_of("123456789") == std::string::npos;
        }
    } edit(parent.get());
    parent->show();
    edit.show();
    QTest::keyClicks(&edit, "1x0");
    EXPECT_EQ(edit.text().toStdString(), "1O");
    edit.clear();
    QTest::keyClicks(&edit, "123456");
    // The limit of four characters given to the constructor drops the 5 and the 6.
    EXPECT_EQ(edit.text().toStdString(), "1234");
    edit.hide();
    // Text set by code on the hidden edit stays, though IsValidText refuses letters.
    edit.setText("abc");
    EXPECT_EQ(edit.text().toStdString(), "abc");
}

TEST_F(DoubleEditTest, ChoiceListsKeepTheirOrder)
{
    NameValueArray choices;
    choices.Add("Off", 0);
    choices.Add("Low", 5);
    choices.Add("High", -1);
    NameValueArray copy = choices;
    copy.RemoveAt(1);
    // The copy has its own entries: removing "Low" from it leaves the original at three and moves
    // "High" up to index 1.
    EXPECT_EQ(choices.size(), 3u);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].name, "High");

    CComboCellEdit combo(parent.get(), QRect(0, 0, 80, 20), choices);
    EXPECT_EQ(combo.count(), 3);
    combo.SetText("High");
    EXPECT_EQ(combo.currentIndex(), 2);
    // The combo was filled from the full list, so "High" is at index 2, and its negative value
    // must come back intact.
    EXPECT_EQ(static_cast<int>(GetComboSelectedData(&combo)), -1);
    EXPECT_EQ(combo.GetText(), "High");
}

}  // namespace
