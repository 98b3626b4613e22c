/*
 * Draws setup's pictures and icons in code, and builds the frame shared by its wizard pages. The
 * drawing functions work in fixed logical coordinates, and the pixel ratio comes from outside, so
 * one drawing serves screens of different scale. CWizardPage puts the banner, through
 * MakeSharpPicture, beside a wrapping text in a grid that derived pages extend. Its helpers reach
 * the sheet's buttons and cope with a page that has no sheet.
 */
#include "setup/wizard/WizardPage.h"

#include "setup/app/SetupApp.h"
#include "uiframework/controls/WrappedLabel.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/resources/BitmapResource.h"
#include "uiframework/resources/DrawnIcon.h"

#include <QApplication>
#include <QContextMenuEvent>

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadialGradient>
#include <QStyle>
#include <QtMath>

#include <cmath>
#include <functional>

namespace Setup {

// The pixmap has more pixels than the logical size, and its ratio is set before the painter
// starts, so all drawing below stays in 112 x 260 units. At a ratio of 1.5 it has 168 x 390
// pixels.
QPixmap WizardPicture(qreal pixelRatio)
{
    QPixmap image(QSize(112, 260) * pixelRatio);
    image.setDevicePixelRatio(pixelRatio);
    const QRect area(0, 0, 112, 260);
    QPainter painter(&image);
    QLinearGradient shade(0, 0, 0, area.height());
    shade.setColorAt(0, QColor(24, 52, 96));
    shade.setColorAt(1, QColor(70, 130, 180));
    // A new pixmap's content is undefined, so the shade has to cover the whole area first.
    painter.fillRect(area, shade);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    // The radii are 14, 26, 38 and 50. The largest ring spans 6 to 106 across and 140 to 240 down,
    // so it stays inside the banner.
    for (int ring = 0; ring < 4; ++ring)
        painter.drawEllipse(QPoint(56, 190), 14 + ring * 12, 14 + ring * 12);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(13);
    painter.setFont(font);
    painter.drawText(QRect(0, 24, area.width(), 30), Qt::AlignCenter, QStringLiteral("Orvane"));
    return image;
}

namespace {

// A label whose picture is drawn for the pixel ratio of its screen.
class CSharpPicture : public QLabel {
public:
    CSharpPicture(QWidget* parent, std::function<QPixmap(qreal)> draw) : QLabel(parent), draw(std::move(draw))
    {
        // Drawn at once, so the label has its size for the layout before it is first shown.
        Redraw();
    }

protected:
    // The screen, and with it the ratio, can change while the label is hidden or when its window
    // moves, so both events check it. The event still goes on to QLabel, which has its own work to
    // do with it.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
            Redraw();
        return QLabel::event(event);
    }

private:
    void Redraw()
    {
        const qreal ratio = devicePixelRatioF();
        // Showing the label again on a screen of the same ratio costs just this comparison.
        if (ratio != drawnFor) {
            drawnFor = ratio;
            setPixmap(draw(ratio));
        }
    }

    std::function<QPixmap(qreal)> draw;
    // No screen has a ratio of 0, so the first Redraw is sure to draw.
    qreal drawnFor = 0;
};

}  // namespace

// The label belongs to its parent, which deletes it. The draw function is kept for the label's
// lifetime and called again later, so whatever it captures must live as long.
QLabel* MakeSharpPicture(QWidget* parent, std::function<QPixmap(qreal)> draw)
{
    return new CSharpPicture(parent, std::move(draw));
}

