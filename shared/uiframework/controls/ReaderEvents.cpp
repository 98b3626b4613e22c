#include "uiframework/controls/ReaderEvents.h"

#include <QApplication>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace MFCUtil {

namespace {

ReaderListener& Listener()
{
    static ReaderListener listener;
    return listener;
}

// The handler installed before ours (none: the desktop's bridge is reached
// through the platform), and whether ours is installed.
QAccessible::UpdateHandler previousHandler = nullptr;
bool filtering = false;

// Qt tells of the focus given to a widget of a page that is not shown, and an
// item view tells of its current cell whether or not it holds the keys; a
// reader speaks both as if the user had moved there. A widget tells of the
// parts inside it (a list of its cells, a diagram of its windows), and a
// popup (a menu, a combo box's list) is driven by the keys while the focus
// stays with its owner.
bool HoldsTheKeys(const QWidget& widget)
{
    if (!widget.isVisible())
        return false;
    if (widget.window()->windowType() == Qt::Popup)
        return true;
    const QWidget* keys = QApplication::focusWidget();
    return keys && (keys == &widget || keys->isAncestorOf(&widget));
}

void HearOnlyWhatHoldsTheKeys(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        if (const auto* widget = qobject_cast<const QWidget*>(event->object()); widget && !HoldsTheKeys(*widget))
            return;
    if (Listener())
        Listener()(*event);
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // Where Qt sends an event when no handler is installed.
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* bridge = platform->accessibility())
            bridge->notifyAccessibilityUpdate(event);
}

}  // namespace

void TellReader(QAccessibleEvent& event)
{
    // An active reader's events reach the listener past the filter.
    if (!(filtering && QAccessible::isActive()) && Listener())
        Listener()(event);
    QAccessible::updateAccessibility(&event);
}

bool ReaderListens()
{
    return QAccessible::isActive() || Listener();
}

void ListenToReader(ReaderListener listener)
{
    Listener() = std::move(listener);
}

void TellOnlyWhatHoldsTheKeys()
{
    if (filtering)
        return;
    previousHandler = QAccessible::installUpdateHandler(HearOnlyWhatHoldsTheKeys);
    filtering = true;
}

}  // namespace MFCUtil
