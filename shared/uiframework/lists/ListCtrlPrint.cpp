// Printing of a list control as a table: title, heading band, rows in
// alternating colours and a grid.

#include "uiframework/lists/ListCtrlBase.h"

#include "foundation/WinUtil.h"
#include "uiframework/core/Text.h"

#include <QAbstractItemModel>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <numeric>
#include <vector>

namespace MFCUtil {

namespace {

// A COLORREF keeps red in its lowest byte, so the literals read backwards from the usual RGB
// order: 0xCCFFFF has red and green 0xFF and blue 0xCC, a light yellow. Grey is worked out here
// only in a preview of a printer set to greyscale; in all other cases the colour goes out
// unchanged.
QColor PrintColour(WinUtil::COLORREF colour)
{
    const CPrintInfo& info = GetPrintContext();
    if (info.preview && info.printer && info.printer->colorMode() == QPrinter::GrayScale)
        colour = WinUtil::ToGrey(colour);
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QFont VerdanaFont(int points, bool heavy)
{
    QFont like;
    like.setWeight(heavy ? QFont::Bold : QFont::Normal);
    QFont font;
    CreatePrintFont(font, "Verdana", points, &like);
    return font;
}

// The texts of two joined cells as one run, placed where the first would end
// right-aligned and the second begin left-aligned at their common edge, and
// kept within the cells.
void DrawJoinedCells(QPainter& painter, const QRect& cells, int edge, int verticalFlags, const QString& first,
                     const QString& second)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const QString joined = first + second;
    const int width = metrics.horizontalAdvance(joined);
    // With cells from 0 to 100, the edge at 50 and texts 10 and 60 wide, the run would start at 40
    // and end at 110, so it is moved back to 30. The inner max keeps the upper limit from falling
    // below the lower one when the run is wider than both cells, as std::clamp requires; the run
    // then starts at the left.
    const int start = std::clamp(edge - metrics.horizontalAdvance(first), cells.left(),
                                 std::max(cells.left(), cells.right() + 1 - width));
    painter.drawText(QRect(start, cells.top(), cells.right() + 1 - start, cells.height()),
                     verticalFlags | Qt::AlignLeft | Qt::TextSingleLine, joined);
}

}  // namespace

// Outside a print job the widget's own vertical resolution stands in, so 96 dots per inch give 12.
// Row text size, least row height and cell padding are all derived from this value.
int CListCtrlBase::GetPrintGap() const
{
    const CPrintInfo& info = GetPrintContext();
    const int dpi = info.painter ? int(PRINT_UNITS_PER_INCH) : logicalDpiY();
    return dpi / 8;
}

// Answers 0 when no print job has a painter, as there is nothing to measure with. The fixed title
// only reserves the height of a short title line.
int CListCtrlBase::GetPrintHeight(int width)
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return 0;
    return LayOutTable(*info.painter, QRect(0, 0, width, info.drawRect.height()), "XXX", false);
}

int CListCtrlBase::PrintList(QPainter& painter, int left, int top, int right, int bottom, const Util::String* title)
{
    // The right and bottom passed in lie just outside the table, while QRect's corners lie inside
    // it, hence the two subtractions; LayOutTable adds them back. No nextRow is passed, so the
    // rows are not stopped at the bottom.
    return LayOutTable(painter, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), title ? *title : GetTitle(),
                       true);
}

int CListCtrlBase::PrintListPart(QPainter& painter, const QRect& area, int firstRow, int& nextRow, bool draw)
{
    return LayOutTable(painter, area, GetTitle(), draw, firstRow, &nextRow);
}

// A list longer than a page goes on over the next pages, each with the
// header, the table's title and the headings.
int CListCtrlBase::GetPageFirstRow(int page)
{
    CPrintInfo& info = GetPrintContext();
    const QRect area = info.drawRect.adjusted(0, PrintContentTop() - info.drawRect.top(), 0, 0);
    int row = 0;
    for (int counted = 1; counted < page && row < GetRowCount(); ++counted)
        LayOutTable(*info.painter, area, GetTitle(), false, row, &row);
    return row;
}

