#include "uiframework/printing/PrintView.h"
#include "uiframework/printing/PrintPreview.h"

#include "foundation/FileName.h"
#include "platform/Folders.h"
#include "platform/NamedReplacement.h"
#include "platform/PrintSystem.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace MFCUtil {

namespace {

CPrintView* currentView = nullptr;

// The system's default printer; where there is none (as on many desktops
// without a print service), a PDF file.
std::unique_ptr<QPrinter> DefaultPrinter()
{
    const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
    if (queue.isNull())
        return CPrintView::MakePdfPrinter();
    auto printer = std::make_unique<QPrinter>(queue, QPrinter::HighResolution);
    // The toolkit starts every printer at its own default paper; the queue's
    // is the one loaded in the printer.
    if (const QPageSize paper = queue.defaultPageSize(); paper.isValid())
        printer->setPageSize(paper);
    return printer;
}

// Whether path holds a whole PDF file as the toolkit writes one: it begins as
// one, and its end names where its cross-reference table begins, which is
// there. The toolkit's PDF output tells of no write that fails after its first
// part (a full disk, a size limit), so a printout to a file is judged by what
// reached the file.
// A name by which Qt's file classes reach a file: its own, or, where its bytes
// are not UTF-8 (which Qt cannot carry), the process's link to a descriptor
// held open on it for as long as this lives.
class QtReachableName {
public:
    explicit QtReachableName(const std::filesystem::path& path) : name(PathToQString(path.native()))
    {
        if (QStringToPath(name) == path.native())
            return;
        descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0)
            name = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    }
    ~QtReachableName()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    QtReachableName(const QtReachableName&) = delete;
    QtReachableName& operator=(const QtReachableName&) = delete;

    const QString& Get() const { return name; }

private:
    QString name;
    int descriptor = -1;
};

