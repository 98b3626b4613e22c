#pragma once

// Tables on a report stream. In the markup formats they are "table", "tr",
// "th" and "td" elements with row and column spans; in plain text the same
// calls give a ruled grid, in CSV one line per row. Column widths of the grid
// are either fixed by the caller (each row is printed when it ends) or the
// widest text of each column (the whole grid is printed when the table ends).
//
//   Table table(writer, "Name", "Value");
//   table.AddRow("gain", "-3");
//   { Row row(table); Cell cell(row, Attributes("colspan", "2")); writer.WriteText("total"); }

#include "foundation/XHTML.h"

namespace Util {
namespace XHTML {

class Row;
class Cell;

class Table : public Element {
public:
    struct RowInfo {
        // Per column: the cell's text and alignment (Style::Left, Right, Center or null).
        Vector<Pair<String, const Style*>> cells;
        bool header = false;
    };

    // "border" = "1" and "cellspacing" = "0" unless the attributes set them;
    // widths fix the grid's columns in the plain-text form.
    explicit Table(Writer& writer, const Attributes& attributes = Attributes::Empty(),
                   const unsigned* widths = nullptr, int widthCount = 0);
    // A table whose first row is a header of the texts that are not null.
    Table(Writer& writer, const char* header0, const char* header1 = nullptr, const char* header2 = nullptr,
          const char* header3 = nullptr, const char* header4 = nullptr, const char* header5 = nullptr,
          const char* header6 = nullptr, const char* header7 = nullptr, const char* header8 = nullptr,
          const char* header9 = nullptr);
    ~Table() override;

    // A header row with a cell for each text that is not null.
    void AddHeader(const char* text0 = nullptr, const char* text1 = nullptr, const char* text2 = nullptr,
                   const char* text3 = nullptr, const char* text4 = nullptr, const char* text5 = nullptr,
                   const char* text6 = nullptr, const char* text7 = nullptr, const char* text8 = nullptr,
                   const char* text9 = nullptr);
    // A row whose first cell is always made (empty for null), the others for
    // each text that is not null.
    void AddRow(const char* text0 = nullptr, const char* text1 = nullptr, const char* text2 = nullptr,
                const char* text3 = nullptr, const char* text4 = nullptr, const char* text5 = nullptr,
                const char* text6 = nullptr, const char* text7 = nullptr, const char* text8 = nullptr,
                const char* text9 = nullptr);

    // The grid's separator line ("+---+-----+"); nothing in markup and CSV.
    void PrintSeparator();
    // One grid line, or one CSV line (fields quoted where they need it).
    void PrintRow(const RowInfo& row, const Vector<unsigned>& columnWidths);

    int completedRows = 0;
    int currentColumn = 0;
    // Entry 0 is the current row; each pair is (first column, columns) of a
    // cell of an earlier row that spans into that row.
    Vector<Vector<Pair<unsigned, unsigned>>> pendingRowSpans;
    Vector<RowInfo> rows;
    bool collect = true;
    Vector<unsigned> widths;

private:
    friend class Row;
    friend class Cell;

    void AddTextRow(bool header, const char* const* texts);
    RowInfo& CurrentRecord();
    void PrintCollected();
};

class Row : public Element {
public:
    explicit Row(Table& table, const Attributes& attributes = Attributes::Empty(), bool header = false);
    ~Row() override;

    // One complete cell holding the text (null or empty: an empty cell).
    void AddCell(const char* text, const Attributes& attributes = Attributes::Empty());

    Table& GetTable() const { return table; }
    bool IsHeader() const { return header; }

private:
    Table& table;
    bool header;
};

// A row of "th" cells.
class Header : public Row {
public:
    explicit Header(Table& table, const Attributes& attributes = Attributes::Empty());
};

// Everything written while the cell is open is its content. "colspan" and
// "rowspan" are honoured; a header cell or a cell spanning columns is centred
// unless its own style says otherwise.
class Cell : public Element {
public:
    explicit Cell(Row& row, const Attributes& attributes = Attributes::Empty());
    ~Cell() override;

    // Style::Left, Style::Right or Style::Center from the cell's "text-align",
    // or null.
    const Style* GetAlignment() const;

    unsigned columnSpan = 1;
    unsigned rowSpan = 1;

protected:
    bool CollectText(const char* text) override;

private:
    Row& row;
    std::size_t column = 0;
};

}  // namespace XHTML
}  // namespace Util
