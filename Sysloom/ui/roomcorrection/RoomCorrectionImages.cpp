#include "ui/roomcorrection/RoomCorrectionImages.h"

#include "uiframework/resources/BitmapResource.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Tulme {

namespace {

QPixmap Blank(int side, qreal ratio)
{
    QPixmap pixmap(qRound(side * ratio), qRound(side * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Panes as white boxes with a dark frame; the first pane carries a small blue curve.
QPixmap Panes(int arrangement, qreal ratio)
{
    QPixmap pixmap = Blank(16, ratio);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Qt::white);
    QList<QRectF> panes;
    if (arrangement == IDB_PANES_STACKED)
        panes = {QRectF(1.5, 1.5, 13, 6), QRectF(1.5, 8.5, 13, 6)};
    else if (arrangement == IDB_PANES_SIDE_BY_SIDE)
        panes = {QRectF(1.5, 1.5, 6, 13), QRectF(8.5, 1.5, 6, 13)};
    else
        panes = {QRectF(1.5, 1.5, 13, 13)};
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& pane : panes) {
        painter.drawRect(pane);
        QPainterPath curve;
        const QRectF inner = pane.adjusted(1.5, 1.5, -1.5, -1.5);
        curve.moveTo(inner.left(), inner.center().y());
        curve.cubicTo(inner.left() + inner.width() / 3, inner.top(), inner.left() + 2 * inner.width() / 3,
                      inner.bottom(), inner.right(), inner.center().y());
        painter.save();
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);
        painter.restore();
    }
    return pixmap;
}

// A measurement set: a measuring microphone on its stand, with the sound
// arriving from the right.
QPixmap Measurement(qreal ratio)
{
    QPixmap pixmap = Blank(16, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 90, 200), 1.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF head(6.0, 4.5);
    for (const double radius : {5.0, 7.5})
        painter.drawArc(QRectF(head.x() - radius, head.y() - radius, 2 * radius, 2 * radius), -40 * 16, 80 * 16);
    const QColor outline(40, 40, 48);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(QColor(95, 95, 108));
    painter.drawPolygon(QPolygonF({QPointF(4.0, 6.5), QPointF(8.0, 6.5), QPointF(6.8, 12.5), QPointF(5.2, 12.5)}));
    painter.setBrush(QColor(150, 150, 165));
    painter.drawEllipse(QRectF(3.0, 1.5, 6.0, 6.0));
    painter.setPen(QPen(QColor(215, 215, 225), 0.8));
    for (const double y : {3.3, 4.5, 5.7})
        painter.drawLine(QPointF(4.2, y), QPointF(7.8, y));
    painter.setPen(QPen(outline, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(6.0, 12.5), QPointF(6.0, 14.8));
    painter.drawLine(QPointF(3.0, 14.8), QPointF(9.0, 14.8));
    return pixmap;
}

// A correction profile or one of its filters: a flat response on a card with
// one cut, and the filter's handle at the bottom of the cut.
QPixmap Correction(qreal ratio)
{
    QPixmap pixmap = Blank(16, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 1.5, 1.5);
    painter.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    painter.drawLine(QPointF(2, 5.5), QPointF(14, 5.5));
    QPainterPath cut;
    cut.moveTo(2, 5.5);
    cut.lineTo(5, 5.5);
    cut.cubicTo(6.5, 5.5, 7, 11.5, 8, 11.5);
    cut.cubicTo(9, 11.5, 9.5, 5.5, 11, 5.5);
    cut.lineTo(14, 5.5);
    painter.setPen(QPen(QColor(0, 90, 200), 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cut);
    painter.setPen(QPen(QColor(150, 80, 0), 0.8));
    painter.setBrush(QColor(240, 150, 30));
    painter.drawEllipse(QPointF(8, 11.5), 1.8, 1.8);
    return pixmap;
}

QPixmap Graph(int side, qreal ratio)
{
    QPixmap pixmap = Blank(side, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0.5, 0.5, side - 1, side - 1);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, side / 10.0, side / 10.0);
    painter.setPen(QPen(QColor(187, 187, 187), 1));
    for (int i = 1; i < 4; ++i) {
        const double at = side * i / 4.0;
        painter.drawLine(QPointF(at, 2), QPointF(at, side - 2));
        painter.drawLine(QPointF(2, at), QPointF(side - 2, at));
    }
    QPainterPath curve;
    curve.moveTo(2, side * 0.35);
    curve.cubicTo(side * 0.3, side * 0.35, side * 0.35, side * 0.85, side * 0.5, side * 0.8);
    curve.cubicTo(side * 0.65, side * 0.75, side * 0.7, side * 0.3, side - 2, side * 0.3);
    painter.setPen(QPen(QColor(0, 0, 255), side / 12.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
    return pixmap;
}

}  // namespace

void RegisterRoomCorrectionImages()
{
    static const bool registered = [] {
        for (int id : {int(IDB_PANES_STACKED), int(IDB_PANES_SIDE_BY_SIDE), int(IDB_ONE_PANE)})
            MFCUtil::RegisterDrawnBitmap(id, [id](qreal ratio) { return Panes(id, ratio); });
        MFCUtil::RegisterDrawnBitmap(IDB_MEASUREMENT, Measurement);
        MFCUtil::RegisterDrawnBitmap(IDB_CORRECTION, Correction);
        return true;
    }();
    (void)registered;
}

QIcon GraphIcon()
{
    QIcon icon;
    for (int side : {16, 32})
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(Graph(side, ratio));
    return icon;
}

}  // namespace Tulme
