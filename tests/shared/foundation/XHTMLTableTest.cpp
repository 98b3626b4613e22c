/*
 * Checks how one table description comes out as markup, as a text grid and as CSV, by comparing
 * the collected bytes with literal expected output. Header, Row and Cell objects feed a Table,
 * which writes through the Writer of a MemoryStream. Each of them finishes its part when its scope
 * ends, so the inner braces in the tests decide what is already on the stream when a comparison is
 * made. Expected texts use plain line feeds, which is why multi-line output passes through
 * WithoutCR first.
 */
#include "foundation/XHTMLTable.h"

#include "MemoryStream.h"
#include "ReportText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Util::XHTML;
using TestSupport::MemoryStream;
using TestSupport::Thrown;
using TestSupport::WithoutCR;

namespace {

// The lines from the first "<table" to the last "</table>", without the
// indentation of the page around them.
std::string TablePart(const std::string& text)
{
    const std::size_t begin = text.find("<table");
    const std::size_t end = text.rfind("</table>");
    if (begin == std::string::npos || end == std::string::npos)
        return text;
    // When the table starts on the very first line, rfind gives npos and adding 1 wraps it to 0,
    // the start of the text.
    const std::size_t lineStart = text.rfind('\n', begin) + 1;
    const std::size_t indent = begin - lineStart;
    std::string part;
    std::size_t at = begin;
    // The 8 is the length of "</table>", so end + 8 is the position just after the closing tag.
    while (at < end + 8) {
        std::size_t lineEnd = text.find('\n', at);
        part += text.substr(at, std::min(lineEnd, end + 8) - at);
        // Also ends the loop when no line feed is left, because npos is larger than any position.
        if (lineEnd >= end + 8)
            break;
        part += '\n';
        // Skips as many characters as stand before "<table". The limit keeps substr from starting
        // past the end if the last line is shorter than the indentation.
        at = std::min(lineEnd + 1 + indent, text.size());
    }
    return part;
}

// One table that shows header cells, spans, an all-null row, a header row as
// the last row and fields that CSV has to quote.
void WriteFixture(Writer& writer, const unsigned* widths = nullptr, int widthCount = 0)
{
    Table table(writer, Attributes::Empty(), widths, widthCount);
    table.AddHeader("Name", "Value", "Unit");
    {
        // The row ends with this block and has to end before the next one starts. Its first cell
        // also takes column one of the following row.
        Row row(table);
        row.AddCell("span", Attributes("rowspan", "2"));
        row.AddCell("3, 4", Attributes("colspan", "2"));
    }
    {
        Row row(table);
        row.AddCell("say \"hi\"", Attributes("style", "text-align:right"));
        row.AddCell("dB");
    }
    table.AddRow();
    table.AddHeader("end");
}

std::string Written(int format, const unsigned* widths = nullptr, int widthCount = 0)
{
    // Close comes before the bytes are read, so that whatever the document still has to write at
    // its end is included.
    MemoryStream stream(format);
    WriteFixture(stream.GetWriter(), widths, widthCount);
    stream.Close();
    return WithoutCR(stream.bytes);
}

}  // namespace

TEST(XHTMLTable, OneFixtureInEveryFormat)
{
    // The cell with colspan 2 gets a centring style that the fixture did not ask for, while the
    // cell with its own text-align keeps it. The all-null row still has one cell, holding a
    // no-break space.
    EXPECT_EQ(TablePart(Written(MemoryStream::FORMAT_XHTML)), R"(<table border="1" cellspacing="0">
    <tr>
        <th style="text-align:center">Name</th>
        <th style="text-align:center">Value</th>
        <th style="text-align:center">Unit</th>
    </tr>
    <tr>
        <td rowspan="2">span</td>
        <td colspan="2" style="text-align:center">3, 4</td>
    </tr>
    <tr>
        <td style="text-align:right">say "hi"</td>
        <td>dB</td>
    </tr>
    <tr>
        <td>&nbsp;</td>
    </tr>
    <tr>
        <th style="text-align:center">end</th>
    </tr>
</table>)");

    // The second column is 8 wide because of say "hi". The text 3, 4 is centred in that column
    // alone, 2 blanks on each side, and the other column of its span stays blank. The rowspan
    // leaves a blank cell under span.
    EXPECT_EQ(Written(MemoryStream::FORMAT_TEXT), R"(+----+--------+----+
|Name| Value  |Unit|
+----+--------+----+
|span|  3, 4  |    |
|    |say "hi"|dB  |
|    |
|end |
+----+--------+----+
)");

    // Spans become empty fields here: one after "3, 4" for the colspan and one at the start of the
    // next line for the rowspan. Commas and quotes force quoting, with inner quotes doubled, and
    // the all-null row is an empty line.
    EXPECT_EQ(Written(MemoryStream::FORMAT_CSV), R"(Name,Value,Unit
span,"3, 4",
,"say ""hi""",dB

end
)");
}

