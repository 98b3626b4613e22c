#pragma once

// The arithmetic of the speaker distances plan: polar places around the
// listening position in the plan's pixels, the sectors each loudspeaker
// position may stand in, the corner of a cell that faces the listener, and
// the texts of distances and angles. Distances are in units of half a foot;
// angles are radians in screen coordinates, 0 to the right and growing
// clockwise, 3pi/2 straight ahead.

#include "foundation/String.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace SpeakerPlan {

// Brings an angle into [0, 2pi) when it is negative.
double Normalised(double angle);

// The plan's drawing area (its client rectangle less a pixel on every side)
// at a scale of pixels per distance unit.
struct Geometry {
    QRect area;
    double scale = 1.0;

    static Geometry OfClient(const QRect& client, double scale);
    // The listening position: the middle of the area, integer halves.
    QPoint Centre() const;
    QPoint PointFromPolar(double angle, int distance) const;
    // In [0, 2pi).
    double AngleFromPoint(QPoint point) const;
    int DistanceFromPoint(QPoint point) const;
    // How far the direction from the listening position to the point strays
    // from the angle, 0 to pi.
    double Stray(QPoint point, double angle) const;
    // A cell of the size centred on the point lies inside the margins.
    bool CellFits(QSize cell, QPoint centre) const;
};

// Whether a loudspeaker of the position (a subwoofer when asked) may stand at
// the angle.
bool IsAngleAllowed(int position, bool subwoofer, double angle);
// The point of the cell rectangle that faces the listener for the position.
QPoint AnchorPoint(int position, const QRect& cell);

// "1.7m" in metres and tenths (rounded half up), else "5' 6\"".
Util::String DistanceText(int units, bool metric);
// Degrees clockwise from straight ahead, -179 to 180: the angle rounded to the
// nearest whole degree, the same for the plan and its table.
int DegreesFromAhead(double angle);
// The cells' boxes, each that covers one before it moved across its line to
// the listener, a step at a time to either side, to the nearest place on the
// plan where it covers none; one with no such place stays.
std::vector<QRect> SeparatedCells(std::vector<QRect> cells, QPoint listener, const QRect& plan);
// "%+d", or "0".
Util::String SignedDegrees(int degrees);

// "Rear speaker separation" for rear loudspeakers the units apart: 2 close
// together, 1 between 2 and 8 units, 0 further apart.
int RearSeparationChoice(int units);
// Each key step of a distance change: at least a unit, about 30 pixels.
int DistanceStep(double scale);

// The ruler's tick step for a width of w pixels at the scale: centimetres when
// metric, else distance units; the ruler spans four steps.
int RulerStep(int width, double scale, bool metric);

}  // namespace SpeakerPlan
