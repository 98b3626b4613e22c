/*
 * Tests the list base class through TestList: sorting and header arrows, context menu entries,
 * tick and radio images, what a screen reader is told, keyboard handling, cell navigation and
 * column sizing. Most tests fill a list with a few rows, act on it by a call or a simulated click
 * or key, and compare row texts, header state or icon ids. The list holds pointers to row objects
 * kept outside its own storage, so sorting changes the order of the list but not of the row
 * vector. Menu tests script the answer before they open a menu, since nobody is there to choose.
 */
#include "shared/uiframework/lists/ListTestList.h"
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/resources/BitmapResource.h"
#include "uiframework/resources/ImageList.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/app/Menus.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"

#include "uicheck/WindowCheck.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace MFCUtil;
using UiTest::ListRow;
using UiTest::TestList;

namespace {

class ListCtrlBaseTest : public UiTest::UiTest {};

// One sort run: the rows as added, the column and flags to sort by, and the texts of column 0
// afterwards, whichever column was sorted.
struct SortCase {
    const char* what;
    int column;
    unsigned flags;
    std::vector<ListRow> rows;
    std::vector<std::string> expectedFirstColumn;
};

// A list that adds the sort entries to its own menu before showing it, as
// the room-correction lists do: the entries appear once.
TEST_F(ListCtrlBaseTest, TheSortEntriesAppearOnceInAContextMenu)
{
    TestList list;
    list.Fill({{"b", "1"}, {"a", "2"}});
    list.show();
    QMenu menu;
    AppendMenuItem(&menu, MF_STRING, 100, QStringLiteral("&Rename"));
    // The entries are added by hand here, and ShowContextMenu, which adds them itself to a menu
    // without them, must notice that.
    list.AppendSortEntries(menu);
    // Has to be set before the menu opens; 0 stands for no command chosen.
    CResponder::Instance().ScriptResult(0);
    list.ShowContextMenu(&menu, QPoint(5, 5));
    // The prefix fits both forms of the entry: the submenu's title and the single entry that names
    // its column.
    int sortEntries = 0;
    for (const QAction* item : menu.actions())
        sortEntries += item->text().startsWith(QStringLiteral("Sort b&y"));
    EXPECT_EQ(sortEntries, 1);
}

TEST_F(ListCtrlBaseTest, SortsRowsByTheirKeys)
{
    // Numbers come before texts. Negative numbers come before 0 and the positive ones, but among
    // themselves go by their digits: -5, -10, 0. Without case, "B" with "1" and "b" with "2" are
    // equal in the first column, so the second puts "B" first. Descending is the exact reverse of
    // the ascending order 9, 10, Apple, apple.
    const SortCase cases[] = {
        {"whole numbers compare as numbers", 0, CListCtrlBase::SORT_TEXT,
         {{"10", ""}, {"9", ""}, {"3", ""}, {"-5", ""}},
         {"-5", "3", "9", "10"}},
        {"negative numbers keep the order of their digits", 0, CListCtrlBase::SORT_TEXT,
         {{"-10", ""}, {"-5", ""}, {"0", ""}},
         {"-5", "-10", "0"}},
        {"texts compare as bytes, capitals first", 0, CListCtrlBase::SORT_TEXT,
         {{"b", ""}, {"B", ""}, {"a", ""}, {"A", ""}},
         {"A", "B", "a", "b"}},
        {"without case, ties go to the next column", 0, CListCtrlBase::SORT_TEXT | CListCtrlBase::SORT_NOCASE,
         {{"b", "2"}, {"B", "1"}, {"a", "2"}, {"A", "1"}},
         {"A", "a", "B", "b"}},
        {"descending reverses", 0, CListCtrlBase::SORT_TEXT | CListCtrlBase::SORT_DESCENDING,
         {{"9", ""}, {"apple", ""}, {"10", ""}, {"Apple", ""}},
         {"apple", "Apple", "10", "9"}},
        {"by the second column, ties by the first", 1, CListCtrlBase::SORT_TEXT,
         {{"z", "same"}, {"y", "other"}, {"x", "same"}},
         {"y", "x", "z"}},
        {"a prefix sorts before its longer texts", 0, CListCtrlBase::SORT_TEXT,
         {{"abc", ""}, {"ab", ""}, {"abd", ""}},
         {"ab", "abc", "abd"}},
    };
    for (const SortCase& sortCase : cases) {
        SCOPED_TRACE(sortCase.what);
        TestList list;
        list.Fill(sortCase.rows);
        list.SortByColumn(sortCase.column, sortCase.flags);
        EXPECT_EQ(list.Column(0), sortCase.expectedFirstColumn);
        // The list's flags and the header's directions are separate constants, so the flag is
        // translated here. The & binds tighter than the ?:.
        const int arrow = sortCase.flags & CListCtrlBase::SORT_DESCENDING ? CHeaderCtrlBase::SORT_DESCENDING
                                                                          : CHeaderCtrlBase::SORT_ASCENDING;
        EXPECT_EQ(list.GetHeader()->GetSortDirection(sortCase.column), arrow);
        // With two columns, 1 - column is the other one; it must show no arrow.
        EXPECT_EQ(list.GetHeader()->GetSortDirection(1 - sortCase.column), CHeaderCtrlBase::SORT_NONE);
    }
}

TEST_F(ListCtrlBaseTest, SortingKeepsTheSelectedRowAndReappliesTheLastSort)
{
    TestList list;
    list.Fill({{"b", ""}, {"c", ""}, {"a", ""}});
    // Row 1 is "c". Sorted to a, b, c it moves to row 2, and the selection must follow the row
    // rather than stay at its index.
    list.SelectRow(1);
    list.SortByColumn(0, CListCtrlBase::SORT_TEXT);
    EXPECT_EQ(list.GetSelectedRow(), 2);
    EXPECT_EQ(list.GetItemObject(2)->first, "c");

    ListRow added{"0", ""};
    list.AddItem(&added);
    // Column -1 means the column sorted last, here 0. The new row was added at the end and has to
    // move to the front.
    list.SortByColumn(-1, CListCtrlBase::SORT_TEXT);
    EXPECT_EQ(list.Column(0), (std::vector<std::string>{"0", "a", "b", "c"}));
}

TEST_F(ListCtrlBaseTest, HeaderClicksToggleTheDirectionOfTheSortColumnOnly)
{
    TestList list;
    list.Fill({{"a", "2"}, {"b", "1"}});
    struct Click {
        int column;
        int direction;
    };
    // Repeated clicks on column 0 toggle its direction. Column 1 then starts ascending, and so
    // does column 0 on the return: it was ascending before, so a remembered toggle would have
    // given descending.
    const Click clicks[] = {{0, CHeaderCtrlBase::SORT_ASCENDING}, {0, CHeaderCtrlBase::SORT_DESCENDING},
                            {0, CHeaderCtrlBase::SORT_ASCENDING}, {1, CHeaderCtrlBase::SORT_ASCENDING},
                            {0, CHeaderCtrlBase::SORT_ASCENDING}};
    for (const Click& click : clicks) {
        list.OnColumnClick(click.column);
        EXPECT_EQ(list.GetHeader()->GetSortDirection(click.column), click.direction);
        EXPECT_EQ(list.GetHeader()->GetSortDirection(1 - click.column), CHeaderCtrlBase::SORT_NONE);
    }
    Util::String tip;
    // The point lies 3 pixels inside the second column. The result there is 2, the column index
    // plus one, and 0 means there is no tip.
    EXPECT_EQ(list.GetHeader()->GetTipText(QPoint(list.columnWidth(0) + 3, 2), tip), 2);
    EXPECT_EQ(tip, "Click to sort by Value.");
    // A header that does not sort has no tip to offer, not even over the first column.
    list.SetNoSortHeader(true);
    EXPECT_EQ(list.GetHeader()->GetTipText(QPoint(3, 2), tip), 0);
}

TEST_F(ListCtrlBaseTest, HeaderShowsTheArrowOfTheSortedColumn)
{
    TestList list;
    list.Fill({{"a", "2"}, {"b", "1"}});
    // The third entry follows a descending sort of column 1. Column -1 brings back that column but
    // not its direction, which comes from the new flags and is ascending.
    const struct {
        int column;
        unsigned flags;
        int shown;
        Qt::SortOrder order;
    } sorts[] = {
        {0, CListCtrlBase::SORT_TEXT, 0, Qt::AscendingOrder},
        {1, CListCtrlBase::SORT_TEXT | CListCtrlBase::SORT_DESCENDING, 1, Qt::DescendingOrder},
        {-1, CListCtrlBase::SORT_TEXT, 1, Qt::AscendingOrder},  // the last sort column again
    };
    for (const auto& sort : sorts) {
        list.SortByColumn(sort.column, sort.flags);
        EXPECT_TRUE(list.GetHeader()->isSortIndicatorShown());
        EXPECT_EQ(list.GetHeader()->sortIndicatorSection(), sort.shown);
        EXPECT_EQ(list.GetHeader()->sortIndicatorOrder(), sort.order);
    }
    list.OnColumnClick(0);
    EXPECT_TRUE(list.GetHeader()->isSortIndicatorShown());
    EXPECT_EQ(list.GetHeader()->sortIndicatorSection(), 0);
}

TEST_F(ListCtrlBaseTest, HeadingsStandOverTheirColumnsLikeTheirTexts)
{
    TestList list;
    // The constructor's two columns have to go first, because the checks below pair column 0 to 2
    // with the entries of the table.
    list.DeleteAll();
    const struct {
        int format;
        Qt::Alignment side;
    } columns[] = {
        {CListCtrlBase::LVCFMT_LEFT, Qt::AlignLeft},
        {CListCtrlBase::LVCFMT_RIGHT, Qt::AlignRight},
        {CListCtrlBase::LVCFMT_CENTER, Qt::AlignHCenter},
    };
    for (const auto& column : columns)
        list.InsertColumn(list.GetColumnCount(), "Heading", column.format);
    list.Fill({{"a", "1"}});
    // Sorting puts the arrow into the middle heading, which must not change its alignment.
    list.SortByColumn(1, CListCtrlBase::SORT_TEXT);
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        const auto heading = list.model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        const auto cell = list.model()->data(list.model()->index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The mask drops the vertical part of the alignment; the next check compares heading and
        // cell in full.
        EXPECT_EQ(heading & Qt::AlignHorizontal_Mask, columns[column].side);
        EXPECT_EQ(heading, cell);
    }
}

TEST_F(ListCtrlBaseTest, RowImagesAreDrawnForTheScreensPixelRatio)
{
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const int id : {IDB_CHECK_OFF, IDB_CHECK_ON, IDB_RADIO_ON, IDB_CHECK_ON_DISABLED, IDI_SORT_UP}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", image " << id);
            // The logical size stays 16 x 16 while the pixel count grows with the ratio: at 1.5
            // the image has 24 x 24 pixels.
            const QPixmap image = LoadBitmapResource(id, ratio);
            EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(16, 16));
            EXPECT_EQ(image.size(), QSize(qRound(16 * ratio), qRound(16 * ratio)));
            EXPECT_EQ(image.devicePixelRatio(), ratio);
        }
    }
    // Drawn, not enlarged: the double-size check mark has edges a plain one
    // scaled up cannot have (a pixel unlike both its 2 x 2 block neighbours).
    const QImage fine = LoadBitmapResource(IDB_CHECK_ON, 2.0).toImage();
    // In an image enlarged by repeating pixels, the four pixels of each 2 x 2 block are equal.
    // Comparing the upper left with the lower right pixel of each block finds a difference only in
    // finer drawing, and one such block is enough.
    bool finerThanDoubledPixels = false;
    for (int y = 0; y + 1 < fine.height(); y += 2)
        for (int x = 0; x + 1 < fine.width(); x += 2)
            finerThanDoubledPixels |= fine.pixel(x, y) != fine.pixel(x + 1, y + 1);
    EXPECT_TRUE(finerThanDoubledPixels);

    // The image list is set up for 16 x 16, yet must keep all 32 x 32 pixels of the double-size
    // image along with its ratio.
    CImageListBase images(16, 16);
    const int index = images.Add(LoadBitmapResource(IDB_CHECK_ON, 2.0));
    EXPECT_EQ(images.GetImage(index).size(), QSize(32, 32));
    EXPECT_EQ(images.GetImage(index).deviceIndependentSize().toSize(), QSize(16, 16));
}

