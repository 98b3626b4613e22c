/*
 * Records printed pages as pictures and shows them as a scrolling column of paper sheets.
 * CPreviewTarget gives the print job a fresh CPreviewPage for each page, and the finished list
 * moves into the dialog, which makes one PreviewSheet per page. DrawSheet replays a recording at
 * the wanted size, both for the sheets and for Render. In the dialog, the current page and the
 * zoom are the shared state: buttons and scrolling change them, and UpdateControls brings the
 * label and buttons into line. A zoom change resizes the sheets, lays them out and then scrolls,
 * in that order, because scrolling reads the sheets' positions.
 */
#include "uiframework/printing/PrintPreview.h"

#include "uiframework/core/WindowUtil.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace MFCUtil {

namespace {

// Serves as border, gap between sheets and scroll offset; ShowPage and the scroll handler agree on
// the current page only while they use the same value.
constexpr int kMargin = 16;
constexpr double kZoomStep = 1.25;
constexpr double kSmallestZoom = 12;   // pixels per inch of paper
constexpr double kLargestZoom = 600;

// Draws the page's sheet over the rectangle: paper white, then what was
// printed, scaled to the rectangle's width.
void DrawSheet(QPainter& painter, const CPreviewPage& page, const QRectF& sheet)
{
    // Filled before the empty check, so a page without a paper size still shows as blank paper,
    // and a new image's uninitialised pixels are covered.
    painter.fillRect(sheet, Qt::white);
    const QSize paper = page.GetPaperPixels();
    if (paper.isEmpty())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(sheet);
    painter.translate(sheet.topLeft());
    painter.scale(sheet.width() / paper.width(), sheet.height() / paper.height());
    // Recordings start at the printable corner, so they are shifted by its offset. This follows
    // the scaling and is in printer pixels: at scale 0.25, an offset of 100 moves the drawing 25
    // pixels on the sheet.
    painter.translate(page.GetPrintablePixels().topLeft());
    painter.drawPicture(0, 0, page);
    painter.restore();
}

// One sheet of the preview, drawn from an image made at its size.
class PreviewSheet : public QWidget {
public:
    PreviewSheet(const CPreviewPage& page, QWidget* parent) : QWidget(parent), page(page)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetZoom(double pixelsPerInch)
    {
        const QSize paper = page.GetPaperPixels();
        const double inches = 1.0 / std::max(1, page.GetResolution());
        // Paper 5100 pixels wide at 600 per inch is 8.5 inches, so at zoom 72 the sheet is 612
        // wide. The minimum of 1 keeps the image from being empty.
        setFixedSize(std::max(1, static_cast<int>(std::lround(paper.width() * inches * pixelsPerInch))),
                     std::max(1, static_cast<int>(std::lround(paper.height() * inches * pixelsPerInch))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        // The recording is replayed only when the size in device pixels changes, through zoom or a
        // screen with another ratio; other repaints reuse the image.
        if (drawn.size() != pixels) {
            drawn = QImage(pixels, QImage::Format_RGB32);
            QPainter into(&drawn);
            DrawSheet(into, page, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        // Set after the drawing, which counts raw pixels. At ratio 2 a sheet 612 wide has an image
        // 1224 wide, which this makes cover the 612 again.
        drawn.setDevicePixelRatio(ratio);
        QPainter painter(this);
        painter.drawImage(0, 0, drawn);
        painter.setPen(QPen(Qt::black, 0));
        // The outline is drawn one pixel past the rectangle's right and bottom, so it is shrunk to
        // stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const CPreviewPage& page;
    QImage drawn;
};

}  // namespace

CPreviewPage::CPreviewPage(const QPageLayout& layout, int resolution) : layout(layout), resolution(resolution) {}

QSize CPreviewPage::GetPaperPixels() const
{
    return layout.fullRectPixels(resolution).size();
}

QRect CPreviewPage::GetPrintablePixels() const
{
    return layout.paintRectPixels(resolution);
}

QImage CPreviewPage::Render(int width) const
{
    const QSize paper = GetPaperPixels();
    // Keeps the paper's proportions: width 600 for paper of 2400 by 3000 gives height 750. Without
    // a paper size the image is square.
    const int height = paper.isEmpty() ? width : static_cast<int>(std::lround(double(width) * paper.height() / paper.width()));
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    QPainter painter(&image);
    DrawSheet(painter, *this, QRectF(image.rect()));
    return image;
}

// Answers a painter's questions as the printer would, with the printable area and the printer's
// resolution, so that text and layout measured on the recording match the printout.
int CPreviewPage::metric(PaintDeviceMetric metric) const
{
    const QRect area = GetPrintablePixels();
    const QRectF millimetres = layout.paintRect(QPageLayout::Millimeter);
    switch (metric) {
    case PdmWidth:
        return area.width();
    case PdmHeight:
        return area.height();
    case PdmWidthMM:
        return static_cast<int>(std::lround(millimetres.width()));
    case PdmHeightMM:
        return static_cast<int>(std::lround(millimetres.height()));
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return resolution;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPicture::metric(metric);
    }
}

QPaintDevice* CPreviewTarget::Device()
{
    // The first page is made on demand and copies the printer's layout at that moment, so the
    // orientation must be set before the first call.
    if (pages.empty())
        pages.push_back(std::make_unique<CPreviewPage>(printer.pageLayout(), printer.resolution()));
    return pages.back().get();
}

bool CPreviewTarget::NewPage()
{
    // From here Device returns another object, so a painter still open on the previous page has to
    // be ended and begun again on the new one.
    pages.push_back(std::make_unique<CPreviewPage>(printer.pageLayout(), printer.resolution()));
    return true;
}

QRect CPreviewTarget::PrintableArea() const
{
    return CPrinterTarget(printer).PrintableArea();
}

CPrintPreviewDialog::CPrintPreviewDialog(std::vector<std::unique_ptr<CPreviewPage>> recorded, QWidget* parent)
    : QDialog(parent), pages(std::move(recorded))
{
    setWindowTitle(tr("Print Preview"));
    setSizeGripEnabled(true);

    auto* buttons = new QHBoxLayout;
    const auto addButton = [this, buttons](int id, const QString& caption, auto handler) {
        auto* button = new QPushButton(caption, this);
        // Keeps Enter from pressing one of these buttons by default.
        button->setAutoDefault(false);
        SetControlId(button, id);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    addButton(IDC_PRINT, tr("&Print..."), [this] {
        // Set before closing, since the caller reads it once the dialog has returned.
        printChosen = true;
        accept();
    });
    addButton(IDC_NEXT, tr("&Next Page"), [this] { ShowPage(current + 1); });
    addButton(IDC_PREVIOUS, tr("Pre&v Page"), [this] { ShowPage(current - 1); });
    addButton(IDC_ZOOM_IN, tr("Zoom &In"), [this] { SetZoom(zoom * kZoomStep); });
    addButton(IDC_ZOOM_OUT, tr("Zoom &Out"), [this] { SetZoom(zoom / kZoomStep); });
    addButton(IDC_CLOSE, tr("&Close"), [this] { reject(); });
    number = new QLabel(this);
    SetControlId(number, IDC_NUMBER);
    buttons->addSpacing(kMargin);
    buttons->addWidget(number);
    buttons->addStretch(1);

    auto* sheetsArea = new QWidget;
    sheetsArea->setBackgroundRole(QPalette::Dark);
    sheetsArea->setAutoFillBackground(true);
    column = new QVBoxLayout(sheetsArea);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kMargin);
    for (const auto& page : pages) {
        auto* sheet = new PreviewSheet(*page, sheetsArea);
        sheets.push_back(sheet);
        column->addWidget(sheet, 0, Qt::AlignHCenter);
    }
    scroller = new QScrollArea(this);
    scroller->setAccessibleName(tr("Pages"));
    scroller->setBackgroundRole(QPalette::Dark);
    scroller->setWidget(sheetsArea);
    scroller->setWidgetResizable(true);
    scroller->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        int shown = 0;
        // The current page is the last sheet starting no lower than one margin below the view's
        // top. With sheets 100 high at 16, 132 and 248, scrolling to 116 selects the second, and
        // 115 still the first.
        for (std::size_t index = 0; index < sheets.size(); ++index)
            if (sheets[index]->y() <= top + kMargin)
                shown = static_cast<int>(index);
        if (shown != current) {
            current = shown;
            UpdateControls();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(scroller, 1);

    const QWidget* over = parent ? parent->window() : nullptr;
    resize(over && over->width() > 400 ? over->size() * 0.9 : QSize(800, 700));
    // A starting size, replaced by showEvent when there are pages with a paper size. It needs the
    // sheets, the scroller and the label to exist already.
    SetZoom(72);
    // Needed when there are no pages: ShowPage then returns early and would leave the label and
    // buttons unset.
    UpdateControls();
}

CPrintPreviewDialog::~CPrintPreviewDialog() = default;

void CPrintPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first sheet whole in the view.
    if (pages.empty())
        return;
    const QSize view = scroller->viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
    const QSize paper = pages.front()->GetPaperPixels();
    const double inch = std::max(1, pages.front()->GetResolution());
    if (paper.isEmpty() || view.isEmpty())
        return;
    // The smaller ratio makes both sides fit. For a view of 850 by 700 and paper of 5100 by 6600
    // at 600 per inch, the choices are 100 and about 63.6, so height decides. SetZoom keeps the
    // page chosen before the dialog was shown.
    SetZoom(std::min(view.width() * inch / paper.width(), view.height() * inch / paper.height()));
}

void CPrintPreviewDialog::SetZoom(double pixelsPerInch)
{
    // Zooming in from 500 would give 625 and stops at 600; zooming out again then gives 480, not
    // 500.
    zoom = std::clamp(pixelsPerInch, kSmallestZoom, kLargestZoom);
    // The sheets move while they are laid out again; the page shown stays.
    const int shown = current;
    for (QWidget* sheet : sheets)
        static_cast<PreviewSheet*>(sheet)->SetZoom(zoom);
    LayOutPages();
    ShowPage(shown);
}

void CPrintPreviewDialog::LayOutPages()
{
    // Forces the layout now instead of at the next event, so the positions and the scroll range
    // are current when ShowPage uses them.
    column->activate();
    scroller->widget()->adjustSize();
}

void CPrintPreviewDialog::ShowPage(int index)
{
    if (pages.empty())
        return;
    // Out-of-range requests go to the nearest end: with three pages, -1 shows the first and 3 the
    // last.
    const int shown = std::clamp(index, 0, GetPageCount() - 1);
    column->activate();
    scroller->verticalScrollBar()->setValue(sheets[static_cast<std::size_t>(shown)]->y() - kMargin);
    // The last sheets may not reach the top of the view; the page asked for is
    // the current one all the same.
    current = shown;
    UpdateControls();
}

void CPrintPreviewDialog::UpdateControls()
{
    number->setText(tr("Page %1 of %2").arg(pages.empty() ? 0 : current + 1).arg(GetPageCount()));
    if (QWidget* next = GetDlgItem(this, IDC_NEXT))
        next->setEnabled(current + 1 < GetPageCount());
    if (QWidget* previous = GetDlgItem(this, IDC_PREVIOUS))
        previous->setEnabled(current > 0);
    // Comparing with the limits is exact because SetZoom stores the limit itself when it clamps.
    if (QWidget* in = GetDlgItem(this, IDC_ZOOM_IN))
        in->setEnabled(zoom < kLargestZoom);
    if (QWidget* out = GetDlgItem(this, IDC_ZOOM_OUT))
        out->setEnabled(zoom > kSmallestZoom);
}

}  // namespace MFCUtil

#include "moc_PrintPreview.cpp"
