/*
 * Builds report tables as markup, as a text grid or as CSV, driven by the lifetimes of nested
 * Table, Row and Cell objects. Outside markup a Cell reserves an entry in the current row record,
 * CollectText fills it, and the destructors complete the columns and print the row, or leave it
 * for the table's end. Rows and cells share the table's column counter, records and pending row
 * spans, so each row or cell must be closed before the next one opens.
 */
#include "foundation/XHTMLTable.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cstdlib>

namespace Util {
namespace XHTML {
namespace {

Attributes TableAttributes(const Attributes& attributes)
{
    return Attributes::Merge(Attributes::Merge(attributes, Attributes("border", "1")), Attributes("cellspacing", "0"));
}

// A span: the whole text as a positive integer, else 1.
unsigned ParseSpan(const String& text)
{
    int value = 0;
    return !text.empty() && text.ToInt(value) && value > 0 ? static_cast<unsigned>(value) : 1;
}

Attributes CellAttributes(const Row& row, const Attributes& attributes)
{
    // A missing "colspan" reads as 0 here, so only a real span or a header row brings in the
    // centred default.
    const bool centred = std::atoi(attributes.Get("colspan").c_str()) > 1 || row.IsHeader();
    return AddDefaultStyle(attributes, centred ? Style::Center : Style());
}

// Called from Row's base initialiser, so the check runs before the new element opens: the table
// itself must be the innermost open element, with no earlier row still open.
Writer& RowWriter(Table& table)
{
    Check(table.GetWriter().GetOpenElement() == &table);
    return table.GetWriter();
}

// The same check one level down: a cell cannot start while another cell of the row is open.
Writer& CellWriter(Row& row)
{
    Check(row.GetWriter().GetOpenElement() == &row);
    return row.GetWriter();
}

// RFC 4180: a field holding a comma, a double quote or a line break is quoted,
// its quotes doubled.
String CsvField(const String& text)
{
    if (text.find_first_of(",\"\r\n") == String::npos)
        return text;
    // For example, the text a,"b" becomes "a,""b""" in the file.
    String quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? String("\"\"") : String(1, c);
    return quoted + "\"";
}

}  // namespace

Table::Table(Writer& writer, const Attributes& attributes, const unsigned* columnWidths, int widthCount)
    : Element(writer, "table", TableAttributes(attributes))
{
    // Fixed widths let each row be printed as it ends, so collecting is turned off and only one
    // record is held at a time.
    if (columnWidths && widthCount > 0 && !writer.IsMarkup()) {
        collect = false;
        widths.assign(columnWidths, columnWidths + widthCount);
    }
    if (writer.IsMarkup())
        writer.FlushText();
}

Table::Table(Writer& writer, const char* header0, const char* header1, const char* header2, const char* header3,
             const char* header4, const char* header5, const char* header6, const char* header7, const char* header8,
             const char* header9)
    : Element(writer, "table", TableAttributes(Attributes::Empty()))
{
    // Must be set before AddHeader, because the Row made there reads it to decide whether earlier
    // records are kept.
    collect = !writer.IsMarkup();
    AddHeader(header0, header1, header2, header3, header4, header5, header6, header7, header8, header9);
}

Table::~Table()
{
    // An exception must not leave a destructor, so a failure while printing is reported instead.
    // Rows of fixed width were already printed by their own destructors.
    try {
        if (!GetWriter().IsMarkup() && collect)
            PrintCollected();
    } catch (const std::exception& error) {
        ReportCleanupFailure(GetWriter().GetStream(), error.what());
    }
}

void Table::AddTextRow(bool header, const char* const* texts)
{
    Row row(*this, Attributes::Empty(), header);
    for (int i = 0; i < 10; ++i) {
        // A skipped null leaves no gap: AddRow("a", nullptr, "c") puts "c" in the second column.
        // The callers pass arrays of exactly ten pointers.
        if (texts[i] || (i == 0 && !header))
            row.AddCell(texts[i]);
    }
}

void Table::AddHeader(const char* text0, const char* text1, const char* text2, const char* text3,
                      const char* text4, const char* text5, const char* text6, const char* text7,
                      const char* text8, const char* text9)
{
    const char* texts[] = {text0, text1, text2, text3, text4, text5, text6, text7, text8, text9};
    AddTextRow(true, texts);
}

void Table::AddRow(const char* text0, const char* text1, const char* text2, const char* text3, const char* text4,
                   const char* text5, const char* text6, const char* text7, const char* text8, const char* text9)
{
    const char* texts[] = {text0, text1, text2, text3, text4, text5, text6, text7, text8, text9};
    AddTextRow(false, texts);
}

Table::RowInfo& Table::CurrentRecord()
{
    // While collecting, the open row's index equals the number of completed rows, since that count
    // rises only when a row ends. Otherwise the single record is at 0. The returned reference is
    // invalid once rows grows.
    const std::size_t index = collect ? static_cast<std::size_t>(completedRows) : 0;
    if (rows.size() <= index)
        rows.resize(index + 1);
    return rows[index];
}

void Table::PrintSeparator()
{
    Stream& stream = GetWriter().GetStream();
    const int format = stream.GetFormat();
    if (GetWriter().IsMarkup() || format == Stream::FORMAT_CSV)
        return;
    // One "+" at the left and one after each column: widths 3 and 5 give 2 + 1 + 8 = 11
    // characters, with "+" at 0, 4 and 10.
    std::size_t length = widths.size() + 1;
    for (unsigned width : widths)
        length += width;
    String line(length, '-');
    line[0] = '+';
    std::size_t at = 0;
    for (unsigned width : widths) {
        at += width + 1;
        line[at] = '+';
    }
    stream.PrintLine(line.c_str());
}

void Table::PrintRow(const RowInfo& row, const Vector<unsigned>& columnWidths)
{
    Stream& stream = GetWriter().GetStream();
    // CSV ignores widths and alignment. Columns covered by spans are present as empty fields,
    // which keeps later fields in place; a row without cells gives no line.
    if (stream.GetFormat() == Stream::FORMAT_CSV) {
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0)
                stream.Print(",");
            stream.Print(CsvField(row.cells[i].first).c_str());
        }
        if (!row.cells.empty())
            stream.EndLine();
        return;
    }
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const auto& [text, alignment] = row.cells[i];
        // A column beyond the known widths gets 32. A width is a minimum for padding and does not
        // cut longer text.
        const int width = i < columnWidths.size() ? static_cast<int>(columnWidths[i]) : 32;
        const int length = static_cast<int>(text.size());
        if (alignment == &Style::Right) {
            stream.Printf("|%*s", width, text.c_str());
        } else if (alignment == &Style::Center) {
            // An odd remainder goes to the right: width 10 and length 3 give 3 blanks before and 4
            // after.
            const int before = (width - length) / 2;
            const int after = width - length - before;
            stream.Printf("|%*s%s%*s", before, "", text.c_str(), after, "");
        } else {
            stream.Printf("|%-*s", width, text.c_str());
        }
    }
    stream.PrintLine("|");
}

