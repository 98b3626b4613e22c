/*
 * Draws the program and document icons in code, on a 32 by 32 grid that DrawnIcon is given
 * together with the drawing function. The document icon reuses the program's drawing at half size.
 */
#include "app/ProgramIcon.h"

#include "uiframework/resources/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor makersBlue(0x1F, 0x4E, 0x79);

// A loudspeaker sending sound waves, white on the maker's blue, drawn into the
// 32 x 32 square.
void DrawProgramIcon(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(makersBlue);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

    QPainterPath speaker;
    speaker.moveTo(6, 12.5);
    speaker.lineTo(11, 12.5);
    speaker.lineTo(17, 7);
    speaker.lineTo(17, 25);
    speaker.lineTo(11, 19.5);
    speaker.lineTo(6, 19.5);
    speaker.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(speaker);

    QPen wave(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree from three o'clock. Starting at -50 and
    // spanning 100 degrees, both arcs bulge to the right, away from the speaker.
    painter.drawArc(QRectF(14, 11, 8, 10), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(14, 7, 14, 18), -50 * 16, 100 * 16);
}

}  // namespace

QIcon ProgramIcon()
{
    return MFCUtil::DrawnIcon(32, DrawProgramIcon);
}

QIcon DocumentIcon()
{
    // A white sheet with its top right corner folded, the program's icon
    // smaller on it.
    return MFCUtil::DrawnIcon(32, [](QPainter& painter) {
        QPainterPath sheet;
        sheet.moveTo(5.5, 1.5);
        sheet.lineTo(20, 1.5);
        sheet.lineTo(26.5, 8);
        sheet.lineTo(26.5, 30.5);
        sheet.lineTo(5.5, 30.5);
        sheet.closeSubpath();
        painter.setPen(QPen(QColor(110, 116, 126), 1));
        painter.setBrush(Qt::white);
        painter.drawPath(sheet);
        painter.setBrush(QColor(220, 224, 230));
        painter.drawPolygon(QPolygonF{QPointF(20, 1.5), QPointF(20, 8), QPointF(26.5, 8)});

        painter.save();
        // Moving before scaling keeps the offset in full units: x becomes 8 + x / 2 and y becomes
        // 11 + y / 2, so the square covers 8 to 24 across and 11 to 27 down, inside the sheet.
        painter.translate(8, 11);
        painter.scale(0.5, 0.5);
        DrawProgramIcon(painter);
        painter.restore();
    });
}
