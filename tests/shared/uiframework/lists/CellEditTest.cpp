/*
 * Exercises editing a list cell in place: opening an editor, ending it by key, click, focus loss
 * or deletion, and what then reaches the list. EditCell opens an editor that GetCurrentCellEdit
 * returns until the edit ends, while the list tells the cell through GetEditRow and GetEditColumn,
 * with row -1 for none. An accepted text ends up in the list's rows, which the tests read
 * directly. An ended editor is hidden at once but deleted later, so tests that edit repeatedly
 * flush the pending deletions between rounds.
 */
#include "shared/uiframework/lists/ListTestList.h"
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace MFCUtil;
using UiTest::TestList;

namespace {

// A window with an editable list and another field that can take the focus.
class CellEditTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        windowOwner = std::make_unique<QWidget>();
        QWidget& window = *windowOwner;
        auto* layout = new QVBoxLayout(&window);
        // The window owns both the list and the other field, so these raw pointers are good until
        // TearDown resets it.
        list = new TestList(&window);
        other = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(other);
        list->Fill({{"a", "1"}, {"b", "2"}});
        window.resize(300, 300);
        window.show();
        window.activateWindow();
        // Focus checks need a window that is really active. A failure here keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Starts editing row 0's value and types the text into the editor.
    QLineEdit* EditValue(const char* typed)
    {
        list->EditCell(0, 1);
        auto* editor = dynamic_cast<QLineEdit*>(GetCurrentCellEdit()->GetEditorWindow());
        // Selects the old text so that typing replaces it. With an empty string nothing is typed
        // and the old text stays, so a test that wants an empty editor has to clear it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        return editor;
    }

    // Deferred deletions normally wait for the event loop; this carries them out now, for all
    // objects.
    static void DropDeletedEditors() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void TearDown() override
    {
        // The widgets go before the base fixture is torn down.
        windowOwner.reset();
        UiTest::UiTest::TearDown();
    }

    std::unique_ptr<QWidget> windowOwner;
    TestList* list = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(CellEditTest, EditorStartsWithTheCellTextAndHasTheFocus)
{
    list->EditCell(1, 1);
    CCellEdit* editor = GetCurrentCellEdit();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetText(), "2");
    // The list is the one told about the edit.
    EXPECT_EQ(editor->GetNotifyWindow(), list);
    EXPECT_TRUE(editor->GetEditorWindow()->hasFocus());
    EXPECT_EQ(list->GetEditRow(), 1);
    EXPECT_EQ(list->GetEditColumn(), 1);
}

TEST_F(CellEditTest, EditorOverTheFirstColumnLeavesTheCheckBoxFreeAndHasAFrame)
{
    list->ShowCheckImages(true);
    // A bit mask with bit 0 for the first column: 0x1 allows column 0, 0x2 column 1 and 0x3 both.
    list->editableColumns = 0x1;
    list->SetItemCheck(1, true);
    QApplication::processEvents();
    // Taken before the editor opens, so that it cannot cover the check box being searched for.
    const QImage before = list->viewport()->grab().toImage();
    // Column -1 gives the rectangle of the whole row.
    const QRect row = list->GetCellRect(1, -1);
    // The check box: the first run of columns from the left, in the middle of
    // the row, that differ from the list's background.
    const QRgb background = before.pixel(row.right() - 1, row.center().y());
    int boxRight = -1;
    // Moves boxRight along while columns are marked and stops at the first blank one after them.
    // If columns 4 to 16 were marked, it would end at 16. Searching only the left half keeps the
    // scan short of the far columns.
    for (int x = 0; x < row.width() / 2; ++x) {
        bool marked = false;
        // The row's top and bottom edges are left out, so a line drawn there is not taken for the
        // box.
        for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
            marked |= before.pixel(x, y) != background;
        if (marked)
            boxRight = x;
        else if (boxRight >= 0)
            break;
    }
    ASSERT_GT(boxRight, 0);

    list->EditCell(1, 0);
    auto* editor = dynamic_cast<QLineEdit*>(GetCurrentCellEdit()->GetEditorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->geometry().left(), boxRight);
    EXPECT_TRUE(editor->hasFrame());
    // The editor gets its full natural height rather than being squeezed.
    EXPECT_GE(editor->height(), editor->sizeHint().height());
    EXPECT_EQ(editor->text(), "b");

    // A click on the check box still toggles it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(boxRight, row.center().y()));
    // The item was checked above, so one toggle leaves it unchecked.
    EXPECT_FALSE(list->GetItemCheck(1));
}

