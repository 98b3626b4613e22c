/*
 * Paints small vector scenes of boxes, cables, a screen and a tick over a blue gradient, and gives
 * a sentence in words for each scene. DrawWizardPicture prepares a pixmap for the screen's scale
 * and then calls the drawing helpers with fixed coordinates in one logical space. The helpers set
 * the pen and brush they need and do not restore them, so each drawing step has to choose its own.
 */
#include "ui/productspage/wizard/WizardPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The logical size that all coordinates below refer to; the device-pixel ratio enlarges the
// pixmap, not these numbers.
constexpr int kWidth = 96;
constexpr int kHeight = 176;

// A product box on the picture: a front panel with two knobs and a display.
void DrawBox(QPainter& painter, const QRectF& box, const QColor& colour)
{
    painter.setPen(QPen(colour.darker(160), 1.2));
    painter.setBrush(colour);
    painter.drawRoundedRect(box, 3, 3);
    painter.setBrush(QColor(40, 60, 70));
    painter.drawRect(QRectF(box.left() + 6, box.top() + 5, box.width() * 0.45, box.height() - 10));
    painter.setBrush(colour.lighter(140));
    const qreal knob = box.height() * 0.45;
    // Knobs are placed from the right edge inwards. For a box 76 wide and 22 high at x 10, a knob
    // is 9.9 across and the two start at x 71.1 and 56.2, clear of the display, which ends at
    // 50.2.
    for (int i = 0; i < 2; ++i)
        painter.drawEllipse(QRectF(box.right() - (i + 1) * (knob + 5), box.center().y() - knob / 2, knob, knob));
}

// A cable between two points, sagging under its weight.
void DrawCable(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& colour)
{
    QPainterPath path(from);
    // Both control points lie 30 below their ends, so the cable enters its lower end from
    // underneath: from y 56 to y 112 it dips to about 120 before coming back up.
    path.cubicTo(from + QPointF(0, 30), to + QPointF(0, 30), to);
    // drawPath fills with the current brush, so without this the curve would be filled with the
    // colour a box left behind.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
    painter.setPen(QPen(colour.darker(150), 1));
    painter.setBrush(colour.lighter(120));
    for (const QPointF& end : {from, to})
        painter.drawEllipse(end, 3.5, 3.5);
}

void DrawScreen(QPainter& painter, const QRectF& screen)
{
    painter.setPen(QPen(QColor(50, 50, 50), 1.5));
    painter.setBrush(QColor(30, 30, 36));
    painter.drawRoundedRect(screen, 2, 2);
    QLinearGradient glow(screen.topLeft(), screen.bottomRight());
    glow.setColorAt(0, QColor(90, 150, 210));
    glow.setColorAt(1, QColor(30, 70, 130));
    painter.setBrush(glow);
    painter.setPen(Qt::NoPen);
    painter.drawRect(screen.adjusted(4, 4, -4, -4));
    painter.setPen(QPen(QColor(50, 50, 50), 2));
    // The stand reaches 8 below the screen's rectangle. The caller has to leave that room, and a
    // cable from the screen starts there.
    painter.drawLine(QPointF(screen.center().x(), screen.bottom()), QPointF(screen.center().x(), screen.bottom() + 8));
    painter.drawLine(QPointF(screen.center().x() - 12, screen.bottom() + 8),
                     QPointF(screen.center().x() + 12, screen.bottom() + 8));
}

void DrawTick(QPainter& painter, const QPointF& at)
{
    painter.setPen(QPen(QColor(30, 140, 60), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The point given is near the middle of the tick, which spans 12 to the left, 14 to the right,
    // 12 up and 9 down.
    QPainterPath tick(at + QPointF(-12, 0));
    tick.lineTo(at + QPointF(-3, 9));
    tick.lineTo(at + QPointF(14, -12));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

}  // namespace

QPixmap DrawWizardPicture(WizardPicture picture, qreal ratio)
{
    // The pixmap is sized in device pixels: a ratio of 1.5 gives 144 by 264. The ratio is set on
    // it before the painter starts, so that painting stays in logical units.
    QPixmap pixmap(QSize(qRound(kWidth * ratio), qRound(kHeight * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(28, 62, 110));
    sky.setColorAt(1, QColor(120, 170, 215));
    // A new pixmap has undefined contents; this fill covers all of it before anything else is
    // drawn.
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), sky);

    const QColor controller(190, 190, 196);
    const QColor source(150, 160, 175);
    // The cables below are written against these boxes: upper ends at y 56 and lower begins at y
    // 112. Moving a box means moving the cable ends too.
    const QRectF upper(10, 34, 76, 22);
    const QRectF lower(10, 112, 76, 22);
    switch (picture) {
    case WizardPicture::Scenario:
        DrawBox(painter, upper, source);
        DrawBox(painter, lower, controller);
        DrawCable(painter, QPointF(24, 56), QPointF(24, 112), QColor(220, 60, 50));
        DrawCable(painter, QPointF(40, 56), QPointF(40, 112), QColor(240, 240, 240));
        DrawTick(painter, QPointF(66, 84));
        break;
    case WizardPicture::VideoSwitching:
        DrawScreen(painter, QRectF(18, 14, 60, 40));
        DrawBox(painter, QRectF(10, 86, 76, 20), source);
        DrawBox(painter, QRectF(10, 136, 76, 20), controller);
        // The start is the foot of the screen's stand: centre x 48, bottom 54 plus 8.
        DrawCable(painter, QPointF(48, 62), QPointF(48, 86), QColor(250, 210, 60));
        DrawCable(painter, QPointF(30, 106), QPointF(30, 136), QColor(250, 210, 60));
        break;
    case WizardPicture::Product:
        // The boxes start at y 18, 54, 90 and 126. The highlighted third one spans 90 to 110, and
        // the dashed frame drawn after the loop surrounds it with a margin of 4.
        for (int i = 0; i < 4; ++i)
            DrawBox(painter, QRectF(10, 18 + i * 36, 76, 20), i == 2 ? QColor(230, 190, 90) : source);
        painter.setPen(QPen(QColor(255, 255, 255), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(6, 86, 84, 28), 4, 4);
        break;
    case WizardPicture::Connectors: {
        DrawBox(painter, upper, source);
        DrawBox(painter, lower, controller);
        DrawCable(painter, QPointF(30, 56), QPointF(62, 112), QColor(60, 120, 230));
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        painter.setBrush(QColor(230, 190, 60));
        // The plug is painted after the cable so that it lies over it; its two pins fill y 64 to
        // 70, just above its body.
        painter.drawRoundedRect(QRectF(50, 70, 12, 20), 2, 2);
        painter.drawRect(QRectF(53, 64, 2, 6));
        painter.drawRect(QRectF(57, 64, 2, 6));
        break;
    }
    }
    return pixmap;
}

QString DescribeWizardPicture(WizardPicture picture)
{
    // These sentences have to follow the scenes drawn above, since nothing ties the two together.
    // A value outside the enum gives an empty string.
    switch (picture) {
    case WizardPicture::Scenario:
        return QStringLiteral("A source connected to the controller by two cables");
    case WizardPicture::VideoSwitching:
        return QStringLiteral("A screen, a source and the controller connected by video cables");
    case WizardPicture::Product:
        return QStringLiteral("Four products, one of them chosen");
    case WizardPicture::Connectors:
        return QStringLiteral("A source connected to the controller by one cable and its plug");
    }
    return {};
}
