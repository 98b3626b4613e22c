#include "uiframework/printing/PrintView.h"
#include "uiframework/printing/PrintPreview.h"

#include "platform/Folders.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>
#include <unistd.h>

namespace MFCUtil {

namespace {

CPrintView* currentView = nullptr;

// The system's default printer; where there is none (as on many desktops
// without a print service), a PDF file.
std::unique_ptr<QPrinter> DefaultPrinter()
{
    if (QPrinterInfo::defaultPrinter().isNull())
        return CPrintView::MakePdfPrinter();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

bool IsWritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK) == 0;
}

CPrintView::PrinterSource& PrinterSourceSlot()
{
    static CPrintView::PrinterSource source = DefaultPrinter;
    return source;
}

// Whether the current source gave a printer when first asked; empty until then.
std::optional<bool>& PrinterSettingsSlot()
{
    static std::optional<bool> known = true;
    return known;
}

}  // namespace

QPaintDevice* CPrinterTarget::Device()
{
    return &printer;
}

bool CPrinterTarget::NewPage()
{
    return printer.newPage();
}

QRect CPrinterTarget::PrintableArea() const
{
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(PRINT_UNITS_PER_INCH).size());
}

std::filesystem::path PrintFileFolder()
{
    const std::filesystem::path document(GetActiveDocumentPath().c_str());
    if (document.has_parent_path() && IsWritableFolder(document.parent_path()))
        return document.parent_path();
    if (const std::filesystem::path documents = Platform::DocumentsFolder(); IsWritableFolder(documents))
        return documents;
    if (const std::filesystem::path sandbox = Platform::SandboxRoot(); !sandbox.empty())
        return sandbox;
    return Platform::HomeFolder();
}

CPrintView::CPrintView(CPrintable* printable)
    : time(static_cast<std::int64_t>(std::time(nullptr))), printable(printable)
{
    setObjectName(QString::number(IDC_PRINT_VIEW));
    currentView = this;
}

CPrintView::~CPrintView()
{
    if (&GetPrintContext() == &job)
        SetPrintContext(nullptr);
    if (currentView == this)
        currentView = nullptr;
}

CPrintView* CPrintView::GetCurrent()
{
    return currentView;
}

std::unique_ptr<QPrinter> CPrintView::MakePdfPrinter()
{
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    // A name to start from; the print dialog lets the user choose another.
    pdf->setOutputFileName(QString::fromStdString((PrintFileFolder() / "print.pdf").string()));
    return pdf;
}

std::unique_ptr<QPrinter> CPrintView::MakePrinter()
{
    return PrinterSourceSlot()();
}

void CPrintView::ReportNoPrinter()
{
    ShowMessageBox("No printers are installed. Install a printer, then print again.", "No Printer",
                   MB_OK | MB_ICONEXCLAMATION);
}

bool CPrintView::RunPrintDialog(CPrintInfo& info)
{
    printer->setFromTo(0, 0);
    QPrintDialog dialog(printer.get(), GetMainWnd());
    dialog.setMinMax(info.minPage, std::max(info.minPage, info.maxPage));
    return RunDialog(dialog);
}

void CPrintView::SetPrinterSource(PrinterSource source)
{
    PrinterSettingsSlot() = source ? std::nullopt : std::optional<bool>(true);
    PrinterSourceSlot() = source ? std::move(source) : PrinterSource(DefaultPrinter);
}

bool CPrintView::HasPrinterSettings()
{
    std::optional<bool>& known = PrinterSettingsSlot();
    if (!known)
        known = PrinterSourceSlot()() != nullptr;
    return *known;
}

bool CPrintView::StartPrint()
{
    setParent(GetMainWnd());
    setWindowFlags(Qt::Widget);
    hide();
    return true;
}

void CPrintView::MakeContext(CPrintInfo& info)
{
    SetPrintContext(&info);
}

