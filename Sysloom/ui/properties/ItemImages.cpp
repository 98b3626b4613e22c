/*
 * Paints small row pictures with QPainter on first request and keeps them as icons until the
 * program ends. ItemImage looks in its map, asks DrawingOf for the painting function of an id, and
 * has Draw run that function once per scale. The shape functions share the colours below and work
 * in a space of 16 by 16 units, whatever the real pixel size. Where a shape takes a present flag,
 * false swaps its colours for the greys.
 */
#include "ui/properties/ItemImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

const QColor ink(0x30, 0x30, 0x30);
const QColor blue(0x1a, 0x3c, 0x8c);
const QColor grey(0xa8, 0xa8, 0xa8);
const QColor paleGrey(0xec, 0xec, 0xec);

using Drawing = std::function<void(QPainter&)>;

QPixmap Draw(const Drawing& drawing, qreal ratio)
{
    // At ratio 2.0 the pixmap has 32 by 32 real pixels. The device pixel ratio, set before the
    // painter opens, keeps the drawing coordinates at 0 to 16, so one drawing serves both sizes.
    QPixmap pixmap(qRound(16 * ratio), qRound(16 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined pixels; whatever the drawing leaves untouched must show
    // the row behind it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter);
    return pixmap;
}

void CheckBox(QPainter& painter, bool checked, bool present)
{
    painter.setPen(QPen(present ? ink : grey, 1));
    painter.setBrush(present ? Qt::white : paleGrey);
    // Half coordinates keep a pen of width 1 sharp under antialiasing: an edge at 2.5 covers
    // exactly 2 to 3. The box therefore fills 2 to 14.
    painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (!checked)
        return;
    painter.setPen(QPen(present ? ink : grey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
}

void DropList(QPainter& painter, bool present)
{
    painter.setPen(QPen(present ? ink : grey, 1));
    painter.setBrush(present ? Qt::white : paleGrey);
    painter.drawRect(QRectF(1.5, 3.5, 13, 9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(present ? blue : grey);
    painter.drawPolygon(QPolygonF({QPointF(5, 6.5), QPointF(11, 6.5), QPointF(8, 10)}));
}

void Arrows(QPainter& painter, bool present)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(present ? blue : grey);
    // y grows downwards, so this one points up. The second arrow mirrors it about y = 8: 6.5
    // becomes 9.5 and the tip at 1.5 becomes 14.5.
    painter.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(13, 6.5), QPointF(3, 6.5)}));
    painter.drawPolygon(QPolygonF({QPointF(3, 9.5), QPointF(13, 9.5), QPointF(8, 14.5)}));
}

void Text(QPainter& painter, bool present)
{
    painter.setPen(QPen(present ? ink : grey, 1.5));
    painter.drawLine(QPointF(3, 3), QPointF(13, 3));
    painter.drawLine(QPointF(8, 3), QPointF(8, 13.5));
    painter.setPen(QPen(present ? ink : grey, 1));
    painter.drawLine(QPointF(5.5, 13.5), QPointF(10.5, 13.5));
}

void Page(QPainter& painter, bool present)
{
    painter.setPen(QPen(present ? ink : grey, 1));
    painter.setBrush(present ? Qt::white : paleGrey);
    // The top right corner is cut from (10, 1.5) to (12.5, 4); the polyline after it adds the
    // folded flap inside the cut.
    painter.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(10, 1.5), QPointF(12.5, 4), QPointF(12.5, 14.5),
                                   QPointF(3.5, 14.5)}));
    painter.drawPolyline(QPolygonF({QPointF(10, 1.5), QPointF(10, 4), QPointF(12.5, 4)}));
    painter.drawLine(QPointF(5.5, 7.5), QPointF(10.5, 7.5));
    painter.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 10.5));
}

// A small form: two lines of text beside a drop-down button.
void InputForm(QPainter& painter)
{
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(0xf4, 0xf4, 0xe8));
    painter.drawRect(QRectF(0.5, 2.5, 15, 11));
    painter.setPen(QPen(grey, 1));
    painter.drawLine(QPointF(2.5, 6), QPointF(8, 6));
    painter.drawLine(QPointF(2.5, 10), QPointF(6.5, 10));
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9.5, 4.5, 5, 7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawPolygon(QPolygonF({QPointF(10.5, 7), QPointF(13.5, 7), QPointF(12, 9.5)}));
}

void Folder(QPainter& painter, bool present)
{
    painter.setPen(QPen(present ? QColor(0xa0, 0x78, 0x18) : grey, 1));
    painter.setBrush(present ? QColor(0xf0, 0xc8, 0x50) : paleGrey);
    painter.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                                   QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
}

// An unknown id gives an empty function, which ItemImage tests before drawing. The shape functions
// need extra arguments, so each lambda binds the flags of its id.
Drawing DrawingOf(int id)
{
    switch (id) {
    case 418: return [](QPainter& p) { CheckBox(p, true, true); };
    case 419: return [](QPainter& p) { CheckBox(p, false, true); };
    case 440: return [](QPainter& p) { CheckBox(p, true, false); };
    case 442: return [](QPainter& p) { CheckBox(p, false, false); };
    case 421: return [](QPainter& p) { DropList(p, true); };
    case 496: return [](QPainter& p) { DropList(p, false); };
    case 427: return [](QPainter& p) { Arrows(p, true); };
    case 495: return [](QPainter& p) { Arrows(p, false); };
    case 401: return [](QPainter& p) { Text(p, true); };
    case 500: return [](QPainter& p) { Text(p, false); };
    case 431: return [](QPainter& p) { Page(p, true); };
    case 501: return [](QPainter& p) { Page(p, false); };
    case 423: return [](QPainter& p) { Folder(p, true); };
    case 498: return [](QPainter& p) { Folder(p, false); };
    case kInputFormImage: return [](QPainter& p) { InputForm(p); };
    default: return nullptr;
    }
}

}  // namespace

QIcon ItemImage(int id)
{
    // Filled without a lock: like the pixmaps it holds, it belongs to the GUI thread.
    static std::map<int, QIcon> drawn;
    if (auto found = drawn.find(id); found != drawn.end())
        return found->second;
    QIcon icon;
    if (const Drawing drawing = DrawingOf(id)) {
        // Both sizes go into one icon, and Qt picks the one that suits the screen's pixel ratio.
        icon.addPixmap(Draw(drawing, 1.0));
        icon.addPixmap(Draw(drawing, 2.0));
    }
    // An unknown id is stored too, as a null icon, so asking again ends at the lookup above.
    drawn.emplace(id, icon);
    return icon;
}