TEST_F(CellEditTest, EditEndsByEnterEscapeAndFocusLoss)
{
    struct Case {
        const char* what;
        std::function<void(QLineEdit* editor)> end;
        const char* expectedValue;
    };
    const Case cases[] = {
        {"Enter accepts", [](QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_Return); }, "42"},
        {"Escape cancels", [](QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_Escape); }, "1"},
        {"focus elsewhere accepts", [this](QLineEdit*) { other->setFocus(); }, "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back each round, because an accepted edit leaves 42 behind.
        list->rows[0].second = "1";
        // QPointer turns null when the editor is deleted, which lets the test tell hidden from
        // gone.
        QPointer<QLineEdit> editor = EditValue("42");
        c.end(editor);
        EXPECT_EQ(list->rows[0].second, c.expectedValue);
        EXPECT_EQ(list->GetEditRow(), -1);
        EXPECT_FALSE(editor->isVisible());
        DropDeletedEditors();
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(GetCurrentCellEdit(), nullptr);
    }
}

// However an edit ends by its keys, they are back on the list, not on the
// control that comes next in the window; an edit ended by a click elsewhere
// leaves the focus where the click put it.
TEST_F(CellEditTest, TheKeysComeBackToTheListWhenTheEditEnds)
{
    // A field before the list: the next stop after an editor made last.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* own = new TestList(&window);
    layout->addWidget(before);
    layout->addWidget(own);
    own->Fill({{"a", "1"}, {"b", "2"}});
    window.resize(300, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char* what;
        Qt::Key key;
    } cases[] = {
        {"Enter", Qt::Key_Return},
        {"Escape", Qt::Key_Escape},
        {"Tab from the last editable cell", Qt::Key_Tab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 1 is the last row, so Tab from its value cell has to wrap round.
        own->SelectRow(1);
        own->EditCell(1, 1);
        QWidget* editor = GetCurrentCellEdit()->GetEditorWindow();
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClick(editor, c.key);
        if (c.key == Qt::Key_Tab) {
            // Tab goes round to the first row's editor; Escape ends that one.
            ASSERT_NE(GetCurrentCellEdit(), nullptr);
            EXPECT_EQ(own->GetEditRow(), 0);
            QTest::keyClick(GetCurrentCellEdit()->GetEditorWindow(), Qt::Key_Escape);
        }
        EXPECT_EQ(QApplication::focusWidget(), own);
        // Removes this round's editors before the next one opens its own.
        DropDeletedEditors();
    }
    // Here the focus is moved on purpose, so ending the edit must not pull it back to the list.
    own->EditCell(0, 1);
    before->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// The editor is named by its column's heading and the row's name: the
// row's first cell that holds a word, as a number names nothing.
TEST_F(CellEditTest, TheEditorIsNamedByItsHeadingAndTheRowsName)
{
    // An edited cell does not name itself: for "30", "Radio" the row's name is Radio, so column 0
    // gives "Name, Radio" but column 1 just "Value". A row without a word falls back to its first
    // cell, hence "Value, 1". The leading :: is needed because inside the fixture UiTest means the
    // base class, not the namespace.
    const struct {
        ::UiTest::ListRow row;
        int column;
        const char* name;
    } cases[] = {
        {{"Left", "1"}, 1, "Value, Left"},
        {{"Left", "1"}, 0, "Name"},
        {{"30", "Radio"}, 1, "Value"},
        {{"30", "Radio"}, 0, "Name, Radio"},
        {{"1", "2"}, 1, "Value, 1"},
    };
    list->editableColumns = 0x3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->rows[0] = c.row;
        list->EditCell(0, c.column);
        EXPECT_EQ(GetCurrentCellEdit()->GetEditorWindow()->accessibleName().toStdString(), c.name);
        // Cancelled, so the row is not written to and the next case starts without an open editor.
        GetCurrentCellEdit()->CancelEdit();
        DropDeletedEditors();
    }
}

TEST_F(CellEditTest, UnchangedTextIsNotWrittenBack)
{
    // Types the value the cell already has; Enter accepts it, yet no write is counted.
    EditValue("1");
    QTest::keyClick(GetCurrentCellEdit()->GetEditorWindow(), Qt::Key_Return);
    EXPECT_EQ(list->cellTextsSet, 0);
}

TEST_F(CellEditTest, TextRefusedByTheListLeavesTheCell)
{
    QLineEdit* editor = EditValue("refused");
    // 0 reports that the list did not take the text. The editor closes all the same and the cell
    // keeps its old value.
    EXPECT_EQ(GetCurrentCellEdit()->EndEdit(), 0);
    EXPECT_EQ(list->rows[0].second, "1");
    EXPECT_EQ(list->cellTextsSet, 0);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(CellEditTest, AnEditorThatRefusesItsTextSendsARefusal)
{
    struct PickyEdit : CTextCellEdit {
        using CTextCellEdit::CTextCellEdit;
        // Accepts up to two characters, so the four of "long" are refused.
        bool Validate(const Util::String& text) override { return text.size() < 3; }
    };
    struct PickyList : TestList {
        using TestList::TestList;
        // Overridden so that this list opens the picky editor in place of its usual one.
        void EditCell(int row, int column) override
        {
            BeginCellEdit(new PickyEdit(viewport(), GetCellRect(row, column)), row, column);
        }
    } picky(windowOwner.get());
    picky.Fill({{"a", "1"}});
    // A child added to a window that is already showing stays hidden until it is shown itself.
    picky.show();
    picky.EditCell(0, 1);
    auto* editor = dynamic_cast<QLineEdit*>(GetCurrentCellEdit()->GetEditorWindow());
    editor->setText("long");
    // Tab keeps a refused editor open; Enter ends it without taking the text.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(picky.rows[0].second, "1");
    EXPECT_EQ(picky.GetEditRow(), -1);
}

TEST_F(CellEditTest, TabMovesToTheNextEditableCellAndWraps)
{
    // With column 1 alone editable, Tab goes from row to row: 0 to 1, then round to 0, and Backtab
    // from there round to 1.
    list->editableColumns = 0x2;
    QLineEdit* editor = EditValue("7");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(list->rows[0].second, "7");
    EXPECT_EQ(list->GetEditRow(), 1);
    EXPECT_EQ(list->GetSelectedRow(), 1);
    // The editor is asked for again at each step, since Tab has moved the edit to a new one.
    QTest::keyClick(GetCurrentCellEdit()->GetEditorWindow(), Qt::Key_Tab);
    EXPECT_EQ(list->GetEditRow(), 0);
    QTest::keyClick(GetCurrentCellEdit()->GetEditorWindow(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(list->GetEditRow(), 1);
}

TEST_F(CellEditTest, AnEmptyEditorStaysOpenOnFocusLossUntilAClickInTheList)
{
    QLineEdit* editor = EditValue("");
    // EditValue typed nothing, so the old "1" is still there and has to be removed.
    editor->clear();
    other->setFocus();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(list->GetEditRow(), 0);
    // The click in another row ends the edit and the empty text is accepted, whereas losing the
    // focus alone left the editor open.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetCellRect(1, 0).center());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(list->GetEditRow(), -1);
    EXPECT_EQ(list->rows[0].second, "");
}

TEST_F(CellEditTest, AnEditorDestroyedWhileCurrentLeavesNothingBehind)
{
    EditValue("9");
    // Deletes the widget without ending the edit first. Both the current editor and the list's
    // edit row must be cleared, and the typed 9 is dropped.
    delete GetCurrentCellEdit()->GetEditorWindow();
    EXPECT_EQ(GetCurrentCellEdit(), nullptr);
    EXPECT_EQ(list->GetEditRow(), -1);
    EXPECT_EQ(list->rows[0].second, "1");
    // The list goes on editing as before.
    EditValue("8");
    QTest::keyClick(GetCurrentCellEdit()->GetEditorWindow(), Qt::Key_Return);
    EXPECT_EQ(list->rows[0].second, "8");
}

}  // namespace
