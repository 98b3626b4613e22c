/*
 * A push button that paints its bitmap, or its text when there is none, centred on a bevel drawn
 * by the style. In toggle mode it keeps its own checked flag and acts on the press, bypassing the
 * base class's click handling; otherwise Qt's state applies. Painting looks at both states, so
 * either can show the button as pushed.
 */
#include "uiframework/controls/BitmapButton.h"

#include "uiframework/resources/BitmapResource.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace MFCUtil {

CSimpleBitmapButton::CSimpleBitmapButton(int bitmapId, QWidget* parent)
    : CWndMixin<QPushButton>(parent), bitmapId(bitmapId)
{
    if (bitmapId)
        bitmap = LoadBitmapResource(bitmapId);
}

int CSimpleBitmapButton::GetCheck() const
{
    if (toggleMode)
        return checked ? 1 : 0;
    return isChecked() ? 1 : 0;
}

void CSimpleBitmapButton::SetCheck(int check)
{
    if (!toggleMode) {
        setChecked(check != 0);
        return;
    }
    checked = check != 0;
    // The plain flag does not repaint by itself as setChecked does.
    update();
}

void CSimpleBitmapButton::mousePressEvent(QMouseEvent* event)
{
    if (toggleMode && event->button() == Qt::LeftButton) {
        checked = !checked;
        // The flag is flipped first, so a handler that calls GetCheck sees the new state; the
        // repaint comes after, so it shows whatever the handler set.
        emit clicked(checked);
        repaint();
        return;
    }
    CWndMixin<QPushButton>::mousePressEvent(event);
}

void CSimpleBitmapButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class never saw the press, so it is not given the release either.
    if (toggleMode && event->button() == Qt::LeftButton)
        return;
    CWndMixin<QPushButton>::mouseReleaseEvent(event);
}

void CSimpleBitmapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    QRect area = rect();
    // Also covers the strip at the left and top that a pushed bevel leaves free.
    painter.fillRect(area, face);

    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    const bool pushed = checked || isDown() || isChecked();
    if (pushed) {
        // Only the left and top edges move, so centred content shifts by half: in a button 40
        // wide, a bitmap 20 wide starts at 10, and at 11 when pushed.
        area.adjust(2, 2, 0, 0);
        option.state |= QStyle::State_Sunken;
        option.state &= ~QStyle::State_Raised;
    }
    option.rect = area;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area.adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
    area.adjust(2, 2, -2, -2);

    if (bitmap.isNull()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    // A bitmap larger than the area starts at its top left corner instead of at a negative offset.
    const QPoint at(area.left() + std::max(0, (area.width() - bitmap.width()) / 2),
                    area.top() + std::max(0, (area.height() - bitmap.height()) / 2));
    if (isEnabled()) {
        painter.drawPixmap(at, bitmap);
        return;
    }
    // Disabled: every pixel that is not the face colour becomes the grey-text colour.
    QImage image(area.size(), QImage::Format_ARGB32);
    // The face colour lies under the bitmap, so transparent and uncovered pixels compare equal to
    // it and are not greyed.
    image.fill(face);
    {
        // The inner block ends this painter before the pixels are read and changed.
        QPainter onImage(&image);
        onImage.drawPixmap(at - area.topLeft(), bitmap);
    }
    const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != face)
                image.setPixelColor(x, y, grey);
        }
    }
    painter.drawImage(area.topLeft(), image);
}

}  // namespace MFCUtil

#include "moc_BitmapButton.cpp"