TEST_F(ListCtrlBaseTest, ListOfThirtyRowsPassesTheWindowChecks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("&Loudspeakers:");
    // Created without a parent; adding the label and the list to the layout makes the window their
    // owner.
    auto* list = new TestList;
    label->setBuddy(list);
    layout->addWidget(label);
    layout->addWidget(list);
    std::vector<ListRow> rows;
    // The values come out of order, so that the sort has work to do: row 5 gives 35 cm, row 6
    // gives 42 % 40 = 2 cm. No two of the thirty are equal.
    for (int row = 1; row <= 30; ++row)
        rows.push_back({"Loudspeaker " + std::to_string(row), std::to_string(row * 7 % 40) + " cm"});
    list->Fill(rows);
    list->ShowCheckImages(true);
    list->SortByColumn(1, CListCtrlBase::SORT_TEXT);
    // Thirty rows do not fit into this height, so the list is checked while it has to scroll.
    window.resize(360, 300);
    window.show();
    list->AutoSizeColumns(true);
    EXPECT_TRUE(UiCheck::LooksRight(window));
}

TEST_F(ListCtrlBaseTest, ContextMenuOffersSortingOnlyBelowItemsOfTheList)
{
    TestList list;
    list.Fill({{"b", "1"}, {"a", "2"}});

    // A menu without entries of its own gets no sort entries either.
    QMenu empty;
    list.AppendSortEntries(empty);
    EXPECT_TRUE(empty.actions().isEmpty());

    QMenu menu;
    menu.addAction("Delete");
    // The command of a sort entry is SORT_COMMAND plus its column, so this chooses "Value".
    CResponder::Instance().ScriptResult(CListCtrlBase::SORT_COMMAND + 1);
    // The list carries out a sort command itself and returns 0, so the caller has no command left
    // to handle.
    EXPECT_EQ(list.ShowContextMenu(&menu, QPoint(-1, -1)), 0);
    ASSERT_EQ(menu.actions().size(), 3);
    QMenu* submenu = menu.actions()[2]->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(menu.actions()[2]->text(), "Sort b&y");
    ASSERT_EQ(submenu->actions().size(), 2);
    EXPECT_EQ(submenu->actions()[0]->text(), "&Name");
    EXPECT_EQ(submenu->actions()[1]->text(), "&Value");
    EXPECT_EQ(list.Column(1), (std::vector<std::string>{"1", "2"}));

    TestList single;
    // With one column left there is nothing to choose between, so a plain entry naming the column
    // takes the place of the submenu.
    single.DeleteColumn(1);
    // Entries without a command handler are greyed when a menu opens; the sort entry is not.
    const std::unique_ptr<QMenu> popup(NewPopupMenu());
    QMenu& singleMenu = *popup;
    AppendMenuItem(&singleMenu, MF_STRING, 4242, "Open");
    single.AppendSortEntries(singleMenu);
    // The greying hangs on this signal, so emitting it brings the entries up to date without
    // opening the menu.
    emit singleMenu.aboutToShow();
    EXPECT_FALSE(singleMenu.actions().front()->isEnabled());
    EXPECT_TRUE(singleMenu.actions().back()->isEnabled());
    EXPECT_EQ(singleMenu.actions().back()->text(), "Sort b&y Name");
    EXPECT_EQ(singleMenu.actions().back()->data().toInt(), CListCtrlBase::SORT_COMMAND);

    QMenu noSort;
    noSort.addAction("Open");
    // A list that may not be sorted by its header offers no sort entries, so only "Open" remains.
    list.SetNoSortHeader(true);
    list.AppendSortEntries(noSort);
    EXPECT_EQ(noSort.actions().size(), 1);
}