// Widths known in advance let rows go out at once, so the first comparison is made while the table
// is still open.
TEST(XHTMLTable, FixedWidthsPrintEachRowAsItEnds)
{
    const unsigned widths[] = {3, 5};
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    Writer& writer = stream.GetWriter();
    {
        Table table(writer, Attributes::Empty(), widths, 2);
        table.AddHeader("a", "b");
        table.AddRow("x", "yy", "z");  // the third column is 32 wide
        // The separators cover just the two given columns. The third cell is padded to its 32
        // characters, z and 31 blanks.
        EXPECT_EQ(WithoutCR(stream.bytes), "+---+-----+\n| a |  b  |\n+---+-----+\n|x  |yy   |z" +
                                               std::string(31, ' ') + "|\n");
    }
    // No closing separator after an ordinary last row.
    EXPECT_EQ(std::count(stream.bytes.begin(), stream.bytes.end(), '\n'), 4);

    // With the row-separator flag every row is followed by a separator.
    MemoryStream ruled(MemoryStream::FORMAT_TEXT);
    // Set before the table is made, since the expected output has a separator ahead of the first
    // row too.
    ruled.GetWriter().rowSeparators = true;
    {
        Table table(ruled.GetWriter(), Attributes::Empty(), widths, 2);
        table.AddRow("1", "2");
        table.AddRow("3", "4");
    }
    EXPECT_EQ(WithoutCR(ruled.bytes), "+---+-----+\n|1  |2    |\n+---+-----+\n|3  |4    |\n+---+-----+\n");
}

// Without given widths the grid can be printed only when the table ends, as any later row may
// widen a column. Here the widths become 9 from "long name", 5 from "Value" and 5 from "third", a
// column the header does not have.
TEST(XHTMLTable, CollectedWidthsCoverTheLongestRow)
{
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    Writer& writer = stream.GetWriter();
    {
        Table table(writer, "Name", "Value");
        table.AddRow("a", "1");
        table.AddRow("long name", "22");
        table.AddRow("b", "2", "third");
        {
            Row row(table);
            writer.WriteText("outside any cell\n");  // goes ahead of the grid
            row.AddCell("c");
        }
    }
    EXPECT_EQ(WithoutCR(stream.bytes), R"(outside any cell
+---------+-----+-----+
|  Name   |Value|
+---------+-----+-----+
|a        |1    |
|long name|22   |
|b        |2    |third|
|c        |
+---------+-----+-----+
)");

    // A table without rows leaves no trace, not even a separator.
    MemoryStream empty(MemoryStream::FORMAT_TEXT);
    { Table table(empty.GetWriter()); }
    EXPECT_EQ(empty.bytes, "");
}

// An odd blank goes to the right: width 7 less 2 characters leaves 5, split into 2 before the text
// and 3 after it.
TEST(XHTMLTable, CentredTextsShareTheSpareBlanks)
{
    const struct {
        unsigned width;
        const char* text;
        const char* line;
    } cases[] = {
        {6, "ab", "|  ab  |"},
        {7, "ab", "|  ab   |"},
        {2, "abcd", "| abcd |"},  // too long: a negative field width pads on both sides
    };
    for (const auto& c : cases) {
        MemoryStream stream(MemoryStream::FORMAT_TEXT);
        Table table(stream.GetWriter());
        Table::RowInfo row;
        row.cells.push_back({c.text, &Style::Center});
        // Prints the row directly with the given width, without adding it to the table, so a case
        // depends on nothing but its own text and width.
        table.PrintRow(row, {c.width});
        EXPECT_EQ(WithoutCR(stream.bytes), std::string(c.line) + "\n") << c.width << " " << c.text;
    }
}

