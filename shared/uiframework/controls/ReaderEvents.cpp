#include "uiframework/controls/ReaderEvents.h"

namespace MFCUtil {

namespace {

ReaderListener& Listener()
{
    static ReaderListener listener;
    return listener;
}

}  // namespace

void TellReader(QAccessibleEvent& event)
{
    if (Listener())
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

}  // namespace MFCUtil
