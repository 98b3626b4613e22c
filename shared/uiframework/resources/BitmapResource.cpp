#include "uiframework/resources/BitmapResource.h"

#include "uiframework/resources/Icon.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>

namespace MFCUtil {
namespace {

constexpr int imageSize = 16;

// A transparent image of the framework's size, drawn for the pixel ratio:
// the painter works in device-independent pixels, the image has ratio x as many.
QPixmap BlankImage(qreal pixelRatio)
{
    const int side = qRound(imageSize * pixelRatio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap DrawSortArrow(bool up, qreal pixelRatio)
{
    QPixmap pixmap = BlankImage(pixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::ButtonText));
    const QPolygon triangle = up ? QPolygon({QPoint(4, 10), QPoint(12, 10), QPoint(8, 5)})
                                 : QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 11)});
    painter.drawPolygon(triangle);
    return pixmap;
}

QPixmap DrawRowMark(bool radio, bool checked, bool enabled, qreal pixelRatio)
{
    QPixmap pixmap = BlankImage(pixelRatio);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(1, 1, 13, 13);
    option.state = checked ? QStyle::State_On : QStyle::State_Off;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    option.palette = QApplication::palette();
    if (!enabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    QApplication::style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                         &option, &painter);
    return pixmap;
}

}  // namespace

QPixmap LoadBitmapResource(int id, const QColor& transparent)
{
    return LoadBitmapResource(id, qApp ? qApp->devicePixelRatio() : 1.0, transparent);
}

QPixmap LoadBitmapResource(int id, qreal pixelRatio, const QColor& transparent)
{
    switch (id) {
    case IDI_SORT_UP: return DrawSortArrow(true, pixelRatio);
    case IDI_SORT_DOWN: return DrawSortArrow(false, pixelRatio);
    case IDB_CHECK_OFF: return DrawRowMark(false, false, true, pixelRatio);
    case IDB_CHECK_ON: return DrawRowMark(false, true, true, pixelRatio);
    case IDB_RADIO_OFF: return DrawRowMark(true, false, true, pixelRatio);
    case IDB_RADIO_ON: return DrawRowMark(true, true, true, pixelRatio);
    case IDB_CHECK_OFF_DISABLED: return DrawRowMark(false, false, false, pixelRatio);
    case IDB_RADIO_OFF_DISABLED: return DrawRowMark(true, false, false, pixelRatio);
    case IDB_RADIO_ON_DISABLED: return DrawRowMark(true, true, false, pixelRatio);
    case IDB_CHECK_ON_DISABLED: return DrawRowMark(false, true, false, pixelRatio);
    default: break;
    }
    const QString path = CIcon::ResourcePath(QString::number(id), QStringLiteral("bitmaps"));
    // A screen finer than the plain image takes the double-size one where there is one.
    const QString doubleSize = path + QStringLiteral("@2x");
    const bool useDouble = pixelRatio > 1.0 && QFile::exists(doubleSize);
    QPixmap pixmap(useDouble ? doubleSize : path);
    if (pixmap.isNull())
        return pixmap;
    pixmap.setMask(pixmap.createMaskFromColor(transparent));
    if (useDouble)
        pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

}  // namespace MFCUtil
