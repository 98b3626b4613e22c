#pragma once

// A window's face kept drawn in an image at the screen's pixel ratio, so that
// a repaint copies it instead of drawing its texts and frames again. It is
// drawn again when anything it is drawn from changes: the caller names all of
// that in a state, compared at each paint. The copy gives the very pixels the
// drawing would, so it is used only where the window paints on an image (the
// screen's) and lands on whole device pixels of it; elsewhere (a printer, a
// fractional ratio, a grab into a pixmap) the face is drawn afresh. Windows
// whose states are the same share one image of their face.

#include <QByteArray>
#include <QImage>

#include <functional>

class QPaintDevice;
class QPainter;

class CachedFace {
public:
    // Paints the face of a window of the size at the painter's origin;
    // paintedOn is the device the window's painting goes to.
    void Paint(QPainter& painter, const QPaintDevice* paintedOn, QSize size, const QByteArray& state,
               const std::function<void(QPainter&)>& draw);

private:
    QImage face;
    QByteArray drawnState;
};