void Table::PrintCollected()
{
    for (const RowInfo& row : rows) {
        // The widths must be complete before the first line is printed, so all rows are measured
        // in a pass of their own.
        if (widths.size() < row.cells.size())
            widths.resize(row.cells.size(), 0);
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            widths[i] = std::max<unsigned>(widths[i], static_cast<unsigned>(row.cells[i].first.size()));
    }
    if (widths.empty())
        return;
    PrintSeparator();
    for (std::size_t j = 0; j < rows.size(); ++j) {
        PrintRow(rows[j], widths);
        // The last row closes the grid; a row meeting several of these conditions still gets one
        // separator.
        if (rows[j].header || GetWriter().rowSeparators || j + 1 == rows.size())
            PrintSeparator();
    }
}

Row::Row(Table& table, const Attributes& attributes, bool header)
    : Element(RowWriter(table), "tr", attributes), table(table), header(header)
{
    table.currentColumn = 0;
    if (table.pendingRowSpans.empty())
        table.pendingRowSpans.resize(1);
    if (!table.collect) {
        // Only the first row finds no records, so the top border is printed once. The test must
        // come before the clearing below.
        if (table.rows.empty())
            table.PrintSeparator();
        table.rows.clear();
    }
    table.rows.push_back({});
    table.rows.back().header = header;
}

Row::~Row()
{
    try {
        // Drops this row's reservations, so those made for the next row move to entry 0.
        if (!table.pendingRowSpans.empty())
            table.pendingRowSpans.erase(table.pendingRowSpans.begin());
        if (!GetWriter().IsMarkup() && !table.collect) {
            table.PrintRow(table.CurrentRecord(), table.widths);
            if (GetWriter().rowSeparators || header)
                table.PrintSeparator();
        }
    } catch (const std::exception& error) {
        ReportCleanupFailure(GetWriter().GetStream(), error.what());
    }
    // Comes after printing, because CurrentRecord uses the count as its index, and outside the try
    // block so that a failure does not leave the next row on this record.
    ++table.completedRows;
}