// Returns the point in the viewport where a click hits the tick image of a row: half the check
// area's width from the left, at the row's middle height. Only the vertical position is taken from
// the cell rectangle.
QPoint CheckArea(TestList& list, int row)
{
    return QPoint(CListCtrlBase::CHECK_AREA_WIDTH / 2, list.GetCellRect(row, -1).center().y());
}

TEST_F(ListCtrlBaseTest, CheckImagesToggleByClickAndSpaceUnlessTheRowIsDisabled)
{
    TestList list;
    list.Fill({{"a", ""}, {"b", ""}, {"c", ""}});
    list.ShowCheckImages(true);
    list.resize(300, 200);
    list.show();
    list.SetItemEnabled(2, false);

    EXPECT_EQ(list.GetItemIconId(0), IDB_CHECK_OFF);
    // The click goes to the viewport, as the point is in its coordinates; keys go to the list
    // itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 0));
    EXPECT_TRUE(list.GetItemCheck(0));
    EXPECT_EQ(list.GetItemIconId(0), IDB_CHECK_ON);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 0));
    EXPECT_FALSE(list.GetItemCheck(0));

    // The space bar acts on the selected row, so row 0 must keep its state.
    list.SelectRow(1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.GetItemCheck(1));
    EXPECT_FALSE(list.GetItemCheck(0));

    // A click on a disabled row still selects it but leaves its tick alone.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 2));
    EXPECT_FALSE(list.GetItemCheck(2));
    EXPECT_EQ(list.GetSelectedRow(), 2);
    EXPECT_EQ(list.GetItemIconId(2), IDB_CHECK_OFF_DISABLED);
    // Being disabled only blocks the user: the program can still set the tick, and the image
    // changes to the disabled ticked one.
    list.SetItemCheck(2, true);
    EXPECT_EQ(list.GetItemIconId(2), IDB_CHECK_ON_DISABLED);
}

