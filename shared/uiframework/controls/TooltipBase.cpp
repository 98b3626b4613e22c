#include "uiframework/controls/TooltipBase.h"

#include "uiframework/core/Framework.h"
#include "uiframework/core/SaveDC.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/WndHelper.h"
#include "uiframework/controls/WndIcon.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimerEvent>

#include <climits>

namespace MFCUtil {

CTooltipBase& CTooltipBase::Instance()
{
    static CTooltipBase* popup = new CTooltipBase;  // lives until the process ends
    return *popup;
}

namespace {

// How far a hover tip keeps from the pointer's hot spot: right of and below
// the arrow, so that the tip covers neither the pointer nor what it points at.
constexpr QPoint kBesidePointer(16, 20);

// A modal window other than the one whose controls give the tips (a sheet
// still opening, a message box) takes the pointer: the windows below it give
// no tips, and one they gave goes.
bool AnotherWindowIsModal(const QWidget* reference)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && (!reference || reference->window() != modal);
}

// A menu or another pop-up is open (a menu-bar menu, a context menu, a combo
// box's list): it lies over the windows, so none of them gives a tip.
bool APopupIsOpen()
{
    return IsContextMenuOpen() || QApplication::activePopupWidget() != nullptr;
}

}  // namespace

// The pop-up never takes a press: a click or a drag that starts where a tip
// shows goes to the window below it.
CTooltipBase::CTooltipBase()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(QApplication::font());
}

void CTooltipBase::Create(QWidget* parent)
{
    if (parent)
        setParent(parent, windowFlags());
    created = true;
    timer.start(50, this);
}

void CTooltipBase::Hide()
{
    if (isVisible())
        hide();
    hideDelay = 0;
    icon = QIcon();
}

void CTooltipBase::Show(const Util::String& text, int x, int y, unsigned showDelay, unsigned hideDelay, int iconIndex)
{
    if (text.empty()) {
        Hide();
        return;
    }
    Util::String shown = text;
    shown.ReplaceAll("\r\n", "\n");
    icon = StandardIcon(iconIndex);
    const bool withIcon = !icon.isNull();
    const QRect textRect =
        fontMetrics().boundingRect(QRect(0, 0, 196, withIcon ? 32 : 1), Qt::TextWordWrap, ToQString(shown));
    int height = textRect.height() + 4;
    if (withIcon)
        height = std::max(height, 36);
    const int width = textRect.width() + (withIcon ? 40 : 4);
    setGeometry(x, y, width, height);
    setWindowTitle(ToQString(shown));
    requested.start();
    this->showDelay = showDelay;
    this->hideDelay = hideDelay;
    show();
    update();
}

bool CTooltipBase::UpdateFromCursor()
{
    const QPoint cursor = QCursor::pos();
    QWidget* reference = GetCurrentDialog() ? GetCurrentDialog() : GetMainWnd();
    if (AnotherWindowIsModal(reference) || APopupIsOpen()) {
        Hide();
        foundText.clear();
        lastItemCode = 0;
        lastCursor = cursor;
        return false;
    }
    QWidget* control = ControlFromPoint(cursor);
    int itemCode = 0;
    Util::String text;
    QRect placement;
    if (control) {
        for (QWidget* window = control; window; window = window->parentWidget()) {
            if (CWndHelper* helper = CWndHelper::FromWindow(window)) {
                itemCode = helper->GetHelpText(window->mapFromGlobal(cursor), text);
                placement = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
                if (itemCode)
                    break;
            }
            if (window == reference)
                break;
        }
        if (!itemCode) {
            placement = QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
            itemCode = GetControlHelpText(control, text);
        }
    }
    foundText = itemCode ? text : Util::String();
    if (itemCode && itemCode != lastItemCode && cursor != lastCursor) {
        QPoint at = cursor + kBesidePointer;
        const int margin = DialogUnitsToPixelsY(16);
        if (placement.bottom() + 1 - cursor.y() <= margin && cursor.y() <= placement.bottom()) {
            at = QPoint(cursor.x() + 16, placement.bottom() + 1);
        } else if (placement.right() + 1 - cursor.x() <= margin && cursor.x() <= placement.right()) {
            at.setX(std::max(cursor.x() + 16, placement.right() + 1));
        }
        const unsigned doubleClick = static_cast<unsigned>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        Show(text, at.x(), at.y(), doubleClick, doubleClick * 10, ICON_NONE);
    }
    lastItemCode = itemCode;
    lastCursor = cursor;
    return itemCode != 0;
}

void CTooltipBase::paintEvent(QPaintEvent*)
{
    CSavePaintDC painter(this);
    painter.setBrush(palette().toolTipBase());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QRect textArea = rect().adjusted(2, 2, -2, -2);
    if (!icon.isNull()) {
        icon.paint(&painter, QRect(2, (height() - 32) / 2, 32, 32));
        textArea.setLeft(textArea.left() + 36);
    }
    painter.setPen(palette().toolTipText().color());
    painter.drawText(textArea, Qt::TextWordWrap, windowTitle());
}

void CTooltipBase::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer.timerId())
        OnTimer();
    else
        QWidget::timerEvent(event);
}

void CTooltipBase::OnTimer()
{
    if (APopupIsOpen()) {
        if (isVisible())
            hide();
        hideDelay = 0;
        icon = QIcon();
    } else if (hideDelay != NEVER_HIDE) {
        if (QGuiApplication::mouseButtons() != Qt::NoButton ||
            (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
            Hide();
        else if (automaticHoverTips)
            UpdateFromCursor();
    }
    if (hideDelay == 0)
        return;
    const auto elapsed = static_cast<unsigned long long>(requested.elapsed());
    if (elapsed > hideDelay) {
        Hide();
    } else if (elapsed > showDelay) {
        show();
        raise();
    }
}

QWidget* ChildFromPoint(QWidget* window, const QPoint& screenPoint)
{
    const std::vector<QWidget*> children = ChildWindows(window);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        QWidget* candidate = *child;
        const QRect area(candidate->mapToGlobal(QPoint(0, 0)), candidate->size());
        if (!area.contains(screenPoint) || !candidate->isVisible())
            continue;
        QWidget* found = ChildFromPoint(candidate, screenPoint);
        // A group box or tab control is never the answer itself, only the
        // controls placed in it.
        if (found != candidate || (!IsGroupBox(candidate) && !IsTabControl(candidate)))
            return found;
    }
    return window;
}

QWidget* ControlFromPoint(const QPoint& screenPoint)
{
    QWidget* reference = GetCurrentDialog() ? GetCurrentDialog() : GetMainWnd();
    if (!reference)
        return nullptr;
    for (QWidget* window = QApplication::widgetAt(screenPoint); window; window = window->parentWidget()) {
        if (window == reference)
            return ChildFromPoint(reference, screenPoint);
    }
    return nullptr;
}

}  // namespace MFCUtil

#include "moc_TooltipBase.cpp"
