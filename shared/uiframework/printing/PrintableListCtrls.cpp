#include "uiframework/printing/PrintableListCtrls.h"

#include "uiframework/lists/ListCtrlBase.h"

#include <QPainter>

#include <algorithm>

namespace MFCUtil {

namespace {

constexpr int COLUMN_SPACING = 200;

}  // namespace

CPrintableListCtrls::CPrintableListCtrls(const Util::Vector<CListCtrlBase*>& lists) : lists(lists) {}

bool CPrintableListCtrls::PreparePrinting()
{
    bool prepared = true;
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
    return true;
}

// Counting starts where printing starts, below the page header; counting from
// the top of the page would let the lists of the last pages go unprinted.
int CPrintableListCtrls::GetPageCount()
{
    return CountPages(2, &printColumns);
}

void CPrintableListCtrls::PrintPage()
{
    PrintHeader("");
    PrintColumns(printColumns > 0 ? printColumns : 2);
}

std::vector<CPrintableListCtrls::Placement> CPrintableListCtrls::LayOut(int columns, int startY, int& columnWidth)
{
    columns = std::clamp(columns, 1, 9);
    const QRect page = GetPrintContext().drawRect;
    columnWidth = (page.width() - (columns - 1) * COLUMN_SPACING) / columns;
    const int laterStart = page.top() + PRINT_HEADER_HEIGHT;
    int columnStart = startY < 0 ? laterStart : startY;
    int pageNumber = 1;
    int column = 0;
    int y = columnStart;
    std::vector<Placement> placements;
    for (CListCtrlBase* list : lists) {
        const int height = list->GetPrintHeight(columnWidth);
        const int spaced = y > columnStart ? y + 2 * list->GetPrintGap() : y;
        if (spaced + height > page.bottom() + 1 && y > columnStart) {
            if (++column == columns) {
                column = 0;
                ++pageNumber;
                columnStart = laterStart;
            }
            y = columnStart;
        } else {
            y = spaced;
        }
        placements.push_back({list, pageNumber, column, y});
        y += height;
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
        if (placement.page > info.currentPage)
            break;
        if (placement.page < info.currentPage)
            continue;
        const int x = info.drawRect.left() + placement.column * (columnWidth + COLUMN_SPACING);
        placement.list->PrintList(*info.painter, x, placement.y, x + columnWidth, info.drawRect.bottom() + 1);
    }
}

}  // namespace MFCUtil
