/*
 * Paints plain boxes and the sofa with its occupants. The sofa is laid out in units of a 32nd of
 * its height, so that its parts keep their proportions at every size.
 */
#include "ui/productspage/DiagramPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void Diagram::FrameBox(QPainter& painter, const Box& box)
{
    // An outline one pixel wide takes in one pixel more than the rectangle's width and height,
    // hence the 1 less: a box from 0 to 10 gets a width of 9 and covers pixels 0 to 9.
    if (box.Width() > 0 && box.Height() > 0)
        painter.drawRect(QRect(box.left, box.top, box.Width() - 1, box.Height() - 1));
}

void DrawListeningPosition(QPainter& painter, const QRect& sofa, int occupants, bool flagship)
{
    if (sofa.width() <= 0 || sofa.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(sofa);
    const qreal unit = area.height() / 32.0;
    const QColor frame = flagship ? QColor(0x4A, 0x2A, 0x12) : QColor(0x6B, 0x4E, 0x2E);
    const QColor cushion = flagship ? QColor(0xD9, 0xB2, 0x4C) : QColor(0xC8, 0x9F, 0x6A);
    painter.setPen(QPen(frame.darker(140), std::max<qreal>(unit, 1.0)));

    // Back rest across the top, arm rests at both ends, the seat between them.
    painter.setBrush(frame);
    painter.drawRoundedRect(QRectF(area.left() + 1, area.top() + 1, area.width() - 2, 10 * unit), 3 * unit, 3 * unit);
    painter.drawRoundedRect(QRectF(area.left() + 1, area.top() + 6 * unit, 6 * unit, area.height() - 7 * unit),
                            2 * unit, 2 * unit);
    painter.drawRoundedRect(QRectF(area.right() - 6 * unit, area.top() + 6 * unit, 6 * unit,
                                   area.height() - 7 * unit),
                            2 * unit, 2 * unit);
    painter.setBrush(cushion);
    const QRectF seat(area.left() + 7 * unit, area.top() + 10 * unit, area.width() - 14 * unit, area.height() - 12 * unit);
    painter.drawRoundedRect(seat, 2 * unit, 2 * unit);

    // People seen from above: a head over a pair of shoulders.
    const int people = std::clamp(occupants, 0, std::max(1, static_cast<int>(seat.width() / (12 * unit))));
    const QColor skin(0xF1, 0xC2, 0x9A);
    const QColor shirt(0x3B, 0x6E, 0xA8);
    // Shoulders are 12 units wide, which limits how many people are drawn: a sofa of 200 by 64 has
    // a unit of 2 and a seat of 172, so 172 / 24 gives 7 at most.
    for (int person = 0; person < people; ++person) {
        // Each person sits in the middle of an equal share of the seat: two sit at a quarter and
        // three quarters.
        const qreal cx = seat.left() + seat.width() * (person + 0.5) / people;
        painter.setBrush(shirt);
        painter.drawEllipse(QPointF(cx, seat.top() + 9 * unit), 6 * unit, 4 * unit);
        painter.setBrush(skin);
        painter.drawEllipse(QPointF(cx, seat.top() + 6 * unit), 3.5 * unit, 3.5 * unit);
    }
    painter.restore();
}
