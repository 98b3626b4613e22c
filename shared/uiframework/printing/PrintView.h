#pragma once

// The print view runs one print or preview job for a printable: it finds the
// default printer, computes the page count, shows the print dialog or the
// preview, and hands every step of the job to the printable. Each print or
// preview command makes its own view, which is the current print view while
// it exists; a longer-lived view becomes current again for each job it runs.

#include "uiframework/printing/Printable.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QPrintDialog;
class QPrinter;

namespace MFCUtil {

// What a job prints on: a printer, or any other paint device that has pages.
class CPrintTarget {
public:
    virtual ~CPrintTarget() = default;
    virtual QPaintDevice* Device() = 0;
    // Ends the current page and starts the next one.
    virtual bool NewPage() = 0;
    // The printable area, in print units (PRINT_UNITS_PER_INCH) from the
    // painter's origin.
    virtual QRect PrintableArea() const = 0;
};

class CPrinterTarget : public CPrintTarget {
public:
    explicit CPrinterTarget(QPrinter& printer) : printer(printer) {}
    QPaintDevice* Device() override;
    bool NewPage() override;
    QRect PrintableArea() const override;

private:
    QPrinter& printer;
};

// Where printing to a file proposes to write: the document's folder, else the
// user's documents folder, else the home folder (the sandbox when one is
// set); the first that exists and can be written.
std::filesystem::path PrintFileFolder();
// The file printing to a file proposes: the document's name with ".pdf" in
// that folder ("print.pdf" without a document).
std::filesystem::path PrintFileProposal();
// Has the print dialog propose that file for "Print to File" when its
// printer has no file of its own, as a queue has not.
void ProposePrintFile(QPrintDialog& dialog);

class CPrintView : public QWidget {
    Q_OBJECT
public:
    enum : int { IDC_PRINT_VIEW = 20023 };

    explicit CPrintView(CPrintable* printable);
    ~CPrintView() override;

    // Where jobs print when there is no other printer: a PDF file the print
    // dialog lets the user name.
    static std::unique_ptr<QPrinter> MakePdfPrinter();

    // The view constructed last, null once it is gone.
    static CPrintView* GetCurrent();

    // Makes the view a hidden child of the main window. Always true.
    bool StartPrint();
    // The print command: the print dialog, then the job on the printer; a job
    // that fails is reported to the user. True when the job printed.
    bool Print();
    // The preview command: the job shown in the print preview.
    bool PrintPreview();

    // Prepares a job: the default printer (none: the user is told and false),
    // named after the document, the print fonts, the page rectangle and the
    // page count for the dialog, then the print dialog when asked for, the
    // printable's PreparePrinting, and the page count again for the paper the
    // job prints on.
    bool OnPreparePrinting(CPrintInfo& info, bool showDialog);
    // Runs a prepared job on the target: every page in the printer's range.
    bool RunJob(CPrintInfo& info, CPrintTarget& target);

    void OnBeginPrinting(CPrintInfo& info);
    void OnPrepareDC(CPrintInfo& info, const CPrintTarget& target);
    void OnPrint(CPrintInfo& info);
    void OnEndPrinting(CPrintInfo& info);

    // Sets the printer's orientation for the pages still to come; false
    // without a printer.
    bool SetLandscape(bool landscape);
    bool IsLandscape() const;

    // The time the last job started (at construction before any job).
    std::int64_t GetTime() const { return time; }
    CPrintable* GetPrintable() const { return printable; }
    // The printer of the job being prepared or run; null between jobs.
    QPrinter* GetPrinter() const { return printer.get(); }

    // Where jobs find the default printer; null means there is none. The
    // default asks the system for its default printer, and prints to a PDF
    // file when the system has none.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
    static void SetPrinterSource(PrinterSource source);
    // Whether the program has default printer settings, so that printing can
    // be offered. The default source always has them (its PDF fallback); any
    // other source is asked for a printer once, the first time this is asked.
    static bool HasPrinterSettings();

protected:
    // The printer of a new job; null when there is none. The printer source's.
    virtual std::unique_ptr<QPrinter> MakePrinter();
    // Tells the user that there is no printer.
    virtual void ReportNoPrinter();
    // What a print job prints on: the job's printer.
    virtual std::unique_ptr<CPrintTarget> MakeTarget(QPrinter& jobPrinter);
    // Tells the user that the job did not print: the print system refused it
    // (for the reason given, when it gave one) or its file could not be written.
    void ReportPrintFailure(const std::string& refusal = std::string());
    // The print dialog on the job's printer, with the page range of the job;
    // false when the user cancelled.
    virtual bool RunPrintDialog(CPrintInfo& info);
    // The page of the job a preview opens at, from 1.
    virtual int GetPreviewStartPage() const { return 1; }
    // The job's pages are counted for the paper it prints on; a view may
    // choose its page range from them.
    virtual void OnPagesCounted(CPrintInfo&) {}

    // The page rectangle of a job on the target: its printable area less the
    // job's margin.
    static QRect JobRect(const CPrintTarget& target);

private:
    void MakeContext(CPrintInfo& info);
    // The page count of the printable on the printer as it is set now.
    void CountPages(CPrintInfo& info);
    // The job's title, the document's file name (else the program's name),
    // and its creator, the program.
    static void NameJob(QPrinter& jobPrinter);

    std::int64_t time;
    CPrintable* printable;
    std::unique_ptr<QPrinter> printer;
    CPrintInfo job;
    bool landscape = false;
};

}  // namespace MFCUtil
