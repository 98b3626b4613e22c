#pragma once

// What a recorded sheet draws, read from the drawing's own commands: every
// line with its pen, the boxes of its pictures and rectangles, and every text
// with the point it starts at, in the sheet's coordinates. A check of a printed drawing asks
// where its lines and pictures stand, which no font of the machine changes.

#include <QLineF>
#include <QPen>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace UiCheck {

struct DrawnLine {
    QLineF line;
    QPen pen;
};

struct DrawnText {
    QString text;
    QPointF at;  // the start of its baseline
};

struct Drawing {
    std::vector<DrawnLine> lines;
    std::vector<QRectF> pictures;    // in the order drawn
    std::vector<QRectF> rectangles;  // outlined or filled, in the order drawn
    std::vector<DrawnText> texts;

    // Whether the texts, one after the other as drawn, say the phrase (a
    // text that wraps is drawn a line at a time).
    bool Says(const QString& phrase) const;
};

// Plays the recorded page back and keeps what it draws.
Drawing ReadDrawing(const QPicture& page);

}  // namespace UiCheck
