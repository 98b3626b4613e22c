#include "ui/productspage/CachedFace.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

bool IsWhole(qreal value)
{
    return value == std::round(value);
}

// The image the painter draws into when it is the one the window paints on
// and the painter's origin and scale fall on whole device pixels of it, else
// null.
const QImage* WholePixelTarget(QPainter& painter, const QPaintDevice* paintedOn)
{
    const QTransform m = painter.deviceTransform();
    if (m.type() > QTransform::TxScale || m.m11() != m.m22() || m.m11() < 1 || !IsWhole(m.m11()) ||
        !IsWhole(m.dx()) || !IsWhole(m.dy()))
        return nullptr;
    const QPaintEngine* engine = painter.paintEngine();
    if (!paintedOn || paintedOn->devType() != QInternal::Image || !engine ||
        engine->type() != QPaintEngine::Raster || engine->paintDevice() != paintedOn)
        return nullptr;
    return static_cast<const QImage*>(paintedOn);
}

}  // namespace

void CachedFace::Paint(QPainter& painter, const QPaintDevice* paintedOn, QSize size, const QByteArray& state,
                       const std::function<void(QPainter&)>& draw)
{
    const QImage* target = WholePixelTarget(painter, paintedOn);
    const qreal ratio = painter.deviceTransform().m11();
    QByteArray drawn = state;
    if (target)
        drawn += QByteArray::number(size.width()) + ',' + QByteArray::number(size.height()) + ',' +
                 QByteArray::number(ratio) + ',' + QByteArray::number(int(target->format()));
    // A face is kept once it is painted again unchanged: a window's first
    // paint draws it as is, since keeping an image of every window costs more
    // than drawing it once (the first paint after a document opens).
    if (!target || drawnState != drawn) {
        draw(painter);
        face = QImage();
        drawnState = target ? drawn : QByteArray();
        return;
    }
    if (face.isNull()) {
        face = QImage(size * ratio, target->format());
        face.setDevicePixelRatio(ratio);
        face.fill(Qt::transparent);
        // The window's painter as it starts, which the drawing takes as given.
        QPainter facePainter(&face);
        facePainter.setFont(painter.font());
        facePainter.setPen(painter.pen());
        facePainter.setBrush(painter.brush());
        facePainter.setBackground(painter.background());
        facePainter.setBackgroundMode(painter.backgroundMode());
        facePainter.setLayoutDirection(painter.layoutDirection());
        facePainter.setRenderHints(painter.renderHints());
        draw(facePainter);
    }
    painter.drawImage(QPoint(0, 0), face);
}