TEST_F(ListCtrlBaseTest, RadioImagesKeepOneRowChecked)
{
    TestList list;
    list.Fill({{"a", ""}, {"b", ""}, {"c", ""}});
    // Ticking a row in this mode clears the one ticked before, so after clicks on rows 0 and 2
    // only row 2 is left.
    list.SetRadioMode(true);
    list.ShowCheckImages(true);
    list.resize(300, 200);
    list.show();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 2));
    EXPECT_FALSE(list.GetItemCheck(0));
    EXPECT_TRUE(list.GetItemCheck(2));
    EXPECT_EQ(list.GetItemIconId(2), IDB_RADIO_ON);
    EXPECT_EQ(list.GetItemIconId(1), IDB_RADIO_OFF);

    // A click on the checked row clears it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 2));
    EXPECT_FALSE(list.GetItemCheck(2));
}

// A reader finds a ticked list's rows as check boxes, ticked as drawn, and
// hears every change of a tick, by the space bar, a click or its action; a
// disabled row stays as it is, and a list not shown tells nothing.
TEST_F(ListCtrlBaseTest, TickedRowsReadAsCheckBoxesAndTellEveryChange)
{
    TestList list;
    list.Fill({{"a", "1"}, {"b", ""}, {"c", "3"}});
    // Asked for before the list shows ticks, so that its accessible object already exists when the
    // rows become check boxes.
    QAccessibleInterface* before = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(before, nullptr);
    // Ticks that come after a reader met the list are read too.
    list.ShowCheckImages(true);
    list.resize(300, 200);
    list.show();
    list.SetItemEnabled(2, false);
    list.SetItemCheck(2, true);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(view, nullptr);
    // The children are numbered row by row, with the headings as the first row. With two columns,
    // row 1, column 0 is child (1 + 1) * 2 + 0 = 4.
    const auto cell = [&](int row, int column) { return view->child((row + 1) * list.GetColumnCount() + column); };
    std::vector<QAccessibleInterface*> told;
    // Notes the cell of each state change that concerns the tick and passes over other events. The
    // function holds a reference to a local vector, so it must be removed before the test returns.
    MFCUtil::ListenToReader([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::StateChanged &&
            static_cast<QAccessibleStateChangeEvent&>(event).changedStates().checked)
            told.push_back(event.accessibleInterface());
    });

    // Only the first column reads as a check box; the second must still be a table cell that knows
    // its column.
    for (int row = 0; row < list.GetRowCount(); ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(cell(row, 0), nullptr);
        EXPECT_EQ(cell(row, 0)->role(), QAccessible::CheckBox);
        EXPECT_TRUE(bool(cell(row, 0)->state().checkable));
        EXPECT_EQ(bool(cell(row, 0)->state().checked), list.GetItemCheck(row));
        EXPECT_EQ(cell(row, 0)->text(QAccessible::Name).toStdString(), list.rows[std::size_t(row)].first);
        EXPECT_EQ(bool(cell(row, 0)->state().disabled), row == 2);
        ASSERT_NE(cell(row, 1)->tableCellInterface(), nullptr);
        EXPECT_EQ(cell(row, 1)->tableCellInterface()->columnIndex(), 1);
    }
    EXPECT_EQ(view->indexOfChild(cell(1, 0)), 2 * list.GetColumnCount());

    list.SelectRow(1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.GetItemCheck(1));
    EXPECT_TRUE(bool(cell(1, 0)->state().checked));
    // Exactly one event for one key press: neither a repeated one nor one for another row.
    EXPECT_EQ(told, std::vector<QAccessibleInterface*>{cell(1, 0)});
    told.clear();
    // The click ticks row 0 and the toggle action clears it again, so the same cell is reported
    // twice.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckArea(list, 0));
    ASSERT_NE(cell(0, 0)->actionInterface(), nullptr);
    cell(0, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(list.GetItemCheck(0));
    EXPECT_EQ(told, (std::vector<QAccessibleInterface*>{cell(0, 0), cell(0, 0)}));
    told.clear();
    // Two cases that must stay silent: the space bar on the disabled row, which changes nothing,
    // and a tick changed by the program while the list is hidden.
    list.SelectRow(2);
    QTest::keyClick(&list, Qt::Key_Space);
    list.hide();
    list.SetItemCheck(1, false);
    EXPECT_TRUE(told.empty());
    // Replaces the listener with an empty one, since the old one refers to variables of this test.
    MFCUtil::ListenToReader({});
}

