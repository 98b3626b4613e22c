#pragma once

// A virtual X display (Xvfb) of the test's own, on which a program started by
// the test shows its windows, and the keys xdotool types into them: the way
// to drive another process's window as a user does.

#include <QProcess>
#include <QString>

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
    QString name;
};

}  // namespace SetupTest
