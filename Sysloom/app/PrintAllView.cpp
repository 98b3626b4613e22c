/*
 * Prints or previews many pages as a single job by acting as one printable that stands for a row
 * of others. RunJob collects the printables, lets the base view run the job, and afterwards drops
 * the joined lists made for it. During the job the base calls back into the overrides here, and
 * DispatchPage passes each job page on to the printable it belongs to. The printables and counts
 * vectors run in parallel: the same index means the same printable, and clearing the counts forces
 * a new count.
 */
#include "app/PrintAllView.h"

#include "app/ConfigPrintDialog.h"
#include "document/ConfigDoc.h"
#include "document/UnchangedDocument.h"
#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/printing/PrintableListCtrls.h"

#include <QDialog>
#include <QPainter>
#include <QPrinter>
#include <QQueue>

#include <algorithm>
#include <numeric>

using namespace MFCUtil;

namespace {

// Print units cut off the printer's area on every side of every page.
constexpr int kPageMargin = 480;

// The rectangle a page prints in, from the framework's job rectangle, which
// keeps a margin of its own.
QRect PageRect(const QRect& jobRect)
{
    const int jobMargin = PRINT_JOB_MARGIN;
    // Growing by the job margin undoes the framework's inset, so the page margin is measured from
    // the whole area and the two margins do not add up.
    const QRect whole = jobRect.adjusted(-jobMargin, -jobMargin, jobMargin, jobMargin);
    return whole.adjusted(kPageMargin, kPageMargin, -kPageMargin, -kPageMargin);
}

// The list a printable prints, when it is a list or a page that prints one.
CListCtrlBase* PrintedList(CPrintable* printable)
{
    // Delegation is asked about first. A page that delegates but has no list gives null and is
    // then treated as an ordinary printable.
    if (auto* delegated = dynamic_cast<CPrintingDelegatedToList*>(printable))
        return delegated->GetPrintedList();
    return dynamic_cast<CListCtrlBase*>(printable);
}

// Restores the flag on leaving the scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
};

}  // namespace

CPrintAllView::CPrintAllView(QWidget* parent, Pages pages) : CPrintView(this), pages(std::move(pages))
{
    setParent(parent);
    setObjectName(QStringLiteral("Print All"));
    hide();
    CConfigPrintDialog::UseLandscapeAsNecessary();
}

CPrintAllView::~CPrintAllView() = default;

CPrintable* CPrintAllView::FindPrintable(CPropertyPageInfo& page)
{
    // The two classes are unrelated, so this cast looks at the real object behind the page and
    // gives null when it is not printable as well.
    if (auto* printable = dynamic_cast<CPrintable*>(&page))
        return printable;
    QWidget* window = page.GetWnd();
    if (!window)
        return nullptr;
    if (auto* printable = dynamic_cast<CPrintable*>(window))
        return printable;
    // A page that holds its printable window (a diagram, a list) prints it;
    // a dialog page (an operation's) does not print its lists.
    if (qobject_cast<QDialog*>(window))
        return nullptr;
    // The search goes level by level, so a printable close to the page window is found before one
    // nested deeper. Children that are not widgets, such as layouts, are passed over.
    QQueue<QWidget*> waiting;
    waiting.enqueue(window);
    while (!waiting.isEmpty()) {
        for (QObject* child : waiting.dequeue()->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget)
                continue;
            if (auto* printable = dynamic_cast<CPrintable*>(widget))
                return printable;
            waiting.enqueue(widget);
        }
    }
    return nullptr;
}

bool CPrintAllView::Collect()
{
    printables.clear();
    counts.clear();
    joinedLists.clear();
    currentPrintable = nullptr;
    currentTitle.clear();
    // Each callback may be left empty: without current no page counts as the current one, and
    // without all the job has no pages.
    CPropertyPageInfo* current = pages.current ? pages.current() : nullptr;
    for (CPropertyPageInfo* page : pages.all ? pages.all() : std::vector<CPropertyPageInfo*>()) {
        CPrintable* printable = page ? FindPrintable(*page) : nullptr;
        if (!printable)
            continue;
        if (page == current)
            currentTitle = page->GetTitle();
        if (page != current) {
            // A page not shown (perhaps never) prints at the size it would
            // have now.
            if (QWidget* window = page->GetWnd(); window && pages.clientSize && window->size() != pages.clientSize())
                window->resize(pages.clientSize());
            // Entering a page lets it fill itself; it is not visited by that.
            const bool done = page->IsDone();
            page->OnEnter(1);
            page->SetDone(done);
        }
        // Asked only after the page was entered, since filling itself may be what gives it
        // something to print.
        if (!printable->CanPrint())
            continue;
        printables.push_back(printable);
        if (page == current)
            currentPrintable = printable;
    }
    JoinLists();
    return !printables.empty();
}