bool CPrintView::OnPreparePrinting(CPrintInfo& info, bool showDialog)
{
    MakeContext(info);
    // A view may run several jobs; each is dated when it starts.
    time = static_cast<std::int64_t>(std::time(nullptr));
    info.currentPage = info.minPage = info.maxPage = 1;
    printer = MakePrinter();
    if (!printer) {
        ReportNoPrinter();
        return false;
    }
    info.printer = printer.get();

    // The page count is computed before the dialog, so that the dialog offers
    // the right page range. Opening a painter on the printer would start a
    // job, so the measuring is done on an image in print units.
    QImage measuringImage(1, 1, QImage::Format_RGB32);
    measuringImage.setDotsPerMeterX(qRound(int(PRINT_UNITS_PER_INCH) / 0.0254));
    measuringImage.setDotsPerMeterY(qRound(int(PRINT_UNITS_PER_INCH) / 0.0254));
    QPainter measuring(&measuringImage);
    info.painter = &measuring;
    const int margin = PRINT_JOB_MARGIN;
    CreatePrintFont(GetSharedFont(0), "Arial", 16);
    QFont heavy;
    heavy.setWeight(QFont::Bold);
    CreatePrintFont(GetSharedFont(1), "Arial", 16, &heavy);
    info.drawRect = CPrinterTarget(*printer).PrintableArea().adjusted(margin, margin, -margin, -margin);
    info.maxPage = printable->GetPageCount();
    info.painter = nullptr;

    if (showDialog && !RunPrintDialog(info))
        return false;
    if (!printable->PreparePrinting())
        return false;
    landscape = IsLandscape();
    return true;
}

bool CPrintView::RunJob(CPrintInfo& info, CPrintTarget& target)
{
    MakeContext(info);
    const int first = std::max(info.minPage, printer && printer->fromPage() > 0 ? printer->fromPage() : 1);
    const int last = printer && printer->toPage() > 0 ? printer->toPage() : INT_MAX;
    // A page keeps the layout it began with, and the painter begins the
    // first page: its orientation is chosen before.
    info.currentPage = first;
    SetLandscape(landscape);
    printable->PrepareDC();
    QPainter painter;
    if (!painter.begin(target.Device()))
        return false;
    ResetPrintTransform(painter);
    info.painter = &painter;
    OnBeginPrinting(info);
    const int margin = PRINT_JOB_MARGIN;
    for (info.currentPage = first; info.currentPage <= last; ++info.currentPage) {
        OnPrepareDC(info, target);
        if (info.currentPage > info.maxPage)
            break;
        if (info.currentPage > first) {
            target.NewPage();
            // A target may keep each page on a device of its own.
            if (target.Device() != painter.device()) {
                painter.end();
                if (!painter.begin(target.Device()))
                    break;
                ResetPrintTransform(painter);
            }
        }
        info.drawRect = target.PrintableArea().adjusted(margin, margin, -margin, -margin);
        painter.save();
        OnPrint(info);
        painter.restore();
    }
    OnEndPrinting(info);
    info.painter = nullptr;
    return painter.end();
}

bool CPrintView::Print()
{
    currentView = this;
    if (!OnPreparePrinting(job, true))
        return false;
    CPrinterTarget target(*printer);
    return RunJob(job, target);
}

bool CPrintView::PrintPreview()
{
    currentView = this;
    if (!OnPreparePrinting(job, false))
        return false;
    // Each page is recorded with its own paper and orientation, which a
    // printout may change from page to page.
    job.preview = true;
    CPreviewTarget target(*printer);
    const bool ran = RunJob(job, target);
    job.preview = false;
    if (!ran)
        return false;
    CPrintPreviewDialog dialog(target.TakePages(), GetMainWnd());
    dialog.ShowPage(GetPreviewStartPage() - 1);
    if (RunDialog(dialog) && dialog.IsPrintChosen())
        return Print();
    return true;
}

void CPrintView::OnBeginPrinting(CPrintInfo& info)
{
    MakeContext(info);
    printable->BeginPrinting();
}

void CPrintView::OnPrepareDC(CPrintInfo& info, const CPrintTarget&)
{
    MakeContext(info);
    SetLandscape(landscape);
    printable->PrepareDC();
    info.maxPage = printable->GetPageCount();
}

void CPrintView::OnPrint(CPrintInfo& info)
{
    MakeContext(info);
    printable->PrintPage();
}

void CPrintView::OnEndPrinting(CPrintInfo& info)
{
    MakeContext(info);
    printable->EndPrinting();
    SetLandscape(landscape);
    GetSharedFont(0) = QFont();
    GetSharedFont(1) = QFont();
}

bool CPrintView::SetLandscape(bool toLandscape)
{
    QPrinter* target = GetPrintContext().printer;
    if (!target)
        return false;
    return target->setPageOrientation(toLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool CPrintView::IsLandscape() const
{
    const QPrinter* target = GetPrintContext().printer;
    return target && target->pageLayout().orientation() == QPageLayout::Landscape;
}

}  // namespace MFCUtil

#include "moc_PrintView.cpp"