// Span values reach the markup as they were given, even "2x", "0" and "-2". The number read from
// them only decides on centring: 2x counts as more than one column, 0 does not.
TEST(XHTMLTable, CellStylesAndSpansInMarkup)
{
    MemoryStream stream(MemoryStream::FORMAT_XML);
    Writer& writer = stream.GetWriter();
    {
        // The given border replaces the default of 1, while the default cellspacing is still
        // added.
        Table table(writer, Attributes("border", "0"));
        {
            Header header(table);
            header.AddCell("left", Attributes("style", "text-align:left"));
            // The header's centring is appended to a style that lacks text-align; the cell before
            // it has one and keeps it.
            header.AddCell("red", Util::MakeAttributes({"colspan", "3"}, {"style", "color:red"}));
        }
        {
            Row row(table);
            row.AddCell("two-ish", Attributes("colspan", "2x"));
            Cell link(row);
            writer.WriteElement("a", "here", Attributes("href", "x.html"));
        }
        {
            Row row(table);
            row.AddCell("zero", Util::MakeAttributes({"colspan", "0"}, {"rowspan", "-2"}));
        }
    }
    stream.Close();
    EXPECT_EQ(WithoutCR(stream.bytes), R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<table border="0" cellspacing="0">
    <tr>
        <th style="text-align:left">left</th>
        <th colspan="3" style="color:red;text-align:center">red</th>
    </tr>
    <tr>
        <td colspan="2x" style="text-align:center">two-ish</td>
        <td>
            <a href="x.html">here</a>
        </td>
    </tr>
    <tr>
        <td colspan="0" rowspan="-2">zero</td>
    </tr>
</table>
)");
}

// Unlike the markup, the grid has to turn span values into columns. The last row fills columns
// one, three and four around the tall cell, so the grid has four columns although the header names
// two.
TEST(XHTMLTable, SpansAndAlignmentsInTheGrid)
{
    MemoryStream stream(MemoryStream::FORMAT_TEXT);
    Writer& writer = stream.GetWriter();
    {
        Table table(writer);
        {
            Header header(table);
            header.AddCell("left", Attributes("style", "text-align:left"));
            header.AddCell("mid");
        }
        {
            Row row(table);
            row.AddCell("a");
            row.AddCell("tall", Attributes("rowspan", "2"));
            row.AddCell("c", Attributes("colspan", "2x"));  // centred, one column
        }
        {
            Row row(table);
            row.AddCell("d");
            row.AddCell("e", Attributes("style", "text-align:right"));  // moves past the tall cell
            row.AddCell("zero", Attributes("colspan", "0"));            // counts as one column
        }
    }
    EXPECT_EQ(WithoutCR(stream.bytes), R"(+----+----+-+----+
|left|mid |
+----+----+-+----+
|a   |tall|c|
|d   |    |e|zero|
+----+----+-+----+
)");
}

TEST(XHTMLTable, AttributeMapAsTableAndLines)
{
    const Attributes attributes = Util::MakeAttributes({"width", "3"}, {"id", "x,y"});
    MemoryStream csv(MemoryStream::FORMAT_CSV);
    attributes.WriteTable(csv.GetWriter());
    // The entries come out sorted by name, not in the order given, and the comma in x,y makes CSV
    // quote it.
    EXPECT_EQ(WithoutCR(csv.bytes), "Attribute,Value\nid,\"x,y\"\nwidth,3\n");

    MemoryStream lines(MemoryStream::FORMAT_TEXT);
    attributes.Print(lines);
    // An empty set prints nothing, so the expected text below holds the first set alone, with
    // names padded to the longest one.
    Attributes().Print(lines);
    EXPECT_EQ(WithoutCR(lines.bytes), "id   : x,y\nwidth: 3\n");
}
