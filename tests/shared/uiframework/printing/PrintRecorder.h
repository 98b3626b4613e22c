#pragma once

// Printing in tests: a print target that keeps the texts drawn on each page
// instead of drawing them, and print jobs on a PDF printer.

#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <vector>

namespace UiTest {

// A page-sized device that keeps the texts drawn on each page.
class TextRecorder : public QPaintEngine {
public:
    explicit TextRecorder(std::vector<QStringList>& pages) : QPaintEngine(AllFeatures), pages(pages) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { pages.back() << item.text(); }
    Type type() const override { return User; }

private:
    std::vector<QStringList>& pages;
};

class RecordingTarget : public MFCUtil::CPrintTarget, public QPaintDevice {
public:
    RecordingTarget() : pages(1), engine(pages) {}
    QPaintDevice* Device() override { return this; }
    bool NewPage() override
    {
        pages.emplace_back();
        return true;
    }
    // A 300 dpi page in print units.
    QRect PrintableArea() const override { return QRect(0, 0, 4800, 6800); }
    QPaintEngine* paintEngine() const override { return &engine; }

    std::vector<QStringList> pages;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2400;
        case PdmHeight: return 3400;
        case PdmWidthMM: return 203;
        case PdmHeightMM: return 288;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable TextRecorder engine;
};

// The default printer of the print view: a PDF file at the path.
inline void UsePdfPrinter(const QString& pdf)
{
    MFCUtil::CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
}

// The pages of a PDF file; -1 when it cannot be read.
inline int CountPdfPages(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// The printable's print command on a PDF printer at the path, the print
// dialog answered with OK; answers the pages printed, -1 when none.
inline int PrintCommandToPdf(MFCUtil::CPrintable& printable, const QString& pdf)
{
    UsePdfPrinter(pdf);
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    const bool printed = printable.OnPrintCommand(MFCUtil::ID_FILE_PRINT, MFCUtil::CN_COMMAND, nullptr, nullptr);
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    return printed ? CountPdfPages(pdf) : -1;
}

// The texts of a print job of the printable, a list per page, laid out for a
// PDF printer at the path (nothing is written there).
inline std::vector<QStringList> RecordPrintJob(MFCUtil::CPrintable& printable, const QString& pdf)
{
    UsePdfPrinter(pdf);
    MFCUtil::CPrintView view(&printable);
    MFCUtil::CPrintInfo info;
    RecordingTarget target;
    const bool ran = view.OnPreparePrinting(info, false) && view.RunJob(info, target);
    MFCUtil::SetPrintContext(nullptr);
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
    return ran ? target.pages : std::vector<QStringList>();
}

}  // namespace UiTest
