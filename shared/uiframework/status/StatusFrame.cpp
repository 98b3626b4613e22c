#include "uiframework/status/StatusFrame.h"

#include <QPainter>
#include <QPen>

namespace MFCUtil {

void DrawStatusFrame(QPainter& painter, const QRect& area, const QColor& colour, Qt::PenStyle style)
{
    if (style == Qt::NoPen)
        return;
    painter.save();
    QPen pen(colour, 1, style);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Antialiased, so that the line's edges fall exactly on the area's edges
    // when one logical pixel is a fraction of the device's.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

}  // namespace MFCUtil
