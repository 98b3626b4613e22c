#pragma once

// Drawing and geometry helpers of the diagram and the pages. Rectangles are
// QRects; their right and bottom edges are the last pixels inside them.

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;

namespace MFCUtil {

// Draws image 0 of the bitmap resource at (x, y), masked with the transparent
// colour. Each id is loaded once for the rest of the run. False when the
// resource does not exist.
bool DrawImage(QPainter& painter, int bitmapId, int x, int y, const QColor& transparent);

// A line from position to tip ending in an arrow head size wide at its base,
// the head's sides at angle (radians) to the line. position is the painter's
// current position and moves to the tip.
void DrawArrowTo(QPainter& painter, QPoint& position, QPoint tip, int size, float angle, bool filled);

// Whether segment a1-a2 crosses segment b1-b2 (touching counts, parallel and
// collinear segments never cross).
bool SegmentsIntersect(QPoint a1, QPoint a2, QPoint b1, QPoint b2);
// Whether the segment crosses an edge of the rectangle or lies wholly inside it.
bool LineIntersectsRect(QPoint p1, QPoint p2, const QRect& rectangle);
// Whether the two rectangles, each normalised, overlap.
bool RectsIntersect(const QRect& a, const QRect& b);
double Distance(QPoint p, QPoint q);
// A width x height rectangle centred in the rectangle (centre rounded down).
QRect CenterRect(const QRect& rectangle, int width, int height);

}  // namespace MFCUtil