// Replaces each unbroken run of lists by one set and keeps the order of the rest. With a diagram
// A, lists L1 and L2 and a diagram B, the row A, L1, L2, B becomes A, set, B. A list standing
// alone also becomes a set, of one.
void CPrintAllView::JoinLists()
{
    std::vector<CPrintable*> joined;
    for (size_t first = 0; first < printables.size();) {
        if (!PrintedList(printables[first])) {
            joined.push_back(printables[first++]);
            continue;
        }
        Util::Vector<CListCtrlBase*> lists;
        bool holdsCurrent = false;
        size_t next = first;
        for (; next < printables.size() && PrintedList(printables[next]); ++next) {
            lists.push_back(PrintedList(printables[next]));
            holdsCurrent = holdsCurrent || printables[next] == currentPrintable;
        }
        joinedLists.push_back(std::make_unique<CPrintableListCtrls>(lists));
        joined.push_back(joinedLists.back().get());
        // The current page's list is no longer in the row by itself, so the set takes its place.
        // Printing the current page then covers every list joined with it.
        if (holdsCurrent)
            currentPrintable = joined.back();
        first = next;
    }
    printables = std::move(joined);
}

int CPrintAllView::GetPageCount()
{
    // A difference in size means the counts were cleared or never made. With equal sizes the
    // earlier count is used again, so asking repeatedly is cheap.
    if (counts.size() != printables.size())
        CountPrintablePages();
    return std::accumulate(counts.begin(), counts.end(), 0);
}

void CPrintAllView::CountPrintablePages()
{
    counts.clear();
    CPrintInfo& info = GetPrintContext();
    QPrinter* printer = GetPrinter();
    // Without a printer or painter nothing can be measured, so one page each keeps the counts in
    // step with the printables.
    if (!printer || !info.painter) {
        counts.assign(printables.size(), 1);
        return;
    }
    // Each printable is counted on the page it prints on: its first page's
    // orientation and the page rectangle that dispatching gives it.
    const bool jobLandscape = IsLandscape();
    const int jobPage = info.currentPage;
    const QRect jobRect = info.drawRect;
    for (CPrintable* printable : printables) {
        // Each printable starts from the job's orientation, whatever the one before it chose in
        // PrepareDC.
        SetLandscape(jobLandscape);
        info.currentPage = 1;
        info.pageOffset = 0;
        info.drawRect = PageRect(JobRect(CPrinterTarget(*printer)));
        printable->PrepareDC();
        // Worked out a second time because PrepareDC may have turned the paper, which changes the
        // rectangle the page count depends on.
        info.drawRect = PageRect(JobRect(CPrinterTarget(*printer)));
        counts.push_back(std::max(0, printable->GetPageCount()));
    }
    SetLandscape(jobLandscape);
    info.currentPage = jobPage;
    info.drawRect = jobRect;
}

// Adds up the counts before the current printable. With counts 2, 3 and 1 and the second one
// current, first is 1 + 2 = 3 and the range is 3 to 5. Callers take a first page of 0 as not
// found.
std::pair<int, int> CPrintAllView::CurrentPageRange() const
{
    int first = 1;
    for (size_t index = 0; index < printables.size() && index < counts.size(); ++index) {
        if (printables[index] == currentPrintable)
            return {first, first + counts[index] - 1};
        first += counts[index];
    }
    return {0, 0};
}

std::unique_ptr<QPrinter> CPrintAllView::MakePrinter()
{
    std::unique_ptr<QPrinter> printer = CPrintView::MakePrinter();
    // Each job gets a new printer, so the layout chosen in print set-up is copied onto it here.
    if (printer && setupPrinter)
        printer->setPageLayout(setupPrinter->pageLayout());
    return printer;
}

void CPrintAllView::ReportNoPrinter()
{
    ShowMessageBox("Printing is not possible because no printer is currently installed.", "No Printer",
                   MB_OK | MB_ICONEXCLAMATION);
}

bool CPrintAllView::RunPrintDialog(CPrintInfo& info)
{
    QPrinter& printer = *GetPrinter();
    // Clears the page range, so that the dialog starts from all pages.
    printer.setFromTo(0, 0);
    printer.setPrintRange(QPrinter::AllPages);
    CConfigPrintDialog dialog(false, printer, GetMainWnd());
    dialog.SetMinMax(info.minPage, std::max(info.minPage, info.maxPage));
    if (currentPrintable)
        dialog.OfferCurrentPage(currentTitle);
    if (!dialog.DoModal())
        return false;
    currentPageOnly = dialog.IsCurrentPageChosen();
    return true;
}

