/*
 * Carries numbered messages as a custom Qt event, either sent at once with an answer or queued
 * without one.
 */
#include "uiframework/core/Messages.h"

#include <QCoreApplication>
#include <QObject>

namespace MFCUtil {

CMessageEvent::CMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
    : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam)
{
}

QEvent::Type CMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LRESULT SendMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    CMessageEvent event(message, wParam, lParam);
    // sendEvent does not take ownership, so the event can live on the stack and its result be read
    // afterwards.
    QCoreApplication::sendEvent(receiver, &event);
    return event.result;
}

bool PostMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return false;
    // Qt's queue deletes a posted event after delivery, so it must come from the heap.
    QCoreApplication::postEvent(receiver, new CMessageEvent(message, wParam, lParam));
    return true;
}

}  // namespace MFCUtil
