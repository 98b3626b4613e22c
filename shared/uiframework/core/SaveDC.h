#pragma once

// Scoped guards that restore a painter's state (pen, brush, font, clipping,
// transformation) when they go out of scope.

#include <QPainter>

class QWidget;

namespace MFCUtil {

// Saves the state of a painter that is already active and restores it.
class CSaveDC {
public:
    explicit CSaveDC(QPainter& painter) : painter(painter) { painter.save(); }
    ~CSaveDC() { painter.restore(); }
    CSaveDC(const CSaveDC&) = delete;
    CSaveDC& operator=(const CSaveDC&) = delete;

    QPainter& Painter() { return painter; }

private:
    QPainter& painter;
};

// Paints on a widget (inside its paintEvent): begins painting with a saved
// state; the destructor restores it and ends painting.
class CSavePaintDC : public QPainter {
public:
    explicit CSavePaintDC(QWidget* window) : QPainter(window) { save(); }
    ~CSavePaintDC() { restore(); }
    CSavePaintDC(const CSavePaintDC&) = delete;
    CSavePaintDC& operator=(const CSavePaintDC&) = delete;
};

}  // namespace MFCUtil