void Row::AddCell(const char* text, const Attributes& attributes)
{
    // The cell closes when this method returns, so its columns are counted before another cell can
    // start.
    Cell cell(*this, attributes);
    GetWriter().WriteText(text);
}

Header::Header(Table& table, const Attributes& attributes) : Row(table, attributes, true) {}

Cell::Cell(Row& row, const Attributes& attributes)
    : Element(CellWriter(row), row.IsHeader() ? "th" : "td", CellAttributes(row, attributes)), row(row)
{
    Table& table = row.GetTable();
    const bool markup = GetWriter().IsMarkup();
    Table::RowInfo& record = table.CurrentRecord();
    const Style* alignment = GetAlignment();
    if (table.pendingRowSpans.empty())
        table.pendingRowSpans.resize(1);
    // This reference points into pendingRowSpans and must not be used after the resize further
    // down.
    auto& reserved = table.pendingRowSpans[0];
    // Steps over columns taken by cells from earlier rows. With (0, 2) reserved, the first cell
    // gets two empty entries before it and starts at column 2; the loop repeats for a reservation
    // that follows directly.
    while (!reserved.empty() && reserved.front().first == static_cast<unsigned>(table.currentColumn)) {
        for (unsigned i = 0; i < reserved.front().second; ++i) {
            if (!markup)
                record.cells.push_back({String(), alignment});
            ++table.currentColumn;
        }
        reserved.erase(reserved.begin());
    }
    column = static_cast<std::size_t>(table.currentColumn);
    if (!markup)
        record.cells.push_back({String(), alignment});
    columnSpan = ParseSpan(GetAttributes().Get("colspan"));
    rowSpan = ParseSpan(GetAttributes().Get("rowspan"));
    if (table.pendingRowSpans.size() < rowSpan)
        table.pendingRowSpans.resize(rowSpan);
    // Starts at 1 because entry 0 is this row: a cell at column 2 with "rowspan" 3 reserves (2, 1)
    // in entries 1 and 2.
    for (unsigned i = 1; i < rowSpan; ++i)
        table.pendingRowSpans[i].push_back({static_cast<unsigned>(table.currentColumn), columnSpan});
}

Cell::~Cell()
{
    Table& table = row.GetTable();
    try {
        if (GetWriter().IsMarkup()) {
            if (GetWriter().IsElementEmpty() && GetWriter().GetOpenElement() == this)
                GetWriter().WriteEntity(160);
        } else {
            Table::RowInfo& record = table.CurrentRecord();
            const Style* alignment = GetAlignment();
            // The cell already has one entry, so a span of 3 adds two empty ones. This keeps entry
            // indexes equal to column numbers for the next cell.
            for (unsigned i = 1; i < columnSpan; ++i)
                record.cells.push_back({String(), alignment});
        }
    } catch (const std::exception& error) {
        ReportCleanupFailure(GetWriter().GetStream(), error.what());
    }
    table.currentColumn += static_cast<int>(columnSpan);
}

bool Cell::CollectText(const char* text)
{
    Table::RowInfo& record = row.GetTable().CurrentRecord();
    // Text may arrive in several pieces, so it is appended. In markup the record has no entries
    // and nothing is stored.
    if (column < record.cells.size())
        record.cells[column].first += text;
    return true;
}

const Style* Cell::GetAlignment() const
{
    // Reads the attributes after CellAttributes added its default, so a header cell without its
    // own alignment yields Center.
    const String align = Style::Parse(GetAttributes().Get("style")).Get("text-align");
    if (align.empty())
        return nullptr;
    if (align == "left")
        return &Style::Left;
    if (align == "right")
        return &Style::Right;
    if (align == "center")
        return &Style::Center;
    // Another value, such as "justify", fails the check and counts as no alignment, which the grid
    // prints flush left.
    Check(false);
    return nullptr;
}

void Attributes::WriteTable(Writer& writer) const
{
    Table table(writer);
    table.AddHeader("Attribute", "Value");
    for (const auto& [name, value] : *this)
        table.AddRow(name.c_str(), value.c_str());
}

void Attributes::Print(Stream& stream) const
{
    // The longest name is found first so that the colons line up: beside "colspan", "id" is padded
    // to 7 characters.
    std::size_t width = 0;
    for (const auto& entry : *this)
        width = std::max(width, entry.first.size());
    for (const auto& [name, value] : *this)
        stream.Printf("%-*s: %s\n", static_cast<int>(width), name.c_str(), value.c_str());
}

}  // namespace XHTML
}  // namespace Util
