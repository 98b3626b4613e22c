/*
 * Draws the small row pictures in code and keeps them as icons. Pixmap paints one picture for an
 * image id at a given pixel ratio, and Icon calls it twice for a new id and then answers from its
 * cache.
 */
#include "ui/productspage/PaletteImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QPixmap PaletteImage::Pixmap(int id, qreal ratio)
{
    // The size is in device pixels, 32 by 32 at ratio 2. With the ratio set on the pixmap, the
    // painter still works in 16 by 16 coordinates, so the figures below hold for both.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a pen 1 wide, edges at half coordinates fill whole pixels: an edge at 0.5 covers 0 to 1
    // and stays crisp despite antialiasing.
    const QPen outline(QColor(40, 40, 40), 1);
    painter.setPen(outline);
    switch (id) {
    case PaletteImage::MakerProduct:  // a component of the maker: dark front panel, display
        painter.setBrush(QColor(36, 52, 92));
        painter.drawRoundedRect(QRectF(0.5, 4.5, 15, 8), 1.5, 1.5);
        painter.setBrush(QColor(120, 220, 255));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(3, 7, 6, 2.5));
        painter.setBrush(QColor(230, 230, 230));
        painter.drawEllipse(QPointF(12.5, 8.5), 1.6, 1.6);
        break;
    case PaletteImage::Amplifier:  // a box with the amplifier triangle
        painter.setBrush(QColor(235, 160, 50));
        painter.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(4.5, 4.5), QPointF(12, 8), QPointF(4.5, 11.5)}));
        break;
    case PaletteImage::LinkedProduct:  // a box with a link mark
        painter.setBrush(QColor(70, 150, 90));
        painter.drawRoundedRect(QRectF(0.5, 3.5, 15, 9), 1.5, 1.5);
        painter.setPen(QPen(Qt::white, 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(6, 8), 2.2, 2.2);
        painter.drawEllipse(QPointF(10, 8), 2.2, 2.2);
        break;
    case PaletteImage::Card: {  // a circuit card with its contacts
        painter.setBrush(QColor(40, 130, 70));
        painter.drawRect(QRectF(1.5, 1.5, 13, 10));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(225, 185, 60));
        // Five contacts start at 2.5, 5, 7.5, 10 and 12.5; the last ends at 14, inside the card's
        // right edge at 14.5.
        for (int pin = 0; pin < 5; ++pin)
            painter.drawRect(QRectF(2.5 + pin * 2.5, 12, 1.5, 3));
        painter.setBrush(QColor(20, 20, 20));
        painter.drawRect(QRectF(4, 4, 5, 4));
        break;
    }
    // An id without a case of its own lands here too, such as the 0 that a palette row without a
    // type gives.
    default: {  // any other source: a disc player
        painter.setBrush(QColor(150, 150, 155));
        painter.drawRoundedRect(QRectF(0.5, 4.5, 15, 8), 1.5, 1.5);
        painter.setBrush(QColor(235, 235, 240));
        painter.drawEllipse(QPointF(8, 8.5), 3, 3);
        painter.setBrush(QColor(90, 90, 95));
        painter.drawEllipse(QPointF(8, 8.5), 0.9, 0.9);
        break;
    }
    }
    return pixmap;
}

QIcon PaletteImage::Icon(int id)
{
    // Kept for the life of the program and not locked, so icons must be asked for on the GUI
    // thread, where pixmaps belong.
    static QHash<int, QIcon> cache;
    auto found = cache.find(id);
    if (found == cache.end()) {
        QIcon icon;
        icon.addPixmap(Pixmap(id, 1.0));
        icon.addPixmap(Pixmap(id, 2.0));
        found = cache.insert(id, icon);
    }
    return found.value();
}
