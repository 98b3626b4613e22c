/*
 * Prints several lists as one job, flowing them through one or two columns per page and splitting
 * long ones between rows. LayOut decides where every part goes without drawing, and counting
 * pages, finding a page's title and printing each run it afresh, so they agree only while painter,
 * page rectangle and lists stay the same. GetPageCount also settles the number of columns and
 * keeps it in printColumns for PrintPage, so it should run before the pages are printed.
 */
#include "uiframework/printing/PrintableListCtrls.h"

#include "uiframework/lists/ListCtrlBase.h"

#include <QPainter>

#include <algorithm>

namespace MFCUtil {

namespace {

constexpr int COLUMN_SPACING = 200;  // print units

}  // namespace

// Every step of a job reaches the lists through these pointers, so they must outlive it.
CPrintableListCtrls::CPrintableListCtrls(const Util::Vector<CListCtrlBase*>& lists) : lists(lists) {}

bool CPrintableListCtrls::PreparePrinting()
{
    bool prepared = true;
    // The call stands before the && so that each list is prepared even after an earlier one has
    // refused.
    for (CListCtrlBase* list : lists)
        prepared = list->PreparePrinting() && prepared;
    return prepared;
}

void CPrintableListCtrls::BeginPrinting()
{
    for (CListCtrlBase* list : lists)
        list->BeginPrinting();
}

void CPrintableListCtrls::EndPrinting()
{
    for (CListCtrlBase* list : lists)
        list->EndPrinting();
}

void CPrintableListCtrls::PrepareDC()
{
    for (CListCtrlBase* list : lists)
        list->PrepareDC();
}

bool CPrintableListCtrls::CanPrint()
{
    // Holds even with no lists: the job is then one page with an untitled header.
    return true;
}

// Counting starts where printing starts, below the page header; counting from
// the top of the page would let the lists of the last pages go unprinted.
int CPrintableListCtrls::GetPageCount()
{
    // Two columns, unless a table would have to cut its words in one: small
    // paper prints its lists one below the other.
    int columns = 2;
    if (QPainter* painter = GetPrintContext().painter) {
        // This must match the width LayOut computes for two columns: a page 4600 wide gives (4600
        // - 200) / 2 = 2200.
        const int columnWidth = (GetPrintContext().drawRect.width() - COLUMN_SPACING) / 2;
        for (CListCtrlBase* list : lists)
            if (list->GetPrintLeastWidth(*painter) > columnWidth)
                columns = 1;
    }
    // Stores the columns really used, not those allowed: when nothing reaches the second column, 1
    // is kept and PrintPage gives the lists the full width.
    return CountPages(columns, &printColumns);
}

void CPrintableListCtrls::PrintPage()
{
    PrintHeader(GetSheetTitle(printColumns > 0 ? printColumns : 2));
    PrintColumns(printColumns > 0 ? printColumns : 2);
}

Util::String CPrintableListCtrls::GetSheetTitle(int columns)
{
    int columnWidth = 0;
    // Placements come in print order, so the first on the page names the sheet, even when it
    // continues a list from the page before.
    for (const Placement& placement : LayOut(columns, -1, columnWidth))
        if (placement.page == GetPrintContext().currentPage)
            return placement.list->GetTitle();
    return Util::String();
}

std::vector<CPrintableListCtrls::Placement> CPrintableListCtrls::LayOut(int columns, int startY, int& columnWidth)
{
    columns = std::clamp(columns, 1, 9);
    std::vector<Placement> placements;
    if (!GetPrintContext().painter)
        return placements;
    const QRect page = GetPrintContext().drawRect;
    columnWidth = (page.width() - (columns - 1) * COLUMN_SPACING) / columns;
    const int laterStart = PrintContentTop();
    // A startY of zero or more applies to every column of the first page only; nextColumn switches
    // to the later start when the page turns.
    int columnStart = startY < 0 ? laterStart : startY;
    int pageNumber = 1;
    int column = 0;
    int y = columnStart;
    const int bottom = page.bottom() + 1;
    QPainter& painter = *GetPrintContext().painter;
    // The rows from row on that fit from top; the first row left over.
    auto measure = [&](CListCtrlBase& list, int top, int row, int& next) {
        // The last argument false only measures; PrintColumns passes true to draw. next receives
        // the first row that did not fit.
        return list.PrintListPart(painter, QRect(page.left(), top, columnWidth, std::max(0, bottom - top)), row, next,
                                  false);
    };
    auto nextColumn = [&] {
        if (++column == columns) {
            column = 0;
            ++pageNumber;
            columnStart = laterStart;
        }
        y = columnStart;
    };
    for (CListCtrlBase* list : lists) {
        const int rows = list->GetRowCount();
        for (int row = 0;;) {
            // Fresh means that nothing stands in this column yet, so no gap is needed above the
            // list.
            const bool fresh = y <= columnStart;
            const int top = fresh ? y : y + 2 * list->GetPrintGap();
            int next = rows;
            const int height = measure(*list, top, row, next);
            if (next >= rows && top + height <= bottom) {
                placements.push_back({list, pageNumber, column, top, row, bottom});
                y = top + height;
                break;
            }
            if (!fresh) {
                // What fits a column whole starts the next one; a longer list
                // starts here when one of its rows fits.
                int freshNext = rows;
                const int freshHeight = measure(*list, columnStart, row, freshNext);
                // Moves on when the rest would fit whole in an empty column, or when not even one
                // row fits here. The retry starts in a fresh column and skips this test, so it
                // cannot loop.
                if ((freshNext >= rows && columnStart + freshHeight <= bottom) || top + height > bottom || next <= row) {
                    nextColumn();
                    continue;
                }
            }
            placements.push_back({list, pageNumber, column, top, row, bottom});
            // Without the check for next <= row, a row that fits no column would be tried again
            // for ever.
            if (next >= rows || next <= row) {
                // A single row taller than a column: printed as it is.
                y = top + height;
                break;
            }
            // If 30 of 50 rows fit, this part starts at row 0 and the next at row 30 in the
            // following column.
            row = next;
            nextColumn();
        }
    }
    return placements;
}

int CPrintableListCtrls::CountPages(int columns, int* columnsUsed, int startY)
{
    int columnWidth = 0;
    const std::vector<Placement> placements = LayOut(columns, startY, columnWidth);
    int pages = 1;
    int widest = 0;
    for (const Placement& placement : placements) {
        pages = std::max(pages, placement.page);
        widest = std::max(widest, placement.column);
    }
    // Columns count from 0, so the widest index plus one is the number used; with no placements
    // the answer is one column and one page.
    if (columnsUsed)
        *columnsUsed = widest + 1;
    return pages;
}

void CPrintableListCtrls::PrintColumns(int columns, int startY)
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return;
    int columnWidth = 0;
    const std::vector<Placement> placements = LayOut(columns, startY, columnWidth);
    for (const Placement& placement : placements) {
        // Page numbers do not decrease along the placements, so nothing further on belongs to this
        // page.
        if (placement.page > info.currentPage)
            break;
        if (placement.page < info.currentPage)
            continue;
        // With a left edge of 100 and columns 2200 wide, the second column starts at 100 + 2200 +
        // 200 = 2500.
        const int x = info.drawRect.left() + placement.column * (columnWidth + COLUMN_SPACING);
        int next = 0;
        // The part's last row is not stored; the same width and height as in measuring make the
        // list stop at the same row.
        placement.list->PrintListPart(*info.painter,
                                      QRect(x, placement.y, columnWidth, std::max(0, placement.bottom - placement.y)),
                                      placement.firstRow, next, true);
    }
}

}  // namespace MFCUtil
