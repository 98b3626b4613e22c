#include "ui/productspage/CachedFace.h"

#include <QDataStream>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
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

// The faces drawn for windows that look alike (a diagram repeats products
// and their connectors over and over), shared by every window that shows one.
// A face is kept once its looks are painted a second time, by the same window
// or another: a window painted once costs less drawn than kept in an image.
class FaceLibrary {
public:
    QImage Find(const QByteArray& looks) const { return faces.value(looks); }
    // Whether these looks were painted before; from now on they were.
    bool SeenBefore(const QByteArray& looks)
    {
        if (seen.contains(looks))
            return true;
        if (seen.size() >= kMostLooksRemembered)
            seen.clear();
        seen.insert(looks);
        return false;
    }
    void Keep(const QByteArray& looks, const QImage& face)
    {
        if (bytes + face.sizeInBytes() > kBudgetBytes)
            DropUnshown();
        if (bytes + face.sizeInBytes() > kBudgetBytes)
            return;
        faces.insert(looks, face);
        bytes += face.sizeInBytes();
    }

private:
    // The faces no window holds any more.
    void DropUnshown()
    {
        for (auto face = faces.begin(); face != faces.end();) {
            if (face->isDetached()) {
                bytes -= face->sizeInBytes();
                face = faces.erase(face);
            } else {
                ++face;
            }
        }
    }

    static constexpr qsizetype kBudgetBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kMostLooksRemembered = 4096;
    QHash<QByteArray, QImage> faces;
    QSet<QByteArray> seen;
    qsizetype bytes = 0;
};

FaceLibrary& Library()
{
    static FaceLibrary library;
    return library;
}

}  // namespace

void CachedFace::Paint(QPainter& painter, const QPaintDevice* paintedOn, QSize size, const QByteArray& state,
                       const std::function<void(QPainter&)>& draw)
{
    const QImage* target = WholePixelTarget(painter, paintedOn);
    if (!target) {
        draw(painter);
        face = QImage();
        drawnState.clear();
        return;
    }
    const qreal ratio = painter.deviceTransform().m11();
    QByteArray drawn = state;
    drawn += QByteArray::number(size.width()) + ',' + QByteArray::number(size.height()) + ',' +
             QByteArray::number(ratio) + ',' + QByteArray::number(int(target->format()));
    if (drawnState != drawn || face.isNull()) {
        const bool again = drawnState == drawn;
        drawnState = drawn;
        // Another window's face was drawn with its own painter as it started,
        // which the drawing takes as given.
        QByteArray looks = drawn;
        {
            QDataStream stream(&looks, QIODevice::Append);
            stream << painter.font() << painter.pen() << painter.brush() << painter.background()
                   << int(painter.backgroundMode()) << int(painter.layoutDirection()) << int(painter.renderHints());
        }
        FaceLibrary& library = Library();
        face = library.Find(looks);
        if (face.isNull()) {
            if (!library.SeenBefore(looks) && !again) {
                draw(painter);
                return;
            }
            face = QImage(size * ratio, target->format());
            face.setDevicePixelRatio(ratio);
            face.fill(Qt::transparent);
            QPainter facePainter(&face);
            facePainter.setFont(painter.font());
            facePainter.setPen(painter.pen());
            facePainter.setBrush(painter.brush());
            facePainter.setBackground(painter.background());
            facePainter.setBackgroundMode(painter.backgroundMode());
            facePainter.setLayoutDirection(painter.layoutDirection());
            facePainter.setRenderHints(painter.renderHints());
            draw(facePainter);
            facePainter.end();
            library.Keep(looks, face);
        }
    }
    painter.drawImage(QPoint(0, 0), face);
}
