/*
 * Registers the row pictures of the types and cards lists as drawing functions that take a pixel
 * ratio. The type picture is painted here step by step, later shapes covering earlier ones, and
 * the card picture is borrowed from the palette images.
 */
#include "ui/properties/PageListPictures.h"

#include "ui/productspage/PaletteImages.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/resources/BitmapResource.h"

#include <QPainter>

namespace {

// A sheet of settings with a folded corner: a coloured title band, three
// value rows and the slider of a setting.
QPixmap DrawTypePicture(qreal pixelRatio)
{
    QPixmap picture = MFCUtil::BlankBitmap(pixelRatio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor outline(60, 70, 90);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::white);
    // The half coordinates centre the one-unit pen on whole units: a line at 2.5 covers 2 to 3 and
    // stays sharp at ratio 1 despite the antialiasing.
    painter.drawPolygon(QPolygonF({QPointF(2.5, 0.5), QPointF(10.5, 0.5), QPointF(13.5, 3.5), QPointF(13.5, 15.5),
                                   QPointF(2.5, 15.5)}));
    painter.setBrush(QColor(225, 230, 240));
    painter.drawPolygon(QPolygonF({QPointF(10.5, 0.5), QPointF(10.5, 3.5), QPointF(13.5, 3.5)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 90, 170));
    painter.drawRect(QRectF(3.0, 4.5, 10.0, 2.5));
    painter.setPen(QPen(QColor(120, 130, 145), 1.0));
    for (const qreal y : {9.0, 11.5, 14.0})
        painter.drawLine(QPointF(4.5, y), QPointF(11.5, y));
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(QColor(230, 150, 40));
    // Drawn last so that the knob, from 10 to 13, covers the middle row at 11.5.
    painter.drawRect(QRectF(7.0, 10.0, 2.0, 3.0));
    return picture;
}

}  // namespace

void RegisterPageListPictures()
{
    // The static's initialiser runs on the first call only, so further calls register nothing.
    static const bool registered = [] {
        MFCUtil::RegisterDrawnBitmapUnlessPresent(CTypesList::IDB_TYPE, DrawTypePicture);
        MFCUtil::RegisterDrawnBitmapUnlessPresent(
            CCardList::IDB_CARD, [](qreal ratio) { return PaletteImage::Pixmap(PaletteImage::Card, ratio); });
        return true;
    }();
    (void)registered;
}