int CListCtrlBase::GetPageCount()
{
    if (!GetPrintContext().painter)
        return 1;
    int pages = 1;
    // Every call starts again from the first row, so three pages take 1 + 2 + 3 = 6 layouts; the
    // kept text measurements carry that cost. An empty list still counts as one page.
    while (GetPageFirstRow(pages + 1) < GetRowCount())
        ++pages;
    return pages;
}

void CListCtrlBase::PrintPage()
{
    CPrintInfo& info = GetPrintContext();
    if (!info.painter)
        return;
    PrintHeader(GetTitle());
    // The value is not used afterwards, but passing its address is what makes LayOutTable stop at
    // the bottom of the page.
    int nextRow = 0;
    LayOutTable(*info.painter, info.drawRect.adjusted(0, PrintContentTop() - info.drawRect.top(), 0, 0), GetTitle(), true,
                GetPageFirstRow(info.currentPage), &nextRow);
}

namespace {

// The fonts of a printed table and the padding of its cells, from the list's
// print gap.
struct TableFonts {
    explicit TableFonts(int gap) : heading(VerdanaFont(12, false)), row(VerdanaFont(1, false)), padding(gap / 5)
    {
        // The pixel size replaces the 1 point given above, so row text scales with the gap. It is
        // held at 1 or more because Qt does not accept a pixel size of zero.
        row.setPixelSize(std::max(1, gap));
    }
    QFont heading;
    QFont row;
    int padding;
};

// The widest word of the text: narrower, a column would cut it. Words are
// found by a plain walk: a table's layout measures every cell of every
// column, page after page.
int WidestWord(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    // Each round skips spaces, then runs to the end of the word. After trailing spaces both
    // indexes stand at the end of the text, so no word is measured and the loop finishes.
    for (qsizetype at = 0, end = 0; at < text.size(); at = end) {
        while (at < text.size() && text[at].isSpace())
            ++at;
        for (end = at; end < text.size() && !text[end].isSpace();)
            ++end;
        if (end > at)
            widest = std::max(widest, metrics.horizontalAdvance(text.sliced(at, end - at)));
    }
    return widest;
}

}  // namespace

// Columns as wide as their texts on one line, each heading and cell with its
// padding, the table's spare width shared out in proportion. When the texts
// do not fit, a column that needs less than an equal share of what is left
// keeps its width, and the wide ones share the rest, so names get the room
// while narrow columns stay narrow; no column is narrower than its widest
// word, so texts wrap between words; the table stays within the width.
void CListCtrlBase::PrintColumnNeeds(QPainter& painter, const QFont& headingFont, const QFont& rowFont, int padding,
                                     std::vector<int>& needed, std::vector<int>& least)
{
    const int columns = std::max(0, GetColumnCount());
    // The metrics are made for the painter's device, as the same font has other widths at another
    // resolution.
    const QFontMetrics headingMetrics(headingFont, painter.device());
    const QFontMetrics rowMetrics(rowFont, painter.device());
    // Large enough that no text is limited by it; without a wrap flag, a text breaks only at its
    // own line breaks.
    const QRect unbounded(0, 0, 1 << 20, 1 << 20);
    const QPaintDevice* device = painter.device();
    const QString measuring = rowFont.key() + QLatin1Char('@') +
                              QString::number(device ? device->logicalDpiX() : 0) + QLatin1Char('x') +
                              QString::number(device ? device->logicalDpiY() : 0);
    // The kept widths hold for one row font at one resolution only, so a change of either drops
    // them all. Headings use another font and are therefore measured each time and never stored
    // here.
    if (measuring != measuredFor) {
        measuredTexts.clear();
        measuredFor = measuring;
    }
    needed.assign(static_cast<std::size_t>(columns), 0);
    least.assign(static_cast<std::size_t>(columns), 0);
    for (int column = 0; column < columns; ++column) {
        const QString heading = model()->headerData(column, Qt::Horizontal).toString();
        int widest = heading.isEmpty() ? 0 : headingMetrics.boundingRect(unbounded, 0, heading).width();
        int word = WidestWord(headingMetrics, heading);
        for (int row = 0; row < GetRowCount(); ++row) {
            if (!IsRowPrinted(row))
                continue;
            const QString cell = ToQString(GetCellText(row, column));
            if (cell.isEmpty())
                continue;
            auto measured = measuredTexts.constFind(cell);
            if (measured == measuredTexts.constEnd())
                measured = measuredTexts.insert(
                    cell, {rowMetrics.boundingRect(unbounded, 0, cell).width(), WidestWord(rowMetrics, cell)});
            widest = std::max(widest, measured->width);
            word = std::max(word, measured->widestWord);
        }
        needed[column] = widest + 2 * padding + 1;
        // The two widths are measured in different ways, so a single word may come out wider than
        // its whole text. The minimum keeps least from exceeding needed, which PrintColumnWidths
        // relies on when it subtracts them. With a text of 40, a word of 25 and padding 2, needed
        // is 45 and least is 30.
        least[column] = std::min(needed[column], word + 2 * padding + 1);
    }
}

