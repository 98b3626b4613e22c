#pragma once

// Pictures of the diagram drawn with the painter, so that they stay sharp at
// every scale: the listening position (a sofa with its occupants).

#include "ui/productspage/DiagramGeometry.h"

#include <QRect>

class QPainter;

namespace Diagram {
// Frames the box (exclusive right and bottom edges) with the painter's pen and
// fills it with its brush; an empty box draws nothing.
void FrameBox(QPainter& painter, const Box& box);
}  // namespace Diagram

// The sofa fills the rectangle; occupants people sit on it (none for 0). The
// flagship sofa, shown when the front and rear loudspeakers are the maker's
// flagship models, has a darker frame and gold cushions.
void DrawListeningPosition(QPainter& painter, const QRect& sofa, int occupants, bool flagship);
