// Printing: the loudspeaker list in the print preview, and its first page
// printed at 600 dots per inch (a laser printer's) on A4, Letter and A5 paper
// and shown at a quarter.

#include "Gallery.h"

#include "SpeakerList.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QApplication>
#include <QPageSize>
#include <QPrinter>

#include <memory>

namespace Gallery {

namespace {

using namespace MFCUtil;

constexpr int kDotsPerInch = 600;

// One page of the paper at 600 dots per inch.
class PageImage : public CPrintTarget {
public:
    explicit PageImage(const QPageSize& paper) : image(paper.sizePixels(kDotsPerInch), QImage::Format_RGB32)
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
    SetActiveDocumentPathSource([] { return Util::String("/home/user/Layouts/Living room.ovl"); });
    SpeakerList list(nullptr);
    list.setWindowTitle("loudspeakers");
    for (const auto& [paper, name] : {std::pair{QPageSize::A4, "print-page"},
                                      std::pair{QPageSize::Letter, "print-page-letter"},
                                      std::pair{QPageSize::A5, "print-page-a5"}}) {
        CPrintView::SetPrinterSource([pdf, paper] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setResolution(kDotsPerInch);
            printer->setPageSize(QPageSize(paper));
            printer->setFromTo(1, 1);
            return printer;
        });
        CPrintView view(&list);
        CPrintInfo info;
        PageImage page{QPageSize(paper)};
        if (view.OnPreparePrinting(info, false) && view.RunJob(info, page))
            pictures.SaveImage(page.image.scaledToWidth(page.image.width() / 4, Qt::SmoothTransformation), name);
        SetPrintContext(nullptr);  // the job ran on this block's context
    }
    ScriptPrintPreview(pictures, QStringLiteral("print-preview"));
    list.OnPrintCommand(ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr, nullptr);
    CPrintView::SetPrinterSource(nullptr);
    SetActiveDocumentPathSource(nullptr);
}

}  // namespace Gallery