TEST_F(ListCtrlBaseTest, GreyedCellsAndTheEmptyListText)
{
    // Disables a single cell, so its colours can be compared with those of its enabled neighbour
    // in the same row.
    struct GreyList : TestList {
        bool IsCellDisabled(int row, int column) override { return row == 0 && column == 1; }
    } list;
    list.Fill({{"a", "1"}});
    const QAbstractItemModel* model = list.model();
    const QColor normal = model->index(0, 0).data(Qt::ForegroundRole).value<QColor>();
    const QColor grey = model->index(0, 1).data(Qt::ForegroundRole).value<QColor>();
    EXPECT_NE(normal, grey);
    EXPECT_EQ(grey, list.palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), list.palette().color(QPalette::Button));
    // The background of a disabled cell depends on the grid: the button colour without lines, the
    // normal base colour with them.
    list.SetGridLines(true);
    EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), list.palette().color(QPalette::Base));

    list.SetEmptyText("No sources.");
    list.resize(200, 120);
    const QImage withRow = list.viewport()->grab().toImage();
    list.DeleteRow(0);
    const QImage empty = list.viewport()->grab().toImage();
    EXPECT_NE(withRow, empty);
    // The pictures above differ already because the row is gone. Removing the text from the still
    // empty list shows that the text itself was drawn.
    list.SetEmptyText("");
    EXPECT_NE(list.viewport()->grab().toImage(), empty);
}

