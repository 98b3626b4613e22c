/*
 * Finds the pixmap for a numeric id by trying the drawings registered at run time, then the
 * built-in arrows and row marks, then the image files. Drawings start from a blank image that
 * already carries its pixel ratio, so their code uses coordinates in a 16 x 16 square at every
 * ratio. The registered functions sit in one map shared by the whole process, without a lock.
 */
#include "uiframework/resources/BitmapResource.h"

#include "uiframework/resources/Icon.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>

#include <map>

namespace MFCUtil {
namespace {

QPixmap DrawSortArrow(bool up, qreal pixelRatio)
{
    QPixmap pixmap = BlankBitmap(pixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::ButtonText));
    const QPolygon triangle = up ? QPolygon({QPoint(4, 10), QPoint(12, 10), QPoint(8, 5)})
                                 : QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 11)});
    painter.drawPolygon(triangle);
    return pixmap;
}

// The map is made on the first call, so a registration made during static initialisation finds it
// ready.
std::map<int, std::function<QPixmap(qreal)>>& DrawnBitmaps()
{
    static std::map<int, std::function<QPixmap(qreal)>> drawn;
    return drawn;
}

QPixmap DrawRowMark(bool radio, QStyle::State checked, bool enabled, qreal pixelRatio)
{
    QPixmap pixmap = BlankBitmap(pixelRatio);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    // The mark covers 1 to 14 of the 16 units each way, leaving one free at the left and top and
    // two at the right and bottom.
    option.rect = QRect(1, 1, 13, 13);
    option.state = checked;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    // A style may take its greyed look from the palette's colour group and not from the state, so
    // a disabled mark sets both.
    option.palette = QApplication::palette();
    if (!enabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    QApplication::style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                                         &option, &painter);
    return pixmap;
}

}  // namespace

QPixmap BlankBitmap(qreal pixelRatio)
{
    constexpr int imageSize = 16;
    // A ratio of 1.25 gives 20 pixels a side and 1.5 gives 24.
    const int side = qRound(imageSize * pixelRatio);
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap LoadBitmapResource(int id, const QColor& transparent)
{
    return LoadBitmapResource(id, qApp ? qApp->devicePixelRatio() : 1.0, transparent);
}

void RegisterDrawnBitmap(int id, std::function<QPixmap(qreal pixelRatio)> draw)
{
    DrawnBitmaps()[id] = std::move(draw);
}

void RegisterDrawnBitmapUnlessPresent(int id, std::function<QPixmap(qreal pixelRatio)> draw)
{
    // The test also finds earlier registrations and the built-in images, so here the first one
    // holds. It loads or draws the image once just to find out.
    if (LoadBitmapResource(id).isNull())
        RegisterDrawnBitmap(id, std::move(draw));
}

QPixmap LoadBitmapResource(int id, qreal pixelRatio, const QColor& transparent)
{
    // Asked before the switch, so a registered drawing also replaces a built-in image of the same
    // id.
    if (const auto drawn = DrawnBitmaps().find(id); drawn != DrawnBitmaps().end())
        return drawn->second(pixelRatio);
    switch (id) {
    case IDI_SORT_UP: return DrawSortArrow(true, pixelRatio);
    case IDI_SORT_DOWN: return DrawSortArrow(false, pixelRatio);
    case IDB_CHECK_OFF: return DrawRowMark(false, QStyle::State_Off, true, pixelRatio);
    case IDB_CHECK_ON: return DrawRowMark(false, QStyle::State_On, true, pixelRatio);
    case IDB_CHECK_PARTLY: return DrawRowMark(false, QStyle::State_NoChange, true, pixelRatio);
    case IDB_RADIO_OFF: return DrawRowMark(true, QStyle::State_Off, true, pixelRatio);
    case IDB_RADIO_ON: return DrawRowMark(true, QStyle::State_On, true, pixelRatio);
    case IDB_CHECK_OFF_DISABLED: return DrawRowMark(false, QStyle::State_Off, false, pixelRatio);
    case IDB_RADIO_OFF_DISABLED: return DrawRowMark(true, QStyle::State_Off, false, pixelRatio);
    case IDB_RADIO_ON_DISABLED: return DrawRowMark(true, QStyle::State_On, false, pixelRatio);
    case IDB_CHECK_ON_DISABLED: return DrawRowMark(false, QStyle::State_On, false, pixelRatio);
    default: break;
    }
    const QString path = CIcon::ResourcePath(QString::number(id), QStringLiteral("bitmaps"));
    // A screen finer than the plain image takes the double-size one where there is one.
    const QString doubleSize = path + QStringLiteral("@2x");
    // A ratio of 1.5 takes the double-size file too; the pixmap then carries 2.0, the file's own
    // scale, and not the ratio asked for.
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
