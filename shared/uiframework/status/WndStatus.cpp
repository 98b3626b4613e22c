/*
 * Paints a framed message with an icon from stored state: the setters keep the colour, the frame
 * style and the text, and paintEvent draws the whole box from them. It goes from background to
 * frame to icon to text, since each step paints over the one before. SetText also decides whether
 * the widget is visible.
 */
#include "uiframework/status/WndStatus.h"

#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/status/StatusFrame.h"

#include <QFontDatabase>
#include <QPainter>

namespace MFCUtil {

namespace {

constexpr int STATUS_ICON_SIZE = 32;

}  // namespace

CWndStatus::CWndStatus(QColor background, Qt::PenStyle frameStyle, QWidget* parent)
    : CWndIcon(ICON_INFORMATION, parent), background(background), frameStyle(frameStyle)
{
}

CWndStatus::~CWndStatus() = default;

void CWndStatus::SetBackground(QColor colour)
{
    background = colour;
    if (colour.isValid())
        update();
}

void CWndStatus::SetFrameStyle(Qt::PenStyle style)
{
    frameStyle = style;
    update();
}

void CWndStatus::SetText(const Util::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    setVisible(!text.empty());
    update();
}

void CWndStatus::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, background.isValid() ? QBrush(background) : palette().window());
    DrawStatusFrame(painter, client, palette().color(QPalette::Mid), frameStyle);

    painter.drawPixmap(2, (client.height() - STATUS_ICON_SIZE) / 2, currentIcon.pixmap(STATUS_ICON_SIZE, STATUS_ICON_SIZE));

    // The icon covers x = 2 to 33, so text that starts at 38 keeps 4 pixels away from it.
    QRect area = client.adjusted(2 + 36, 2, -2, -2);
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = ShownText(text);
    const QRect needed = painter.boundingRect(area, Qt::TextWordWrap, shown);
    // Centres a short message: in an area 60 high, a text of 20 moves down by 20. A taller one
    // keeps the full area and starts at its top.
    if (needed.height() < area.height())
        area = QRect(area.left(), area.top() + (area.height() - needed.height()) / 2, area.width(), needed.height());
    painter.drawText(area, Qt::TextWordWrap, shown);
}

}  // namespace MFCUtil

#include "moc_WndStatus.cpp"
