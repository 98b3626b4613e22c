#include "uiframework/resources/BitmapResource.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>

namespace MFCUtil {
namespace {

constexpr int imageSize = 16;

QPixmap DrawSortArrow(bool up)
{
    QPixmap pixmap(imageSize, imageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::ButtonText));
    const QPolygon triangle = up ? QPolygon({QPoint(4, 10), QPoint(12, 10), QPoint(8, 5)})
                                 : QPolygon({QPoint(4, 6), QPoint(12, 6), QPoint(8, 11)});
    painter.drawPolygon(triangle);
    return pixmap;
}

QPixmap DrawRowMark(bool radio, bool checked, bool enabled)
{
    QPixmap pixmap(imageSize, imageSize);
    pixmap.fill(Qt::transparent);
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
    switch (id) {
    case IDI_SORT_UP: return DrawSortArrow(true);
    case IDI_SORT_DOWN: return DrawSortArrow(false);
    case IDB_CHECK_OFF: return DrawRowMark(false, false, true);
    case IDB_CHECK_ON: return DrawRowMark(false, true, true);
    case IDB_RADIO_OFF: return DrawRowMark(true, false, true);
    case IDB_RADIO_ON: return DrawRowMark(true, true, true);
    case IDB_CHECK_OFF_DISABLED: return DrawRowMark(false, false, false);
    case IDB_RADIO_OFF_DISABLED: return DrawRowMark(true, false, false);
    case IDB_RADIO_ON_DISABLED: return DrawRowMark(true, true, false);
    case IDB_CHECK_ON_DISABLED: return DrawRowMark(false, true, false);
    default: break;
    }
    QPixmap pixmap(QStringLiteral(":/bitmaps/%1").arg(id));
    if (!pixmap.isNull())
        pixmap.setMask(pixmap.createMaskFromColor(transparent));
    return pixmap;
}

}  // namespace MFCUtil