QIcon LocalFilesIcon()
{
    // A drive: a grey case with a light front and a green lamp.
    return MFCUtil::DrawnIcon(32, [](QPainter& painter) {
        painter.setPen(QPen(QColor(70, 76, 86), 1.5));
        QLinearGradient body(0, 8, 0, 26);
        body.setColorAt(0, QColor(222, 226, 232));
        body.setColorAt(1, QColor(160, 168, 180));
        painter.setBrush(body);
        // Half the pen, 0.75, falls outside the rectangle, so the case reaches from 2.75 to 29.25
        // and keeps clear of the edges of the 32-unit square.
        painter.drawRoundedRect(QRectF(3.5, 9.5, 25, 14), 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(96, 104, 116));
        painter.drawRect(QRectF(6, 18, 14, 2));
        painter.setBrush(QColor(60, 190, 80));
        painter.drawEllipse(QPointF(24, 19), 1.8, 1.8);
    });
}

QIcon WebSiteIcon()
{
    // A globe: a blue sphere with its meridians and parallels.
    return MFCUtil::DrawnIcon(32, [](QPainter& painter) {
        const QRectF globe(3.5, 3.5, 25, 25);
        // The light centre lies up and left of the globe's middle at (16, 16), which makes the
        // disc look round.
        QRadialGradient sea(QPointF(12, 11), 20);
        sea.setColorAt(0, QColor(120, 190, 245));
        sea.setColorAt(1, QColor(30, 100, 190));
        painter.setPen(QPen(QColor(20, 70, 140), 1.5));
        painter.setBrush(sea);
        painter.drawEllipse(globe);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        painter.setBrush(Qt::NoBrush);
        // As tall as the globe but 11 wide and centred on 16, so its two sides read as curved
        // meridians.
        painter.drawEllipse(QRectF(10.5, 3.5, 11, 25));
        painter.drawLine(QPointF(16, 3.5), QPointF(16, 28.5));
        painter.drawLine(QPointF(3.5, 16), QPointF(28.5, 16));
        // At 6 units above or below the centre, a circle of radius 12.5 is about 11 wide to each
        // side. Lines from 6 to 26 therefore end just inside the outline.
        painter.drawLine(QPointF(6, 10), QPointF(26, 10));
        painter.drawLine(QPointF(6, 22), QPointF(26, 22));
    });
}

QIcon ComputerIcon()
{
    // A monitor on its stand: a dark frame round a blue screen.
    return MFCUtil::DrawnIcon(32, [](QPainter& painter) {
        painter.setPen(QPen(QColor(60, 66, 76), 1.5));
        painter.setBrush(QColor(200, 205, 214));
        painter.drawRoundedRect(QRectF(3.5, 4.5, 25, 18), 2, 2);
        QLinearGradient screen(0, 7, 0, 20);
        screen.setColorAt(0, QColor(110, 170, 235));
        screen.setColorAt(1, QColor(40, 100, 180));
        painter.setPen(Qt::NoPen);
        painter.setBrush(screen);
        painter.drawRect(QRectF(6, 7, 20, 13));
        painter.setBrush(QColor(120, 128, 140));
        // The stand fills the gap between the frame, which ends at 22.5, and the foot, which
        // starts at 25.5. The foot is drawn later and covers the stand's lower end.
        painter.drawRect(QRectF(13, 23, 6, 3));
        painter.setPen(QPen(QColor(60, 66, 76), 1.5));
        painter.setBrush(QColor(170, 176, 188));
        painter.drawRoundedRect(QRectF(8.5, 25.5, 15, 3), 1, 1);
    });
}