TEST_F(ListCtrlBaseTest, KeysWrapAroundAndDeletionSelectsANeighbour)
{
    // The Delete key only removes rows that CanDeleteRow allows, so the test list has to permit
    // it.
    struct DeletingList : TestList {
        bool CanDeleteRow(int) override { return true; }
    } list;
    list.Fill({{"a", ""}, {"b", ""}, {"c", ""}});
    list.SelectRow(0);
    // Up from the first row goes to the last, and Down from there returns to the first.
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.GetSelectedRow(), 2);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetSelectedRow(), 0);

    list.SelectRow(1);
    // With "b" gone the selection stays at index 1, which is now "c". When that last row goes as
    // well, the selection moves back to row 0.
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.Column(0), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.GetSelectedRow(), 1);

    list.DeleteItem(1);
    EXPECT_EQ(list.GetSelectedRow(), 0);

    char buffer[4];
    ListRow longRow{"longer", ""};
    list.AddItem(&longRow);
    // "longer" does not fit into four bytes: three characters and the terminating zero are stored,
    // and the result is 4, the number of bytes filled.
    EXPECT_EQ(list.GetItemText(1, -1, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "lon");
}

TEST_F(ListCtrlBaseTest, FindsTheNextEditableCellAcrossRowsBothWays)
{
    TestList list;
    list.Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // Bits 0 and 1 make both columns editable; by default only the second is.
    list.editableColumns = 0x3;
    list.resize(300, 200);
    list.show();
    struct Step {
        int row;
        int column;
        bool backwards;
        int nextRow;
        int nextColumn;
    };
    // The search runs through a row and then on to the next, and wraps at both ends: forwards from
    // (2, 1) to (0, 0), backwards from (0, 0) to (2, 1).
    const Step steps[] = {{0, 0, false, 0, 1}, {0, 1, false, 1, 0}, {2, 1, false, 0, 0},
                          {0, 0, true, 2, 1},  {1, 0, true, 0, 1}};
    for (const Step& step : steps) {
        // The search starts from the cell being edited, not from the variables passed in, which
        // are 0 in each pass and only receive the result.
        list.EditCell(step.row, step.column);
        int row = 0;
        int column = 0;
        list.FindNextEditableCell(row, column, step.backwards);
        EXPECT_EQ(row, step.nextRow);
        EXPECT_EQ(column, step.nextColumn);
        GetCurrentCellEdit()->CancelEdit();
    }

    TestList single;
    single.Fill({{"a", "1"}});
    single.EditCell(0, 1);
    int row = 0;
    int column = 0;
    // The only editable cell is the one being edited, so there is no next one and both results
    // become -1.
    single.FindNextEditableCell(row, column, false);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
}

