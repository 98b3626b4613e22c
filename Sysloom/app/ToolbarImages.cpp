/*
 * Draws the toolbar's icons with painter code instead of loading image files. ToolbarImage asks
 * DrawingOf for the command's drawing function and wraps it in an icon engine. The engine runs
 * that function through Draw when an image or a size is first wanted, keeps the resulting icon and
 * passes later requests on to it. The drawings share one coordinate system, a square of 16 units,
 * whatever the pixel ratio.
 */
#include "app/ToolbarImages.h"

#include "app/AppCommands.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// The drawing on a 16-unit square, at 1x and 2x.
QIcon Draw(const Drawing& drawing)
{
    QIcon icon;
    for (int ratio : {1, 2}) {
        // At ratio 2 the image has 32 by 32 pixels, but the device pixel ratio lets the painter go
        // on counting from 0 to 16. It has to be set before the painter is opened, so that the
        // painter scales by it.
        QPixmap image(16 * ratio, 16 * ratio);
        image.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing(painter);
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

QPen Pen(const QColor& colour, qreal width = 1.2)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

const QColor kInk(40, 40, 60);
const QColor kBlue(40, 90, 190);
const QColor kGreen(30, 140, 60);
const QColor kPaper(252, 252, 246);

void Page(QPainter& p)
{
    // The half units centre the outline on a pixel at 1x: 1.5 is the middle of the pixel from 1 to
    // 2. The step from (10, 1.5) to (12.5, 4) cuts off the upper right corner.
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(10, 1.5);
    sheet.lineTo(12.5, 4);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(sheet);
}

void Arrow(QPainter& p, bool right, const QColor& colour)
{
    QPainterPath arrow;
    // The sign mirrors the arrow about the centre at x 8. To the right the tail is at 3 and the
    // tip at 13.5; to the left they are at 13 and 2.5.
    const qreal d = right ? 1 : -1;
    const qreal c = 8;
    arrow.moveTo(c - 5 * d, 6);
    arrow.lineTo(c, 6);
    arrow.lineTo(c, 2.5);
    arrow.lineTo(c + 5.5 * d, 8);
    arrow.lineTo(c, 13.5);
    arrow.lineTo(c, 10);
    arrow.lineTo(c - 5 * d, 10);
    arrow.closeSubpath();
    p.setPen(Pen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPath(arrow);
}

// A product box with an arrow into it (fetch) or out of it (store).
void Transfer(QPainter& p, bool out)
{
    p.setPen(Pen(kInk));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(QRectF(1.5, 9.5, 13, 5), 1, 1);
    QPainterPath arrow;
    // Here top is the free end of the shaft, not its upper edge: for an arrow out of the box it is
    // the lower end, at 8.5. Swapping the two values turns the arrow round, while the base of the
    // head stays at their middle, y 5.
    const qreal top = out ? 8.5 : 1.5;
    const qreal tip = out ? 1.5 : 8.5;
    arrow.moveTo(8, tip);
    arrow.lineTo(4.5, (tip + top) / 2);
    arrow.lineTo(11.5, (tip + top) / 2);
    arrow.closeSubpath();
    p.setBrush(out ? kBlue : kGreen);
    p.drawPath(arrow);
    p.setPen(Pen(out ? kBlue : kGreen, 2));
    p.drawLine(QPointF(8, (tip + top) / 2), QPointF(8, top));
}

void Letter(QPainter& p, const QString& text, const QColor& colour)
{
    // A pixel size ties the letter to the 16-unit square; a point size would change with the
    // screen's resolution.
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// Two boxes joined by a line. The views that use it differ only in the line's colour.
void Line(QPainter& p, const QColor& colour)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(1.5, 4.5, 4, 7));
    p.drawRect(QRectF(10.5, 4.5, 4, 7));
    p.setPen(Pen(colour, 2));
    p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
}

// The command's drawing; none for a command without an image.
Drawing DrawingOf(int command)
{
    switch (command) {
    case AppCommand::FileNew:
        return Drawing([](QPainter& p) { Page(p); });
    case AppCommand::FileOpen:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.setBrush(QColor(250, 220, 120));
            // The flap comes after the back of the folder because it has to cover the back's lower
            // part.
            QPainterPath flap;
            flap.moveTo(1.5, 13.5);
            flap.lineTo(4, 7.5);
            flap.lineTo(15, 7.5);
            flap.lineTo(12.5, 13.5);
            flap.closeSubpath();
            p.drawPath(flap);
        });
    case AppCommand::FileSave:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4, 1.5, 8, 5));
            p.drawRect(QRectF(4, 9, 8, 5.5));
        });
    case AppCommand::PrintDirect:
    case AppCommand::Print:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(190, 190, 200));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
            p.setBrush(kPaper);
            // The lower sheet overlaps the body from y 10.5 to 12.5, so it is drawn after the body
            // to lie in front of it.
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
        });
    case AppCommand::PreviousPage:
    case AppCommand::BrowserBack:
        return Drawing([](QPainter& p) { Arrow(p, false, kGreen); });
    case AppCommand::NextPage:
    case AppCommand::BrowserForward:
        return Drawing([](QPainter& p) { Arrow(p, true, kGreen); });
    case AppCommand::Fetch:
        return Drawing([](QPainter& p) { Transfer(p, false); });
    case AppCommand::Store:
        return Drawing([](QPainter& p) { Transfer(p, true); });
    case AppCommand::ControlWindow:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(QColor(30, 30, 40));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1, 1);
            p.setPen(Pen(QColor(120, 230, 120)));
            p.drawLine(QPointF(4, 6), QPointF(6.5, 8));
            p.drawLine(QPointF(6.5, 8), QPointF(4, 10));
            p.drawLine(QPointF(8, 10.5), QPointF(11.5, 10.5));
        });
    case AppCommand::Options:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kInk));
            for (int row = 0; row < 3; ++row) {
                // The rows lie at y 3.5, 8 and 12.5. The knob is drawn after its line to cover it,
                // and the middle one stands at x 10 instead of 5.5.
                const qreal y = 3.5 + row * 4.5;
                p.drawLine(QPointF(2, y), QPointF(14, y));
                p.setBrush(QColor(200, 205, 215));
                p.drawEllipse(QPointF(row == 1 ? 10 : 5.5, y), 2, 2);
            }
        });
    case AppCommand::ContextHelp:
        return Drawing([](QPainter& p) {
            QPainterPath pointer;
            pointer.moveTo(2, 1.5);
            pointer.lineTo(2, 12);
            pointer.lineTo(4.8, 9.5);
            pointer.lineTo(6.8, 13.8);
            pointer.lineTo(8.3, 13);
            pointer.lineTo(6.4, 8.9);
            pointer.lineTo(9.8, 8.9);
            pointer.closeSubpath();
            p.setPen(Pen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawPath(pointer);
            QFont font = p.font();
            font.setPixelSize(9);
            font.setBold(true);
            p.setFont(font);
            p.setPen(kBlue);
            // The question mark is centred in the upper right part of the square, beside the
            // pointer.
            p.drawText(QRectF(8, 0, 8, 9), Qt::AlignCenter, QStringLiteral("?"));
        });
    case AppCommand::Help:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kBlue.darker(130)));
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            Letter(p, QStringLiteral("?"), Qt::white);
        });
    case AppCommand::BrowserRefresh:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kGreen, 2));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right.
            // This arc starts at the top and runs 270 degrees by the left and the bottom to the
            // right, so the upper right quarter stays open. The arrow head sits at the start,
            // pointing into that gap.
            p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
            QPainterPath head;
            head.moveTo(8, 0.5);
            head.lineTo(11.5, 3);
            head.lineTo(8, 5.5);
            head.closeSubpath();
            p.setPen(Pen(kGreen, 1));
            p.setBrush(kGreen);
            p.drawPath(head);
        });
    case AppCommand::BrowserStop:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(QColor(150, 20, 20)));
            p.setBrush(QColor(210, 40, 40));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(Pen(Qt::white, 2));
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        });
    case AppCommand::AudioSourceView:
        return Drawing([](QPainter& p) { Line(p, QColor(220, 30, 30)); });
    case AppCommand::VideoView:
        return Drawing([](QPainter& p) { Line(p, QColor(30, 30, 220)); });
    case AppCommand::SpeakerView:
        return Drawing([](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(QColor(90, 90, 100));
            p.drawRect(QRectF(2.5, 5.5, 3, 5));
            QPainterPath cone;
            // The narrow end repeats the right edge of the box, x 5.5 from y 5.5 to 10.5, so that
            // the two shapes join.
            cone.moveTo(5.5, 5.5);
            cone.lineTo(10.5, 1.5);
            cone.lineTo(10.5, 14.5);
            cone.lineTo(5.5, 10.5);
            cone.closeSubpath();
            p.drawPath(cone);
        });
    case AppCommand::ControlBusView:
        return Drawing([](QPainter& p) { Line(p, QColor(30, 160, 30)); });
    case AppCommand::Undo:
    case AppCommand::Redo:
        // The command is captured by value because the drawing runs long after this function has
        // returned.
        return Drawing([command](QPainter& p) {
            const bool redo = command == AppCommand::Redo;
            p.setPen(Pen(kBlue, 2));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(3, 4, 10, 10), redo ? 0 : 0, 180 * 16);
            QPainterPath head;
            // Both commands share the upper half circle; the side of the head tells them apart.
            // Redo has it at the right end, x 13, and undo at the left end, x 3, pointing down in
            // both cases.
            const qreal x = redo ? 13 : 3;
            head.moveTo(x - 3, 8);
            head.lineTo(x + 3, 8);
            head.lineTo(x, 12);
            head.closeSubpath();
            p.setPen(Pen(kBlue, 1));
            p.setBrush(kBlue);
            p.drawPath(head);
        });
    default:
        // An empty function, which ToolbarImage tests for.
        return {};
    }
}

