/*
 * Runs a virtual X server for the lifetime of the object and sends key presses to windows on it.
 * The constructor starts the server and keeps its display number in name, which the other methods
 * pass on as DISPLAY to the processes they start, so it has to be set before they are of use. A
 * window manager can be added on the same display. Waits block in QProcess calls with time limits,
 * so no event loop is needed.
 */
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace SetupTest {

// Returns an empty string when both tools are on the PATH, otherwise a message about the first one
// not found.
std::string VirtualDisplay::Missing()
{
    for (const char* tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return std::string(tool) + " is not installed (packages xvfb and xdotool)";
    return {};
}

std::string VirtualDisplay::WindowManagerMissing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return "openbox is not installed (package openbox)";
    return {};
}

VirtualDisplay::VirtualDisplay()
{
    // The server picks a free display and writes its number to the descriptor.
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x1024x24")});
    if (!server.waitForStarted(60000))
        return;
    // Waits for a complete line, so that a number arriving in pieces is not cut short. A server
    // that exits early ends the loop too.
    while (!server.canReadLine() && server.state() == QProcess::Running)
        server.waitForReadyRead(60000);
    const QString number = QString::fromLatin1(server.readLine()).trimmed();
    // A line of "99" gives ":99". With no number, name stays empty.
    if (!number.isEmpty())
        name = QLatin1Char(':') + number;
}

VirtualDisplay::~VirtualDisplay()
{
    // The window manager is a client of the server, so it goes first, while its display still
    // exists. Each process gets a minute to end by itself before it is killed.
    windowManager.terminate();
    if (!windowManager.waitForFinished(60000))
        windowManager.kill();
    server.terminate();
    if (!server.waitForFinished(60000))
        server.kill();
}

bool VirtualDisplay::ManageWindows(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name);
    // Its configuration is the installed one; its log goes in the folder.
    const QString home = QString::fromStdString(folder.string());
    // Home and the XDG folders all point below the given folder, which keeps the user's own
    // settings and caches out of the run.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    windowManager.setProcessEnvironment(environment);
    // The command given to run once it manages the display says so.
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                     QStringLiteral("echo managing")});
    if (!windowManager.waitForStarted(60000))
        return false;
    // Its messages come on the same output, before or after.
    const QDeadlineTimer deadline(120000);
    // Lines already buffered are read before waiting again. The one-second waits let the deadline
    // be checked even when nothing is printed.
    while (windowManager.state() == QProcess::Running && !deadline.hasExpired()) {
        while (windowManager.canReadLine())
            if (windowManager.readLine().trimmed() == "managing")
                return true;
        windowManager.waitForReadyRead(1000);
    }
    return false;
}

// Returns true only if xdotool found the window, and its whole chain of commands exited with code
// 0. In that chain %1 stands for the first window found.
bool VirtualDisplay::TypeInto(qint64 processId, const QString& title, const QString& key)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(processId), QStringLiteral("--name"), title,
                   QStringLiteral("windowfocus"),
                   QStringLiteral("--sync"), QStringLiteral("%1"), QStringLiteral("key"), key});
    // The search waits for the window however long it takes: the test's
    // generous while ends it.
    if (!xdotool.waitForFinished(120000)) {
        xdotool.kill();
        xdotool.waitForFinished();
        return false;
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// Repeats the key press until the program ends, since a single one may come before the window is
// ready. A program that is not running at the start gives true with no key sent.
bool VirtualDisplay::TypeIntoUntilItEnds(QProcess& program, const QString& title, const QString& key)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name);
    QElapsedTimer waited;
    waited.start();
    // The limit is checked only between tries, so the last one can run past 200 seconds.
    while (program.state() != QProcess::NotRunning && waited.elapsed() < 200000) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment);
        // Without --sync: a window not there yet ends this try at once.
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(program.processId()), QStringLiteral("--name"), title,
                       QStringLiteral("windowfocus"), QStringLiteral("%1"), QStringLiteral("key"), key});
        if (!xdotool.waitForFinished(30000)) {
            xdotool.kill();
            xdotool.waitForFinished();
        }
        // Gives the program up to a second to react, spaces the tries and lets QProcess notice the
        // exit, which updates the state tested by the loop.
        program.waitForFinished(1000);
    }
    return program.state() == QProcess::NotRunning;
}

}  // namespace SetupTest