bool IsWholePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF-"))
        return false;
    constexpr qint64 tailSize = 64;
    const qint64 size = file.size();
    if (size < tailSize || !file.seek(size - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    const qsizetype start = tail.lastIndexOf("startxref");
    const qsizetype end = tail.lastIndexOf("%%EOF");
    if (start < 0 || end < start || !tail.mid(end + 5).trimmed().isEmpty())
        return false;
    bool isNumber = false;
    const qint64 table = tail.mid(start + 9, end - start - 9).trimmed().toLongLong(&isNumber);
    return isNumber && table > 0 && table < size - tailSize + start && file.seek(table) && file.read(4) == "xref";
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
    return Platform::FolderForNewFile(GetActiveDocumentPath().c_str());
}

std::filesystem::path PrintFileProposal()
{
    const std::string document = Util::FileName(GetActiveDocumentPath()).GetBaseName().c_str();
    return PrintFileFolder() / (document.empty() ? std::string("print.pdf") : document + ".pdf");
}

void ProposePrintFile(QPrintDialog& dialog)
{
    const QPrinter* printer = dialog.printer();
    if (!printer || !printer->outputFileName().isEmpty())
        return;
    // The toolkit's dialog keeps the file of "Print to File" in this edit and,
    // for a printer without a file (a queue), proposes one in the home folder.
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(PathToQString(PrintFileProposal().native()));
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
    pdf->setOutputFileName(PathToQString(PrintFileProposal().native()));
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

std::unique_ptr<CPrintTarget> CPrintView::MakeTarget(QPrinter& jobPrinter)
{
    return std::make_unique<CPrinterTarget>(jobPrinter);
}

void CPrintView::ReportPrintFailure(const std::string& refusal)
{
    QString where;
    if (printer->outputFormat() == QPrinter::PdfFormat)
        where = QStringLiteral("The file %1 could not be written.").arg(printer->outputFileName());
    else if (refusal.empty())
        where = QStringLiteral("The printer %1 did not accept the job.").arg(printer->printerName());
    else
        where = QStringLiteral("The printer %1 did not accept the job: %2.")
                    .arg(printer->printerName(), QString::fromStdString(refusal));
    ShowMessageBox(QStringLiteral("Printing failed. %1 Check the printer or the file, then print again.").arg(where),
                   "Print", MB_OK | MB_ICONEXCLAMATION);
}

bool CPrintView::RunPrintDialog(CPrintInfo& info)
{
    printer->setFromTo(0, 0);
    QPrintDialog dialog(printer.get(), GetMainWnd());
    ProposePrintFile(dialog);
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
    NameJob(*printer);
    CreatePrintFont(GetSharedFont(0), "Arial", 16);
    QFont heavy;
    heavy.setWeight(QFont::Bold);
    CreatePrintFont(GetSharedFont(1), "Arial", 16, &heavy);

    // The dialog offers the pages of the paper the printer has now.
    CountPages(info);
    if (showDialog && !RunPrintDialog(info))
        return false;
    if (!printable->PreparePrinting())
        return false;
    landscape = IsLandscape();
    // The dialog may have chosen other paper: the job is laid out again for
    // the paper it prints on, so that no page goes unprinted.
    CountPages(info);
    OnPagesCounted(info);
    return true;
}

void CPrintView::CountPages(CPrintInfo& info)
{
    // Opening a painter on the printer would start a job, so the measuring is
    // done on a page recorded at the printer's resolution, which measures text
    // as the printer does.
    CPreviewPage measuringPage(printer->pageLayout(), printer->resolution());
    QPainter measuring(&measuringPage);
    ResetPrintTransform(measuring);
    info.painter = &measuring;
    info.drawRect = JobRect(CPrinterTarget(*printer));
    info.maxPage = printable->GetPageCount();
    info.painter = nullptr;
}

QRect CPrintView::JobRect(const CPrintTarget& target)
{
    const int margin = PRINT_JOB_MARGIN;
    return target.PrintableArea().adjusted(margin, margin, -margin, -margin);
}

void CPrintView::NameJob(QPrinter& jobPrinter)
{
    const Util::String document = Util::FileName(GetActiveDocumentPath()).GetFileName();
    const QString application = QCoreApplication::applicationName();
    jobPrinter.setDocName(document.empty() ? application : ShownText(document));
    jobPrinter.setCreator(application);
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
    bool printed = true;
    for (info.currentPage = first; printed && info.currentPage <= last; ++info.currentPage) {
        OnPrepareDC(info, target);
        if (info.currentPage > info.maxPage)
            break;
        if (info.currentPage > first) {
            printed = target.NewPage();
            // A target may keep each page on a device of its own.
            if (printed && target.Device() != painter.device()) {
                painter.end();
                printed = painter.begin(target.Device());
                if (printed)
                    ResetPrintTransform(painter);
            }
            if (!printed)
                break;
        }
        info.drawRect = JobRect(target);
        painter.save();
        OnPrint(info);
        painter.restore();
    }
    // The printables put back what they changed for the job, whatever became
    // of it.
    OnEndPrinting(info);
    info.painter = nullptr;
    return (!painter.isActive() || painter.end()) && printed;
}

bool CPrintView::Print()
{
    currentView = this;
    if (!OnPreparePrinting(job, true))
        return false;
    // A printout to a file is made under another name and takes the file's
    // name only when whole: a failed job leaves the file that was there, or
    // none.
    const QString fileName = printer->outputFileName();
    std::optional<Platform::NamedReplacement> file;
    std::optional<QtReachableName> written;
    if (!fileName.isEmpty()) {
        // The proposed name comes back as shown: a document name that is not
        // UTF-8 shows with U+FFFD, and the file takes the document's bytes.
        file = Platform::NamedReplacement::Begin(EditedPath(fileName, PrintFileProposal().native()));
        if (!file) {
            ReportPrintFailure({});
            return false;
        }
        written.emplace(file->WrittenPath());
        printer->setOutputFileName(written->Get());
    }
    const std::unique_ptr<CPrintTarget> target = MakeTarget(*printer);
    // The print system may refuse the job when it starts, or only when it is
    // handed over at the end.
    bool ran = RunJob(job, *target) && printer->printerState() != QPrinter::Error;
    const std::string refusal =
        printer->outputFormat() == QPrinter::NativeFormat ? Platform::LastPrintJobRefusal() : std::string();
    if (file) {
        printer->setOutputFileName(fileName);
        if (ran && printer->outputFormat() == QPrinter::PdfFormat)
            ran = IsWholePdf(written->Get());
        written.reset();
        ran = file->Finish(ran && refusal.empty()) && ran;
    }
    if (ran && refusal.empty())
        return true;
    ReportPrintFailure(refusal);
    return false;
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