// The device key is cleared along with the texts, so the next job starts measuring afresh.
void CListCtrlBase::EndPrinting()
{
    measuredTexts.clear();
    measuredFor.clear();
}

int CListCtrlBase::GetPrintLeastWidth(QPainter& painter)
{
    const TableFonts fonts(GetPrintGap());
    std::vector<int> needed;
    std::vector<int> least;
    PrintColumnNeeds(painter, fonts.heading, fonts.row, fonts.padding, needed, least);
    return std::accumulate(least.begin(), least.end(), 0);
}

std::vector<int> CListCtrlBase::PrintColumnWidths(QPainter& painter, int width, const QFont& headingFont,
                                                  const QFont& rowFont, int padding)
{
    const int columns = GetColumnCount();
    if (columns <= 0)
        return {};
    std::vector<int> needed;
    std::vector<int> least;
    PrintColumnNeeds(painter, headingFont, rowFont, padding, needed, least);

    std::vector<int> widths(needed.size());
    long long total = 0;
    long long leastTotal = 0;
    for (int column = 0; column < columns; ++column) {
        total += needed[column];
        leastTotal += least[column];
    }
    if (total <= width) {
        long long given = 0;
        for (int column = 0; column < columns; ++column) {
            // The total cannot be zero, since each column needs at least 1. With needs of 30 and
            // 70 in a width of 151, the spare 51 is split into 15 and 35 after rounding down; the
            // 1 left over goes to the last column below, giving 45 and 106.
            widths[column] = static_cast<int>(needed[column] + (width - total) * needed[column] / total);
            given += widths[column];
        }
        widths.back() += static_cast<int>(width - given);
        return widths;
    }
    // Every column has its widest word, unless even the words do not fit,
    // when the wide columns cut theirs; the room left over goes first to the
    // columns that want less than an equal share of it.
    if (leastTotal > width) {
        // With no least widths, each column competes with its whole need for the whole width, and
        // the room to share cannot start out negative because of the words.
        std::fill(least.begin(), least.end(), 0);
        leastTotal = 0;
    }
    std::vector<bool> settled(needed.size(), false);
    int left = width - static_cast<int>(leastTotal);
    int open = columns;
    // Width 100, needs 20, 60, 90 and least widths 10, 20, 30 leave 40 to share, 13 each. Only the
    // first column wants that little (10) and settles at 20. The next share is 30 / 2 = 15, nobody
    // settles and the loop ends. As a settled column takes no more than its share, the share never
    // shrinks, and passes repeat until none settles.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const int share = left / open;
        for (int column = 0; column < columns; ++column) {
            const int wanted = needed[column] - least[column];
            if (!settled[column] && wanted <= share) {
                settled[column] = true;
                widths[column] = needed[column];
                left -= wanted;
                --open;
                changed = true;
            }
        }
    }
    for (int column = 0, shared = 0; column < columns; ++column) {
        if (settled[column])
            continue;
        // Continuing the same numbers, the open columns get 20 + 15 and 30 + 15, so the widths 20,
        // 35 and 45 fill the 100 exactly. The last open column also takes the remainder of the
        // division. At least one column stays open here, because the needs together exceed the
        // width.
        widths[column] = least[column] + left / open + (++shared == open ? left % open : 0);
    }
    return widths;
}

