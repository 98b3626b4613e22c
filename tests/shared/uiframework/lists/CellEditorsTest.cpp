/*
 * Opens each kind of in-cell editor on a small list, drives it by keys, focus changes or direct
 * calls, and then reads the list's rows to see which text was handed back. The fixture shows a
 * real, active window with a second field beside the list, so that the focus has somewhere to go
 * when it leaves an editor. One edit runs at a time: a test ends its edit with Return, with
 * CancelEdit, by moving the focus away or by starting the next edit. An edit still running at the
 * end goes with the window.
 */
#include "shared/uiframework/lists/ListTestList.h"
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEditors.h"

#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace MFCUtil;
using UiTest::TestList;

namespace {

class CellEditorsTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        list = new TestList(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(list);
        layout->addWidget(other);
        // The texts suit the editors: a number with a thousands separator, a time with 90 minutes,
        // a name found in Choices(), and an empty text.
        list->Fill({{"a", "1,234"}, {"b", "0:90:0"}, {"c", "two"}, {"d", ""}});
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        // The focus only moves in an active window. A failure here is fatal in SetUp, so the test
        // body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The window owns the list and the line edit, so both raw pointers dangle from here on.
        window.reset();
        UiTest::UiTest::TearDown();
    }

    // Positions and values differ: the empty name is at position 2 with value 0, and "two" is at
    // position 1 with value 2.
    static NameValueArray Choices()
    {
        NameValueArray choices;
        choices.Add("one", 1);
        choices.Add("two", 2);
        choices.Add("", 0);
        choices.Add("three", 3);
        return choices;
    }

    std::unique_ptr<QWidget> window;
    TestList* list = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(CellEditorsTest, ANewEditEndsTheRunningOneFirst)
{
    CEditCellEdit* text = list->EditCellAsText(0, 1);
    // The raw pointer cannot tell whether its editor still exists; the QPointer turns null when
    // the widget is destroyed.
    QPointer<QWidget> textWindow = text;
    text->selectAll();
    QTest::keyClicks(text, "42");
    EXPECT_TRUE(CListCtrlBase::IsCellEditActive());
    CIntCellEdit* integer = list->EditCellAsInteger(1, 1);
    EXPECT_EQ(list->rows[0].second, "42");
    EXPECT_EQ(GetCurrentCellEdit(), static_cast<CCellEdit*>(integer));
    EXPECT_EQ(list->GetEditRow(), 1);
    // The ended editor is deleted later, through the event queue, so the pending deletions have to
    // be carried out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(textWindow.isNull());  // the ended editor went with its window
}

TEST_F(CellEditorsTest, IntegerEditorTakesTheCellTextAndHandsBackItsOwn)
{
    CIntCellEdit* editor = list->EditCellAsInteger(0, 1);
    EXPECT_EQ(editor->GetEdit()->text(), "1,234");
    EXPECT_EQ(editor->geometry().width(), list->GetCellRect(0, 1).width());
    // One step up turns 1,234 into 1,235, and the text handed back keeps its separator.
    editor->OnDeltaPos(1);
    QTest::keyClick(editor->GetEdit(), Qt::Key_Return);
    EXPECT_EQ(list->rows[0].second, "1,235");
    EXPECT_FALSE(CListCtrlBase::IsCellEditActive());
}

TEST_F(CellEditorsTest, TimeEditorEndsOnlyWhenTheFocusLeavesAllItsFields)
{
    CTimeCellEdit* editor = list->EditCellAsTime(1, 1);
    // 90 minutes are shown carried over as 1:30:00.000, while the row keeps "0:90:0" until the
    // edit ends.
    EXPECT_EQ(editor->CHMSEdit::GetText(), "1:30:00.000");
    // This moves the focus between fields of the same editor, which must not count as leaving it.
    editor->GetEdit(2)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(CListCtrlBase::IsCellEditActive());
    EXPECT_EQ(list->rows[1].second, "0:90:0");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(list->rows[1].second, "1:30:00.000");
    EXPECT_FALSE(CListCtrlBase::IsCellEditActive());
}

TEST_F(CellEditorsTest, TimeAndTimecodeEditorsAreAtLeast120DialogUnitsWide)
{
    const int wanted = DialogUnitsToPixelsX(120);
    for (bool timecode : {false, true}) {
        // The second width exceeds the minimum, so there the cell decides; with the first, the
        // larger of the two does.
        for (int columnWidth : {60, wanted + 40}) {
            SCOPED_TRACE(testing::Message() << timecode << " " << columnWidth);
            list->setColumnWidth(1, columnWidth);
            const QRect cell = list->GetCellRect(0, 1);
            CCellEdit* editor = timecode ? static_cast<CCellEdit*>(list->EditCellAsTimecode(0, 1))
                                         : static_cast<CCellEdit*>(list->EditCellAsTime(0, 1));
            EXPECT_EQ(editor->GetEditorWindow()->geometry().left(), cell.left());
            EXPECT_EQ(editor->GetEditorWindow()->geometry().width(), std::max(cell.width(), wanted));
            // Without this the next pass would end the running edit by starting its own, and so
            // store its text in the row.
            editor->CancelEdit();
        }
    }
}

TEST_F(CellEditorsTest, TimecodeEditorsAreLinkedAndHandBackTheirText)
{
    CSMPTECellEdit* editor = list->EditCellAsTimecode(0, 1);
    editor->SetDisplayMode(CSMPTEEdit::FRAMES);
    editor->SetFrames(42);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list->rows[0].second, "42");
    // The next timecode cell edited starts in the unit chosen last.
    CSMPTECellEdit* next = list->EditCellAsTimecode(2, 1);
    EXPECT_EQ(next->GetDisplayMode(), CSMPTEEdit::FRAMES);
    next->CancelEdit();
}

