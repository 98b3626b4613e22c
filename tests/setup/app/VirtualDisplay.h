#pragma once

// A virtual X display (Xvfb) of the test's own, on which a program started by
// the test shows its windows, and the keys xdotool types into them: the way
// to drive another process's window as a user does.

#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

namespace SetupTest {

class VirtualDisplay {
public:
    // Empty when the display can be started; else why not (for a skip).
    static std::string Missing();

    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const QString& Name() const { return name; }

    // Empty when a window manager can be put on the display; else why not.
    static std::string WindowManagerMissing();
    // A window manager on the display (openbox), as on a desktop: it gives
    // each window that shows the keyboard and decides, as the server tells
    // it, which window is active. Its own files go in the folder. False when
    // it did not start managing the display.
    bool ManageWindows(const std::filesystem::path& folder);

    // Gives the keyboard to the first window of the process whose title
    // holds `title` (a regular expression) once it shows and types the key
    // there (an xdotool key name, as "F1"); false when no such window showed
    // within a generous while.
    bool TypeInto(qint64 processId, const QString& title, const QString& key);
    // Types the key into the process's window of that title each second
    // until the process ends (true) or a generous while has passed: a window
    // that comes late on a busy machine, or a key lost while no window
    // manager hands over the focus, is typed into again.
    bool TypeIntoUntilItEnds(QProcess& program, const QString& title, const QString& key);

private:
    QProcess server;
    QProcess windowManager;
    QString name;
};

}  // namespace SetupTest