// An image drawn the first time it is painted or asked for: a window makes its
// actions' images as it is built, but shows only some of them at first (the
// toolbar's page sets, the menus come later). Every answer is the drawn
// icon's own.
class CDrawnWhenUsed final : public QIconEngine {
public:
    explicit CDrawnWhenUsed(Drawing drawing) : drawing(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio is given as 1.0 so that QIcon does not apply the application's own device
        // pixel ratio to the size.
        return Drawn().pixmap(size, 1.0, mode, state);
    }
    // size is in device pixels: the drawn icon chooses its image by the ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A request for 32 by 32 pixels at scale 2 becomes 16 by 16 units at ratio 2, which fits
        // the larger of the two drawn images.
        return Drawn().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Drawn().availableSizes(mode, state);
    }
    // Answered without drawing, so that a mere test of the icon costs nothing. It holds because
    // ToolbarImage makes an engine only for a drawing that is not empty.
    bool isNull() override { return false; }
    // The copy gets the drawing but not the finished icon, so it draws again at its own first use.
    QIconEngine* clone() const override { return new CDrawnWhenUsed(drawing); }

private:
    const QIcon& Drawn()
    {
        // A null icon means that nothing has been drawn yet. Draw adds two images, so the icon is
        // not null afterwards and the drawing runs once for each engine.
        if (drawn.isNull())
            drawn = Draw(drawing);
        return drawn;
    }

    Drawing drawing;
    QIcon drawn;
};

}  // namespace

QIcon ToolbarImage(int command)
{
    Drawing drawing = DrawingOf(command);
    // The QIcon takes ownership of the engine. The drawing is tested before it is moved from.
    return drawing ? QIcon(new CDrawnWhenUsed(std::move(drawing))) : QIcon();
}