TEST_F(CellEditorsTest, ChoiceEditorSelectsTheCellsNameExactly)
{
    struct Case {
        int row;
        int selected;
    };
    // "1,234" matches nothing; "two" is entry 1; the empty text is the empty entry.
    const Case cases[] = {{0, -1}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        CComboCellEdit* editor = list->EditCellAsChoice(c.row, 1, Choices());
        EXPECT_EQ(editor->count(), 4);
        EXPECT_EQ(editor->currentIndex(), c.selected);
        EXPECT_EQ(static_cast<int>(editor->itemData(3).value<std::uintptr_t>()), 3);
        editor->CancelEdit();
    }
}

// An in-cell drop-down list stays on its row: it covers neither the row
// above nor the one below (its list opens below it).
TEST_F(CellEditorsTest, ChoiceEditorFitsItsRow)
{
    CComboCellEdit* editor = list->EditCellAsChoice(1, 1, Choices());
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();
    const QRect cell = list->GetCellRect(1, 1);
    EXPECT_EQ(editor->geometry().top(), cell.top());
    EXPECT_EQ(editor->geometry().bottom(), cell.bottom());
    editor->CancelEdit();
}

TEST_F(CellEditorsTest, ChoiceEditorHandsTheListTheName)
{
    CComboCellEdit* editor = list->EditCellAsChoice(2, 1, Choices());
    // Entry 3 is "three"; the row receives that name, not the value 3.
    editor->setCurrentIndex(3);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list->rows[2].second, "three");

    // Accepted without a choice: the cell's text becomes empty.
    editor = list->EditCellAsChoice(0, 1, Choices());
    // "1,234" matches no entry, so the current index is -1 when Return is pressed.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list->rows[0].second, "");
}

TEST_F(CellEditorsTest, EditorsLookRight)
{
    list->setColumnWidth(1, 200);
    // The editor stays open, so the window check sees it in its cell.
    list->EditCellAsTime(1, 1);
    EXPECT_TRUE(UiCheck::LooksRight(*window));
}

}  // namespace
