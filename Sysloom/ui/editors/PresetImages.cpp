/*
 * Draws the preset icons in code with QPainter and keeps each finished icon for later calls.
 * PresetImage passes the group id on to the item pictures, answers unknown ids with a null icon,
 * and for the other two calls DrawPreset once per pixel ratio on first use.
 */
#include "ui/editors/PresetImages.h"

#include "ui/properties/ItemImages.h"

#include <QPainter>
#include <QPixmap>

#include <map>

namespace {

// A panel of three sliders; the user's own has a pencil across its corner.
QPixmap DrawPreset(bool user, qreal ratio)
{
    // At ratio 2 the pixmap has 32 by 32 pixels, yet the device pixel ratio keeps the painter's
    // coordinates at 16 by 16, so one set of numbers serves both sizes.
    QPixmap pixmap(qRound(16 * ratio), qRound(16 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor frame = user ? QColor(0x1f, 0x6e, 0x3a) : QColor(0x1a, 0x3c, 0x8c);
    const QColor face = user ? QColor(0xe4, 0xf4, 0xe8) : QColor(0xe6, 0xec, 0xf8);
    painter.setPen(QPen(frame, 1));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    const qreal knobs[] = {9, 5, 7.5};
    for (int line = 0; line < 3; ++line) {
        // The tracks lie at y 5, 8 and 11, inside the panel that spans 2.5 to 13.5.
        const qreal y = 5 + 3 * line;
        painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        painter.drawLine(QPointF(3.5, y), QPointF(12.5, y));
        painter.setPen(Qt::NoPen);
        painter.setBrush(frame);
        painter.drawRect(QRectF(knobs[line] - 1, y - 1.5, 2, 3));
    }
    if (user) {
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.75));
        painter.setBrush(QColor(0xf0, 0xb4, 0x28));
        painter.drawPolygon(QPolygonF({QPointF(9.5, 14.5), QPointF(15, 9), QPointF(16, 10), QPointF(10.5, 15.5)}));
        painter.setBrush(QColor(0x30, 0x30, 0x30));
        painter.drawPolygon(QPolygonF({QPointF(9.5, 14.5), QPointF(10.5, 15.5), QPointF(8.8, 16)}));
    }
    return pixmap;
}

}  // namespace

QIcon PresetImage(int id)
{
    if (id == IDB_PRESET_GROUP)
        return ItemImage(id);
    if (id != IDB_BUILT_IN_PRESET && id != IDB_USER_PRESET)
        return QIcon();
    static std::map<int, QIcon> drawn;
    if (auto found = drawn.find(id); found != drawn.end())
        return found->second;
    QIcon icon;
    icon.addPixmap(DrawPreset(id == IDB_USER_PRESET, 1.0));
    icon.addPixmap(DrawPreset(id == IDB_USER_PRESET, 2.0));
    return drawn.emplace(id, icon).first->second;
}