// Measuring and drawing share this one path, and draw only suppresses the output, so a measured
// height and the page breaks agree with what is later drawn. The painter's state is restored at
// the end either way.
int CListCtrlBase::LayOutTable(QPainter& painter, const QRect& area, const Util::String& title, bool draw, int firstRow,
                               int* nextRow)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    const int left = area.left();
    const int right = area.right() + 1;
    const int bottom = area.bottom() + 1;
    const int columns = GetColumnCount();
    const int gap = GetPrintGap();
    const TableFonts fonts(gap);
    const int padding = fonts.padding;
    const QFont& headingFont = fonts.heading;
    const QFont& rowFont = fonts.row;
    const std::vector<int> widths = PrintColumnWidths(painter, right - left, headingFont, rowFont, padding);
    // One entry more than there are columns: the last is the right edge of the table, which a join
    // of the last two columns reads.
    std::vector<int> columnLeft(static_cast<std::size_t>(columns) + 1, left);
    for (int column = 0; column < columns; ++column)
        columnLeft[column + 1] = columnLeft[column] + widths[column];
    const QColor headerColour = PrintColour(0xFFFFCC);
    // The colour follows the row's index in the list, not its place on the page, so a row keeps
    // its colour wherever a page begins; leaving out a row can put two equal bands together.
    const QColor rowColours[2] = {PrintColour(0xFFFFFF), PrintColour(0xCCFFFF)};

    auto measure = [&](const QRect& space, int flags, const QString& text) {
        return text.isEmpty() ? 0 : painter.boundingRect(space, flags, text).height();
    };
    auto text = [&](const QRect& space, int flags, const QString& content) {
        if (draw)
            painter.drawText(space, flags, content);
    };
    auto line = [&](int x1, int y1, int x2, int y2) {
        if (draw)
            painter.drawLine(x1, y1, x2, y2);
    };
    auto columnRect = [&](int column, int top, int height, int inset) {
        return QRect(columnLeft[column] + inset, top, widths[column] - 2 * inset, height);
    };

    int y = area.top();
    painter.setFont(VerdanaFont(14, true));
    const QRect titleSpace(left, y, right - left, bottom - y);
    const int titleFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    text(titleSpace, titleFlags, ToQString(title));
    y += measure(titleSpace, titleFlags, ToQString(title));
    const int tableTop = y;

    painter.setFont(headingFont);
    const int rows = GetRowCount();
    int headerHeight = 0;
    // The empty-list text takes the place of the headings, and its height is counted as theirs so
    // that the result includes it. No grid is drawn in this case.
    if (rows == 0) {
        const QRect space(left, tableTop, right - left, std::max(0, bottom - tableTop));
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        text(space, flags, ToQString(GetEmptyText()));
        headerHeight = measure(space, flags, ToQString(GetEmptyText()));
    } else {
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        for (int column = 0; column < columns; ++column) {
            const QString heading = model()->headerData(column, Qt::Horizontal).toString();
            headerHeight =
                std::max(headerHeight, measure(columnRect(column, tableTop, 1 << 20, padding), flags, heading));
        }
        // When all headings are empty the height stays 0 and there is no band.
        if (headerHeight > 0) {
            headerHeight += 4;
            if (draw)
                painter.fillRect(QRect(left, tableTop, right - left, headerHeight), headerColour);
            for (int column = 0; column < columns; ++column)
                text(columnRect(column, tableTop, headerHeight, padding), flags,
                     model()->headerData(column, Qt::Horizontal).toString());
        }
    }
    y = tableTop + headerHeight;

    painter.setFont(rowFont);
    // Set in advance to mean that everything fitted; only the break below changes it.
    if (nextRow)
        *nextRow = rows;
    struct Join {
        int top;
        int bottom;
        int column;  // the column whose left edge the join covers
    };
    std::vector<Join> joins;
    bool anyRowPrinted = false;
    for (int row = firstRow; row < rows; ++row) {
        if (!IsRowPrinted(row))
            continue;
        // A row is at least one gap high, and otherwise as high as its tallest cell with padding
        // above and below: a text 14 high with padding 2 makes 18. The measuring rectangle is very
        // tall but has the column's real width, so wrapped lines are counted.
        int rowHeight = gap;
        for (int column = 0; column < columns; ++column)
            rowHeight = std::max(rowHeight, measure(columnRect(column, y, 1 << 20, padding),
                                                    GetPrintCellFormat(row, column),
                                                    ToQString(GetCellText(row, column))) +
                                                2 * padding);
        // The first printed row is accepted even if it is too tall for the area; otherwise paging
        // would stay on that row for ever. Since only a printed row can stop the page, hidden rows
        // at the end of the list do not cause an extra page.
        if (nextRow && anyRowPrinted && y + rowHeight > bottom) {
            *nextRow = row;
            break;
        }
        anyRowPrinted = true;
        // The band covers every line of a row whose texts wrap.
        if (draw)
            painter.fillRect(QRect(left, y, right - left, rowHeight), rowColours[row % 2]);
        // This line was already drawn as the bottom of the row above, but this row's band has just
        // painted over it.
        line(left, y, right, y);
        for (int column = 0; column < columns; ++column) {
            const int format = GetPrintCellFormat(row, column);
            if (column + 1 < columns && IsJoinedToNextCell(row, column)) {
                // Remembers the stretch of the common edge that the grid must leave open; the
                // vertical lines are drawn only after all rows.
                joins.push_back({y, y + rowHeight, column + 1});
                if (draw)
                    DrawJoinedCells(painter, QRect(columnLeft[column] + padding, y,
                                                   columnLeft[column + 2] - columnLeft[column] - 2 * padding, rowHeight),
                                    columnLeft[column + 1], format & ~Qt::AlignHorizontal_Mask,
                                    ToQString(GetCellText(row, column)), ToQString(GetCellText(row, column + 1)));
                // The right-hand cell has been drawn as part of the run, so it is skipped; a cell
                // can thus belong to one join only.
                ++column;
                continue;
            }
            text(columnRect(column, y, rowHeight, padding), format, ToQString(GetCellText(row, column)));
        }
        y += rowHeight;
        line(left, y, right, y);
    }

    if (rows > 0) {
        for (int column = 0; column <= columns; ++column) {
            const int x = column == columns ? right : columnLeft[column];
            const bool outer = column == 0 || column == columns;
            // A line that joined cells interrupt is drawn around them.
            int from = outer ? area.top() : tableTop;
            for (const Join& join : joins)
                if (join.column == column) {
                    // Joins were added from top to bottom, so the line can be drawn piece by
                    // piece: from 100 to 200 with a join at 130 to 148, it runs 100 to 130 and
                    // then 148 to 200.
                    line(x, from, x, join.top);
                    from = join.bottom;
                }
            line(x, from, x, y);
        }
        line(left, area.top(), right, area.top());
        line(left, tableTop, right, tableTop);
        line(left, tableTop + headerHeight, right, tableTop + headerHeight);
    }
    painter.restore();
    // The height used, title included, which is more than the area's height when the rows ran past
    // its bottom.
    return y - area.top();
}

}  // namespace MFCUtil
