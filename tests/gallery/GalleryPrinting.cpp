// Printing: the loudspeaker list in the print preview, and its first page
// printed at 600 dots per inch (a laser printer's) and shown at a quarter.

#include "Gallery.h"

#include "SpeakerList.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QApplication>
#include <QPrinter>

#include <memory>

namespace Gallery {

namespace {

using namespace MFCUtil;

// One A4 page at 600 dots per inch.
class PageImage : public CPrintTarget {
public:
    PageImage() : image(4960, 7016, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        image.setDotsPerMeterX(23622);
        image.setDotsPerMeterY(23622);
    }
    QPaintDevice* Device() override { return &image; }
    bool NewPage() override { return false; }
    QRect PrintableArea() const override { return image.rect().adjusted(60, 60, -60, -60); }

    QImage image;
};

}  // namespace

void ShowPrinting(Pictures& pictures)
{
    const QString pdf = pictures.Folder().filePath("print.pdf");
    CPrintView::SetPrinterSource([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(600);
        printer->setFromTo(1, 1);
        return printer;
    });
    SetActiveDocumentPathSource([] { return Util::String("/home/user/Layouts/Living room.ovl"); });

    SpeakerList list(nullptr);
    list.setWindowTitle("loudspeakers");
    {
        CPrintView view(&list);
        CPrintInfo info;
        PageImage page;
        if (view.OnPreparePrinting(info, false) && view.RunJob(info, page))
            pictures.SaveImage(page.image.scaledToWidth(1240, Qt::SmoothTransformation), "print-page");
        SetPrintContext(nullptr);  // the job ran on this block's context
    }
    ScriptPrintPreview(pictures, QStringLiteral("print-preview"));
    list.OnPrintCommand(ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr, nullptr);
    CPrintView::SetPrinterSource(nullptr);
    SetActiveDocumentPathSource(nullptr);
}

}  // namespace Gallery
