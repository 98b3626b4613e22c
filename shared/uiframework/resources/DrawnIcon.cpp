/*
 * Keeps an icon as a drawing function that is run again for each size asked for, instead of as
 * stored pixels. The engine scales the painter so that the function works in its own square of
 * units, and the icon paints through the same path as a request for a pixmap. The shared icons are
 * such functions in a 32-unit square, chosen by name; three of them share the shaded round badge
 * and add just their mark.
 */
#include "uiframework/resources/DrawnIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>

namespace MFCUtil {

namespace {

class CDrawnIconEngine : public QIconEngine {
public:
    CDrawnIconEngine(int size, std::function<void(QPainter&)> draw) : size(size), draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical units: 16 x 16 on a device of ratio 2 is rendered as 32 x 32
        // pixels. Setting the ratio on the image afterwards makes it cover 16 x 16 again; without
        // that it would come out twice as large.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), image);
    }
    QPixmap pixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap image(pixels);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // For a 32-unit icon asked for at 48 pixels the factor is 1.5. Width and height scale
        // separately, so a request that isn't square stretches the drawing.
        painter.scale(qreal(pixels.width()) / size, qreal(pixels.height()) / size);
        draw(painter);
        // Painting must end before the style reads the image or it is returned.
        painter.end();
        // Just the disabled mode changes the look; active and selected icons get the normal image,
        // and the on/off state is ignored.
        if (mode == QIcon::Disabled && QApplication::style()) {
            QStyleOption option;
            return QApplication::style()->generatedIconPixmap(mode, image, &option);
        }
        return image;
    }
    // Any size can be drawn, so there is no largest size to fall back to.
    QSize actualSize(const QSize& asked, QIcon::Mode, QIcon::State) override { return asked; }
    QIconEngine* clone() const override { return new CDrawnIconEngine(size, draw); }

private:
    // The side of the square in which draw places its shapes, not a size in pixels.
    int size;
    std::function<void(QPainter&)> draw;
};

// A round badge of the colours with a white mark drawn by mark.
QIcon RoundBadge(QColor light, QColor dark, std::function<void(QPainter&)> mark)
{
    // Colours and mark are captured by value, because the function runs long after this call has
    // returned.
    return DrawnIcon(32, [light, dark, mark](QPainter& painter) {
        // The light centre lies up and left of the badge's middle (16, 16), so the badge looks lit
        // from there.
        QRadialGradient shade(QPointF(12, 10), 22);
        shade.setColorAt(0, light);
        shade.setColorAt(1, dark);
        painter.setPen(QPen(dark.darker(130), 1));
        painter.setBrush(shade);
        painter.drawEllipse(QRectF(2.5, 2.5, 27, 27));
        // A mark starts with a white brush and no pen: filled shapes need no set-up, while stroked
        // ones must set their own pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        mark(painter);
    });
}

QIcon InformationIcon()
{
    return RoundBadge(QColor(110, 170, 240), QColor(20, 90, 190), [](QPainter& painter) {
        painter.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
        painter.drawRoundedRect(QRectF(13.9, 13.5, 4.2, 11.5), 1.2, 1.2);
    });
}

QIcon QuestionIcon()
{
    return RoundBadge(QColor(110, 170, 240), QColor(20, 90, 190), [](QPainter& painter) {
        QPainterPath hook;
        // One curve arches from the left end over the top to the right, the second bends back to
        // the middle, above the dot.
        hook.moveTo(11.2, 12.5);
        hook.cubicTo(11.2, 6.8, 20.8, 6.8, 20.8, 12.2);
        hook.cubicTo(20.8, 15.6, 16, 15.8, 16, 19.5);
        painter.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // An open path would otherwise be filled as if closed; the white brush comes back for the
        // dot.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hook);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(16, 24.2), 2.2, 2.2);
    });
}

QIcon ErrorIcon()
{
    return RoundBadge(QColor(245, 110, 95), QColor(185, 30, 30), [](QPainter& painter) {
        painter.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(11, 11), QPointF(21, 21));
        painter.drawLine(QPointF(21, 11), QPointF(11, 21));
    });
}

QIcon WarningIcon()
{
    return DrawnIcon(32, [](QPainter& painter) {
        QPainterPath triangle;
        triangle.moveTo(16, 3);
        triangle.lineTo(29.5, 27.5);
        triangle.lineTo(2.5, 27.5);
        triangle.closeSubpath();
        QLinearGradient shade(0, 3, 0, 28);
        shade.setColorAt(0, QColor(255, 220, 90));
        shade.setColorAt(1, QColor(235, 165, 10));
        painter.setPen(QPen(QColor(160, 105, 0), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(shade);
        painter.drawPath(triangle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 30, 10));
        painter.drawRoundedRect(QRectF(14.4, 10.5, 3.2, 10), 1.2, 1.2);
        painter.drawEllipse(QPointF(16, 23.6), 1.9, 1.9);
    });
}

QIcon ApplicationIcon()
{
    // A program's window: a blue title bar over a white body.
    return DrawnIcon(32, [](QPainter& painter) {
        // The one-unit outline is centred on the half units, so it covers 3 to 4 at the left; the
        // title bar, from 4 to 28, then fits exactly inside it.
        const QRectF frame(3.5, 5.5, 25, 21);
        painter.setPen(QPen(QColor(70, 80, 95), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(frame, 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 105, 190));
        painter.drawRect(QRectF(4, 6, 24, 5));
        painter.setBrush(QColor(200, 210, 225));
        painter.drawRect(QRectF(7, 14, 18, 2));
        painter.drawRect(QRectF(7, 18, 12, 2));
    });
}

}  // namespace

// The QIcon takes ownership of the engine. The size is a divisor when painting, so it must be
// above zero.
QIcon DrawnIcon(int size, std::function<void(QPainter&)> draw)
{
    return QIcon(new CDrawnIconEngine(size, std::move(draw)));
}

// Names are compared exactly, case included. Each call builds a new icon, and the null icon for
// other names lets a caller go on to its image files.
QIcon DrawnSharedIcon(const QString& name)
{
    if (name == QLatin1String("system/asterisk"))
        return InformationIcon();
    if (name == QLatin1String("system/question"))
        return QuestionIcon();
    if (name == QLatin1String("system/hand"))
        return ErrorIcon();
    if (name == QLatin1String("system/exclamation"))
        return WarningIcon();
    if (name == QLatin1String("system/application"))
        return ApplicationIcon();
    return {};
}

}  // namespace MFCUtil
