#include "uiframework/controls/ReaderEvents.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <vector>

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

// The innermost page change under way.
CTellFocusOnceShown* pageChange = nullptr;

// The windows whose keys come back after a command chosen in a menu, and
// whatever it opened meanwhile.
std::vector<QPointer<QWidget>> keysComingBack;

// Whether the keys are back in the window as the program sees it: the window
// active, with no menu and no other dialog over it (a dialog the command
// opened shows before it takes the keys, and the window may be active again
// before or after the dialog does).
bool KeysBackIn(const QWidget& window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return !QApplication::activePopupWidget() && (!modal || modal == &window) &&
           QApplication::activeWindow() == &window;
}

// Whether the window's focus event is held while its keys come back; the
// first one once they are back is the reader's, and ends the wait.
bool HeldWhileTheKeysComeBack(const QWidget& widget)
{
    std::erase_if(keysComingBack, [](const QPointer<QWidget>& window) { return !window; });
    const auto window = std::find(keysComingBack.begin(), keysComingBack.end(), widget.window());
    if (window == keysComingBack.end())
        return false;
    if (!KeysBackIn(**window))
        return true;
    keysComingBack.erase(window);
    return false;
}

// What only tells the tree's shape: that a part was made, went or was hidden
// (a dialog that ended too), or where it went. A reader must learn that even
// of what is not shown.
bool TellsTheShape(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectReorder:
    case QAccessible::ParentChanged:
    case QAccessible::LocationChanged:
    case QAccessible::TableModelChanged:
    case QAccessible::DialogEnd:
        return true;
    default:
        return false;
    }
}

// The widget the event is about, or that holds the part it is about.
const QWidget* HolderOf(QAccessibleEvent& event)
{
    if (const auto* widget = qobject_cast<const QWidget*>(event.object()))
        return widget;
    for (QAccessibleInterface* node = event.accessibleInterface(); node; node = node->parent())
        if (const auto* widget = qobject_cast<const QWidget*>(node->object()))
            return widget;
    return nullptr;
}

bool NamesWhatIsShown(QAccessibleEvent& event, const QWidget* holder)
{
    if (holder && !holder->isVisible())
        return false;
    // A shown widget itself; a part reads whether it is shown.
    if (holder && holder == event.object() && event.child() < 0)
        return true;
    QAccessibleInterface* node = event.accessibleInterface();
    return node && node->isValid() && !node->state().invisible;
}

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
    if (!TellsTheShape(event->type())) {
        const QWidget* holder = HolderOf(*event);
        if (!NamesWhatIsShown(*event, holder))
            return;
        if (event->type() == QAccessible::Focus) {
            if (holder && pageChange && pageChange->Holds(*holder))
                return;
            if (holder && HeldWhileTheKeysComeBack(*holder))
                return;
            if (holder && !HoldsTheKeys(*holder))
                return;
        }
    }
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

CTellFocusOnceShown::CTellFocusOnceShown(QWidget& window)
    : window(window.window()), keysBefore(QApplication::focusWidget()), outer(pageChange)
{
    pageChange = this;
}

CTellFocusOnceShown::~CTellFocusOnceShown()
{
    pageChange = outer;
    if (outer && outer->window == window) {
        outer->held = outer->held || held;
        outer->afterwards = outer->afterwards || afterwards;
        return;
    }
    if (!window || !filtering)
        return;
    if (afterwards) {
        // The window's focus is held until the keys are back in it. When the
        // window never lost them, or its return told nothing, the reader is
        // told here once the command has run.
        keysComingBack.push_back(window);
        QTimer::singleShot(0, window.data(), [window = window] {
            const auto waiting = std::find(keysComingBack.begin(), keysComingBack.end(), window);
            // Told already, or a dialog the command opened has the keys: its
            // end gives them back, and that is told.
            if (waiting == keysComingBack.end() || !KeysBackIn(*window))
                return;
            keysComingBack.erase(waiting);
            if (QWidget* keys = QApplication::focusWidget(); keys && keys->window() == window) {
                QAccessibleEvent focus(keys, QAccessible::Focus);
                TellReader(focus);
            }
        });
        return;
    }
    QWidget* keys = QApplication::focusWidget();
    if (!keys || keys->window() != window || !(held || keys != keysBefore))
        return;
    QAccessibleEvent focus(keys, QAccessible::Focus);
    TellReader(focus);
}

bool CTellFocusOnceShown::Holds(const QWidget& widget)
{
    for (CTellFocusOnceShown* change = this; change; change = change->outer)
        if (widget.window() == change->window) {
            change->held = true;
            return true;
        }
    return false;
}

}  // namespace MFCUtil
