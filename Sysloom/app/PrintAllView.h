#pragma once

// CPrintAllView: the hidden view through which File > Print and Print Preview
// print every page of the main window that can print, in page order, as one
// job. It collects the pages' printable faces (entering each page that is not
// shown so that it fills itself), joins neighbouring lists into one set that
// flows on from list to list, counts the pages, and hands each printed page to
// the printable that owns it, numbered within the whole job. The print dialog
// offers the current page alone. Print set-up chooses the application's paper
// and orientation and the landscape option of the diagram-like pages.

#include "foundation/String.h"
#include "ui/pageinfo/MainWindowParts.h"
#include "uiframework/printing/PrintView.h"

#include <functional>
#include <memory>
#include <vector>

class CPropertyPageInfo;

class CPrintAllView final : public MFCUtil::CPrintView, public MFCUtil::CPrintable, public IPrintAllPart {
    Q_OBJECT
public:
    // What the view asks of the main window: its pages in order, the current
    // page and the size a page window has when shown.
    struct Pages {
        std::function<std::vector<CPropertyPageInfo*>()> all;
        std::function<CPropertyPageInfo*()> current;
        std::function<QSize()> clientSize;
    };

    CPrintAllView(QWidget* parent, Pages pages);
    ~CPrintAllView() override;

    QWidget* GetWindow() override { return this; }
    bool IsPrinting() const override { return printing; }
    bool IsPreviewing() const override { return printing && previewing; }

    // The commands: print all pages (the print dialog first), preview them,
    // and the printer set-up. False when nothing was printed or shown.
    bool PrintAll() override;
    bool PreviewAll() override;
    bool PrinterSetup() override;

    // The printable face of a page: the page itself, its window, or the first
    // printable window inside it; null when the page cannot print.
    static MFCUtil::CPrintable* FindPrintable(CPropertyPageInfo& page);

    // The job's printables in page order (lists joined) and their page counts;
    // kept from the last job.
    const std::vector<MFCUtil::CPrintable*>& GetPrintables() const { return printables; }
    const std::vector<int>& GetPageCounts() const { return counts; }

    // The printable face of the whole job.
    bool PreparePrinting() override;
    void BeginPrinting() override;
    void EndPrinting() override;
    void PrepareDC() override;
    void PrintPage() override;
    int GetPageCount() override;

protected:
    std::unique_ptr<QPrinter> MakePrinter() override;
    void ReportNoPrinter() override;
    bool RunPrintDialog(MFCUtil::CPrintInfo& info) override;
    // The first page of the current page's printout.
    int GetPreviewStartPage() const override;
    // The current page alone, when the dialog chose it: its pages as counted
    // for the paper the job prints on.
    void OnPagesCounted(MFCUtil::CPrintInfo& info) override;

private:
    bool RunJob(bool preview);
    // Steps 1 and 2 of a job: the printables of the pages, neighbouring lists
    // joined; false when no page can print.
    bool Collect();
    void JoinLists();
    // The page count of every printable on the page it prints on.
    void CountPrintablePages();
    // Runs the operation of the printable that owns the job's current page,
    // with the page numbered within that printable.
    void DispatchPage(const std::function<void(MFCUtil::CPrintable&)>& operation);
    // The first and last page of the current page's printable, 0 when it does
    // not print.
    std::pair<int, int> CurrentPageRange() const;

    Pages pages;
    std::vector<MFCUtil::CPrintable*> printables;
    std::vector<int> counts;
    std::vector<std::unique_ptr<MFCUtil::CPrintable>> joinedLists;
    MFCUtil::CPrintable* currentPrintable = nullptr;
    Util::String currentTitle;
    // The paper and orientation chosen in print set-up, kept for the run.
    std::unique_ptr<QPrinter> setupPrinter;
    bool printing = false;
    bool previewing = false;
    bool currentPageOnly = false;
};
