#pragma once

// The printing of a page whose printout is one list: every step goes to the
// list, and the page can print exactly while the list has a printed row.
// Print All takes the list from here to print consecutive list pages as one
// flowing printout.

#include "uiframework/lists/ListCtrlBase.h"

class CPrintingDelegatedToList : public MFCUtil::CPrintable {
public:
    explicit CPrintingDelegatedToList(MFCUtil::CListCtrlBase* list) : printedList(list) {}

    bool PreparePrinting() override { return printedList->PreparePrinting(); }
    void BeginPrinting() override { printedList->BeginPrinting(); }
    void EndPrinting() override { printedList->EndPrinting(); }
    void PrintPage() override { printedList->PrintPage(); }
    bool CanPrint() override { return printedList->HasPrintableRows(); }
    // The list knows how many pages its rows take.
    int GetPageCount() override { return printedList->GetPageCount(); }
    void PrepareDC() override { printedList->PrepareDC(); }

    MFCUtil::CListCtrlBase* GetPrintedList() const { return printedList; }

private:
    MFCUtil::CListCtrlBase* printedList;
};
