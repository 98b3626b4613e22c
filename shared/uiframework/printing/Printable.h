#pragma once

// Printing. A window that can be printed mixes in CPrintable; the print and
// print-preview commands reach it through OnPrintCommand, which runs a print
// view (PrintView.h) that hands every step of the job to the printable.
//
// While a job runs, the print context (GetPrintContext) carries the painter to
// print with, the page rectangle and the page numbers, and is shared by all
// printing code. Everything is in the device's own pixels unless a printable
// sets another mapping (SetupPrintMapping).

#include "foundation/String.h"

#include <QFont>
#include <QRect>

#include <cstdint>
#include <functional>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace MFCUtil {

enum : int {
    CN_COMMAND = 0,
    CN_UPDATE_COMMAND_UI = -1,
    IDB_PRINT_HEADER = 20074,
    // The layout's figures are dots of a printer of this resolution.
    PRINT_UNITS_PER_INCH = 600,
    // Printables start their content this far below the top of the page
    // rectangle, under the page header (print units).
    PRINT_HEADER_HEIGHT = 720,
    // The page rectangle of a job lies this far inside the printable area
    // (print units).
    PRINT_JOB_MARGIN = 100,
};

// The state of the print job that runs.
struct CPrintInfo {
    QPainter* painter = nullptr;   // what to print with; null while none
    QRect drawRect;                // the page rectangle
    int currentPage = 1;
    int minPage = 1;
    int maxPage = 0;               // 0: not known
    // Pages of the job before the printable's own first page: a printable that
    // is one part of a larger job counts its pages from 1, and the page header
    // adds this.
    int pageOffset = 0;
    QPrinter* printer = nullptr;   // the printer and its settings, null when printing elsewhere
    bool preview = false;
};

// The context of the job that runs (or ran last); only valid during a job.
CPrintInfo& GetPrintContext();

// A printout is laid out in print units (PRINT_UNITS_PER_INCH), whatever the
// printer's resolution, and the painter scales them onto the device: text is
// measured at one size on every printer, so a sheet holds the same lines at
// 150 dpi as at 1200. Resets the painter's transform to that scale.
void ResetPrintTransform(QPainter& painter);
// The top of the content of a page, under the page header: the page
// rectangle's top plus PRINT_HEADER_HEIGHT.
int PrintContentTop();
// The job's own info becomes the context; null leaves an empty one.
void SetPrintContext(CPrintInfo* info);

class CPrintable {
public:
    virtual ~CPrintable();

    // False cancels the job after the print dialog.
    virtual bool PreparePrinting();
    virtual void BeginPrinting();
    virtual void EndPrinting();
    // Prints the current page of the print context.
    virtual void PrintPage() = 0;
    // Enables the print commands.
    virtual bool CanPrint();
    virtual int GetPageCount();
    // The print and preview commands as the owner's command routing passes
    // them: code CN_UPDATE_COMMAND_UI with extra a CCmdUI*, or CN_COMMAND.
    // True when handled.
    virtual bool OnPrintCommand(int id, int code, void* extra, void* handlerInfo);
    // Called before every page.
    virtual void PrepareDC();

    // The page header: logo, the title centred, the document's file name, the
    // time of the job and the page number at the right.
    void PrintHeader(const Util::String& title);
    // Stretches the bitmap resource into the rectangle.
    void PrintBitmap(int bitmapId, const QRect& rectangle);
    // Maps the rectangle of the printable's window (its client rectangle when
    // none is given) onto the page rectangle, keeping its aspect.
    void SetupPrintMapping(const QRect& source = QRect());
    // The page header, then a frame under it inside the page rectangle;
    // answers the drawing area inside the frame.
    QRect PrintFramedHeader(const Util::String& title);
};

// Makes font a font of the face whose character height is points in print
// units; the weight, style, underline, strike-out and stretch of like are
// taken over when given.
void CreatePrintFont(QFont& font, const char* faceName, int points, const QFont* like = nullptr);

// The local time of the seconds since 1970 formatted with strftime (at most 128
// characters); empty when conversion or formatting fails.
Util::String FormatTime(std::int64_t time, const char* format);

// The path of the main window's active document, empty when there is none.
// The application shell installs the source; without one there is no document.
void SetActiveDocumentPathSource(std::function<Util::String()> source);
Util::String GetActiveDocumentPath();

}  // namespace MFCUtil
