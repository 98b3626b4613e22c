#pragma once

// Several lists printed one below the other in columns, flowing over columns
// and pages; a list that fits a column is never split, a longer one goes on
// in the next columns.

#include "foundation/Vector.h"
#include "uiframework/printing/Printable.h"

#include <vector>

namespace MFCUtil {

class CListCtrlBase;

class CPrintableListCtrls : public CPrintable {
public:
    explicit CPrintableListCtrls(const Util::Vector<CListCtrlBase*>& lists);

    bool PreparePrinting() override;
    void BeginPrinting() override;
    void EndPrinting() override;
    void PrepareDC() override;
    bool CanPrint() override;
    // Counts in two columns (one when a table would cut its words in half the
    // width), and keeps the number of columns the lists use as the number to
    // print in.
    int GetPageCount() override;
    void PrintPage() override;

    // The pages the lists need in columns (1 to 9), starting at startY on the
    // first page (-1: below the page header); columnsUsed gets the number of
    // columns any page uses.
    int CountPages(int columns, int* columnsUsed = nullptr, int startY = -1);
    // Prints the lists that fall on the print context's current page.
    void PrintColumns(int columns, int startY = -1);

    int GetPrintColumns() const { return printColumns; }
    // The title of the sheet of the print context's current page: that of
    // the first list on it.
    Util::String GetSheetTitle(int columns);

private:
    struct Placement {
        CListCtrlBase* list;
        int page;    // from 1
        int column;  // from 0
        int y;
        int firstRow;
        int bottom;  // where its rows must end
    };
    std::vector<Placement> LayOut(int columns, int startY, int& columnWidth);

    Util::Vector<CListCtrlBase*> lists;
    int printColumns = 0;
};

}  // namespace MFCUtil
