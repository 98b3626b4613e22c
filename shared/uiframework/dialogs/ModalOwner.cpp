/*
 * Finds a lasting parent window for a modal box and, by an event filter on the owner and its
 * parents, puts off their deferred deletes until the hold ends.
 */
#include "uiframework/dialogs/ModalOwner.h"

#include "uiframework/core/Framework.h"

#include <QEvent>
#include <QWidget>

namespace MFCUtil {

QWidget* ModalParentFor(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    // Popups can be nested, so each is left for its parent's window; a popup without a parent
    // leads to the main window.
    while (window && window->windowType() == Qt::Popup)
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window ? window : GetMainWnd();
}

CModalHold::CModalHold(QWidget* owner)
{
    for (QWidget* widget = owner; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        held.push_back({widget, false});
    }
}

CModalHold::~CModalHold()
{
    for (const Held& widget : held) {
        // Null when the object was deleted outright, which the filter does not stop.
        if (!widget.object)
            continue;
        widget.object->removeEventFilter(this);
        if (widget.deleteAsked)
            widget.object->deleteLater();
    }
}

bool CModalHold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::DeferredDelete)
        return false;
    for (Held& widget : held)
        if (widget.object == watched)
            widget.deleteAsked = true;
    return true;
}

}  // namespace MFCUtil