TEST_F(ListCtrlBaseTest, TakesThePlaceOfAPlaceholderAndSizesItsColumns)
{
    CWndBase dialog;
    auto* placeholder = new QLabel(&dialog);
    placeholder->setGeometry(5, 6, 200, 100);
    SetControlId(placeholder, 1010);
    auto* list = new TestList;
    // The list takes over the placeholder's parent, control id and geometry.
    ASSERT_TRUE(list->CreateFromPlaceholder(dialog, 1010));
    // The placeholder is deleted later through the event queue. Once that is done, the id can only
    // lead to the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetDlgItem(&dialog, 1010), list);
    EXPECT_EQ(list->geometry(), QRect(5, 6, 200, 100));
    // No control has the id 1011, so there is nothing to replace and the call reports failure.
    EXPECT_FALSE(list->CreateFromPlaceholder(dialog, 1011));

    list->Fill({{"a", "a much longer value text"}});
    const QFontMetrics metrics(list->font());
    list->AutoSizeColumns(false);
    // Without the headings, the longest cell text alone sets the width, plus a fixed margin of 18
    // pixels.
    EXPECT_EQ(list->columnWidth(1), metrics.horizontalAdvance("a much longer value text") + 18);
    list->SortByColumn(0, CListCtrlBase::SORT_TEXT);
    list->ShowCheckImages(true);
    list->AutoSizeColumns(true);
    // With the headings counted, "Name" is wider than the cell text "a" and decides. The check
    // area is added because the ticks stand in the first column.
    EXPECT_EQ(list->columnWidth(0), metrics.horizontalAdvance("Name") + 5 + 26 + CListCtrlBase::CHECK_AREA_WIDTH + 18);
}

TEST_F(ListCtrlBaseTest, TitleCapitalisesEveryWord)
{
    TestList list;
    list.setWindowTitle("speaker  distances\tof room");
    // The first letter of each word is raised, even in "of", while the double space and the tab
    // stay as they are.
    EXPECT_EQ(list.GetTitle(), "Speaker  Distances\tOf Room");
}

}  // namespace