QIcon RepairIcon()
{
    // Two green arrows chasing each other round a circle.
    return MFCUtil::DrawnIcon(32, [](QPainter& painter) {
        const QRectF ring(7, 7, 18, 18);
        const QColor green(46, 150, 70);
        painter.setPen(QPen(green, 3.2, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // Qt's angles are in sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(ring, 100 * 16, 150 * 16);
        // The first arc runs from 100 to 250 degrees, this one from 280 to 430, which is 70. That
        // leaves two gaps of 30 degrees for the arrow heads.
        painter.drawArc(ring, 280 * 16, 150 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(green);
        // A head at each arc's end, pointing on round the circle.
        for (const double degrees : {250.0, 70.0}) {
            const double angle = qDegreesToRadians(degrees);
            // The sine is negated because y grows downwards on the screen while the angles run
            // counter-clockwise. 9 is the ring's radius, half of its 18 units.
            const QPointF end = ring.center() + QPointF(std::cos(angle), -std::sin(angle)) * 9;
            // The direction of travel at this angle, at right angles to the radius. The tip lies 5
            // units on, about the length of the 30-degree gap (9 x 0.52 = 4.7), and the base is 8
            // wide across a stroke of 3.2.
            const QPointF onwards(-std::sin(angle), -std::cos(angle));
            const QPointF outwards(std::cos(angle), -std::sin(angle));
            painter.drawPolygon(QPolygonF{end + onwards * 5, end - outwards * 4, end + outwards * 4});
        }
    });
}

// The constructor of each component tree calls this, so it has to bear being run more than once.
void RegisterMenuImages()
{
    const auto standard = [](QStyle::StandardPixmap which) {
        // The style is asked when an image is drawn, not when it is registered. The inner lambda
        // copies which, because the outer one's parameter is gone by then.
        return [which](qreal ratio) { return QApplication::style()->standardIcon(which).pixmap(QSize(16, 16), ratio); };
    };
    MFCUtil::RegisterDrawnBitmap(IDB_ABOUT_MENU, standard(QStyle::SP_MessageBoxInformation));
    MFCUtil::RegisterDrawnBitmap(IDB_DETAILS_MENU, standard(QStyle::SP_FileDialogContentsView));
}

CWizardPage::CWizardPage(MFCUtil::CPropertySheetBase* sheet, int templateId, const char* caption)
    : MFCUtil::CPropertyPageBase(sheet, templateId, caption)
{
    setWindowTitle(QString::fromLatin1(caption));
    grid = new QGridLayout(this);
    QLabel* picture = MakeSharpPicture(this, WizardPicture);
    picture->setAccessibleName(QStringLiteral("Orvane"));
    picture->setAlignment(Qt::AlignTop);
    MFCUtil::SetControlId(picture, IDC_PICTURE);
    // Spans 20 rows, so the text and the controls that derived pages put below it stack up beside
    // the picture instead of under it.
    grid->addWidget(picture, 0, 0, 20, 1, Qt::AlignTop);
    pageText = new QLabel(this);
    pageText->setWordWrap(true);
    pageText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    MFCUtil::SetControlId(pageText, IDC_PAGE_TEXT);
    // Page texts change when the page is shown: room for four lines.
    pageText->setMinimumHeight(pageText->fontMetrics().lineSpacing() * 4);
    pageText->setMinimumWidth(MFCUtil::DialogUnitsToPixelsX(240));
    // The text covers columns 1 and 2, and the spare width goes to column 2, so controls placed in
    // column 1 do not stretch with the page.
    grid->addWidget(pageText, 0, 1, 1, 2);
    grid->setColumnStretch(2, 1);
}

CSetupApp& CWizardPage::App()
{
    return CSetupApp::Get();
}

void CWizardPage::SetPageText(const Util::String& text)
{
    // A path too long for a line wraps after one of its "/", never inside a name.
    const QString plain = MFCUtil::ToQString(text);
    MFCUtil::SetWrappedText(*pageText, plain, MFCUtil::WithWholePaths(plain, MFCUtil::PathBreaks::AfterSlash));
}

// Null when the page is in no sheet, so callers have to test the result, as SetNextText does.
QPushButton* CWizardPage::SheetButton(int id) const
{
    return GetSheet() ? GetSheet()->GetWizardButton(id) : nullptr;
}

void CWizardPage::SetNextText(const char* text)
{
    if (QPushButton* next = SheetButton(MFCUtil::ID_WIZNEXT))
        next->setText(QString::fromLatin1(text));
}

void CWizardPage::contextMenuEvent(QContextMenuEvent* event)
{
    // An ignored context menu event travels on to the parent widget.
    event->ignore();
}

}  // namespace Setup

#include "moc_WizardPage.cpp"
