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
    if (!target) {
        draw(painter);
        return;
    }
    const qreal ratio = painter.deviceTransform().m11();
    if (face.isNull() || face.format() != target->format() || face.devicePixelRatio() != ratio ||
        face.size() != size * ratio || drawnState != state) {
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
        drawnState = state;
    }
    painter.drawImage(QPoint(0, 0), face);
}
