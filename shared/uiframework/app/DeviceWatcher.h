#pragma once

// Device arrival and removal for windows that list devices (the serial-port
// chooser): watches the device folder and, once it has been quiet for a moment,
// sends WM_DEVICECHANGE (DBT_DEVICEARRIVAL when ports came, then
// DBT_DEVICEREMOVECOMPLETE when ports went) to every window of each visible
// top-level window, which the system reports to no window here.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace MFCUtil {

class CDeviceWatcher : public QObject {
    Q_OBJECT

public:
    // Watches the device folder of the current serial roots.
    explicit CDeviceWatcher(QObject* parent = nullptr, int quietMs = 300);

    // Sends the message on to the descendants (deep) of every visible top-level window.
    static void SendToWindows(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    void Compare();

    QFileSystemWatcher watcher;
    QTimer quiet;
    Util::Vector<Util::String> ports;
};

}  // namespace MFCUtil
