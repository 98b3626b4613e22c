#include "ui/productspage/connections/ConnectionPictures.h"

#include "ui/productspage/connections/ConnectionList.h"
#include "uiframework/resources/BitmapResource.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A unit with a socket on its side and a lead plugged into it, 16 pixels square.
QPixmap DrawConnectionPicture(qreal pixelRatio)
{
    QPixmap picture = MFCUtil::BlankBitmap(pixelRatio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 80, 95), 1.0));
    painter.setBrush(QColor(200, 210, 225));
    painter.drawRoundedRect(QRectF(1.5, 3.5, 9, 9), 1.5, 1.5);
    // The socket and the lead leaving it.
    painter.setBrush(QColor(214, 170, 60));
    painter.drawEllipse(QPointF(8.0, 8.0), 2.0, 2.0);
    painter.setPen(QPen(QColor(40, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath lead(QPointF(10.0, 8.0));
    lead.cubicTo(QPointF(13.0, 8.0), QPointF(12.5, 13.0), QPointF(15.0, 14.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lead);
    return picture;
}

}  // namespace

void RegisterConnectionPictures()
{
    static const bool registered = [] {
        MFCUtil::RegisterDrawnBitmapUnlessPresent(CConnectionList::IDB_CONNECTION, DrawConnectionPicture);
        return true;
    }();
    (void)registered;
}