void CPrintAllView::OnPagesCounted(CPrintInfo& info)
{
    if (!currentPageOnly)
        return;
    QPrinter& printer = *GetPrinter();
    printer.setPrintRange(QPrinter::PageRange);
    if (const auto [first, last] = CurrentPageRange(); first > 0) {
        printer.setFromTo(first, last);
        info.minPage = first;
    }
}

int CPrintAllView::GetPreviewStartPage() const
{
    // Page numbers start at 1, so the 0 of a current page that does not print becomes the first
    // page of the job.
    return std::max(1, CurrentPageRange().first);
}

bool CPrintAllView::RunJob(bool preview)
{
    // The collected printables, counts and flags are members that serve one job at a time, so a
    // second request during a job is refused.
    if (printing)
        return false;
    // The pages entered to fill themselves for the printout may bring
    // settings up to date; the printout leaves the document as it was.
    const CUnchangedDocument unchanged(CConfigDoc::GetCurrent());
    // Printing, until the document is as it was again.
    FlagScope running(printing);
    if (!Collect()) {
        ShowMessageBox("None of the pages can be printed yet. Add products to the system first.", "Print",
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    bool done = false;
    currentPageOnly = false;
    previewing = preview;
    done = preview ? PrintPreview() : Print();
    previewing = false;
    // The joined lists lived for the job only; the pages stay listed.
    for (size_t index = printables.size(); index-- > 0;) {
        for (const auto& joined : joinedLists) {
            if (printables[index] != joined.get())
                continue;
            printables.erase(printables.begin() + static_cast<std::ptrdiff_t>(index));
            if (index < counts.size())
                counts.erase(counts.begin() + static_cast<std::ptrdiff_t>(index));
            break;
        }
    }
    joinedLists.clear();
    // It may point to a joined set that has just been freed.
    currentPrintable = nullptr;
    return done;
}

bool CPrintAllView::PrintAll()
{
    return RunJob(false);
}

bool CPrintAllView::PreviewAll()
{
    return RunJob(true);
}

bool CPrintAllView::PrinterSetup()
{
    // Made on first use and kept, so a later visit to the set-up shows the earlier choice.
    if (!setupPrinter) {
        setupPrinter = CPrintView::MakePrinter();
        if (!setupPrinter) {
            ReportNoPrinter();
            return false;
        }
    }
    CConfigPrintDialog dialog(true, *setupPrinter, GetMainWnd());
    return dialog.DoModal();
}

bool CPrintAllView::PreparePrinting()
{
    // The job is counted again for the paper the dialog chose.
    counts.clear();
    // The first printable that refuses ends the preparation of the whole job.
    for (CPrintable* printable : printables)
        if (!printable->PreparePrinting())
            return false;
    return true;
}

void CPrintAllView::BeginPrinting()
{
    for (CPrintable* printable : printables)
        printable->BeginPrinting();
}

void CPrintAllView::EndPrinting()
{
    for (CPrintable* printable : printables)
        printable->EndPrinting();
}

void CPrintAllView::PrepareDC()
{
    DispatchPage([](CPrintable& printable) { printable.PrepareDC(); });
}

void CPrintAllView::PrintPage()
{
    DispatchPage([](CPrintable& printable) { printable.PrintPage(); });
}

// Finds the owner by taking off the counts of the printables before it. With counts 2, 3 and 1,
// job page 4 becomes page 2 of the second printable, with an offset of 2. A printable with no
// pages is stepped over, and for a page past the end no operation runs.
void CPrintAllView::DispatchPage(const std::function<void(CPrintable&)>& operation)
{
    CPrintInfo& info = GetPrintContext();
    // Called for its side effect: it fills the counts the loop below indexes.
    GetPageCount();
    const int jobPage = info.currentPage;
    const QRect jobRect = info.drawRect;
    int page = jobPage;
    int offset = 0;
    for (size_t index = 0; index < printables.size(); ++index) {
        if (page > counts[index]) {
            page -= counts[index];
            offset += counts[index];
            continue;
        }
        info.currentPage = page;
        info.pageOffset = offset;
        info.drawRect = PageRect(jobRect);
        // Pen, font or transformation changes made by one printable must not reach the next call.
        if (info.painter)
            info.painter->save();
        operation(*printables[index]);
        if (info.painter)
            info.painter->restore();
        break;
    }
    // The base view goes on with the job's own numbering and rectangle, so the values changed for
    // the printable are put back.
    info.currentPage = jobPage;
    info.pageOffset = 0;
    info.drawRect = jobRect;
}

#include "moc_PrintAllView.cpp"
