/*
 * Compares the serial ports with the list kept from the last comparison whenever the watched
 * device folder settles, and tells the program's windows about the difference. A folder change
 * restarts a single-shot timer; its timeout runs Compare, which replaces the stored list and
 * passes arrivals and removals to SendToWindows.
 */
#include "uiframework/app/DeviceWatcher.h"

#include "foundation/SerialPorts.h"
#include "platform/SerialPortNames.h"
#include "uiframework/controls/SerialPortCombo.h"
#include "uiframework/core/Messages.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace MFCUtil {

CDeviceWatcher::CDeviceWatcher(QObject* parent, int quietMs)
    : QObject(parent), ports(WinUtil::EnumerateSerialPorts())
{
    watcher.addPath(QString::fromStdString(Platform::CurrentSerialRoots().dev));
    quiet.setSingleShot(true);
    quiet.setInterval(quietMs);
    // Plugging a device renames and re-creates several nodes: wait until quiet.
    connect(&watcher, &QFileSystemWatcher::directoryChanged, &quiet, qOverload<>(&QTimer::start));
    connect(&quiet, &QTimer::timeout, this, &CDeviceWatcher::Compare);
}

void CDeviceWatcher::Compare()
{
    Util::Vector<Util::String> now = WinUtil::EnumerateSerialPorts();
    auto missingFrom = [](const Util::Vector<Util::String>& list, const Util::Vector<Util::String>& other) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Util::String& name) { return std::find(other.begin(), other.end(), name) == other.end(); });
    };
    bool arrived = missingFrom(now, ports);
    bool removed = missingFrom(ports, now);
    // Stored before anything is sent, so a comparison started while a window handles the message
    // would already use the new list. With ports A and B before and B and C now, both flags are
    // true: one arrival message goes out, then one removal message.
    ports = now;
    if (arrived)
        SendToWindows(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    if (removed)
        SendToWindows(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
}

void CDeviceWatcher::SendToWindows(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* child : window->findChildren<QWidget*>())
            SendMessage(child, message, wParam, lParam);
    }
}

}  // namespace MFCUtil

#include "moc_DeviceWatcher.cpp"
