#include "app/ProgramIcon.h"

#include "uiframework/resources/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

QIcon ProgramIcon()
{
    // A loudspeaker sending sound waves, white on the maker's blue.
    return MFCUtil::DrawnIcon(32, [](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1F, 0x4E, 0x79));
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
        painter.drawArc(QRectF(14, 11, 8, 10), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(14, 7, 14, 18), -50 * 16, 100 * 16);
    });
}
