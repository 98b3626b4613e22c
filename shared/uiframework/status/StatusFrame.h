#pragma once

// The 1-pixel frame of the status windows.

#include <QColor>
#include <QRect>

class QPainter;

namespace MFCUtil {

// Frames the area on all four sides, inside its edges, at every scale: a line
// centred on the edge would lose its outer half (the left and top sides
// vanish at 150 %).
void DrawStatusFrame(QPainter& painter, const QRect& area, const QColor& colour, Qt::PenStyle style = Qt::SolidLine);

}  // namespace MFCUtil
