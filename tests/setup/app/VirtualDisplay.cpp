#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace SetupTest {

std::string VirtualDisplay::Missing()
{
    for (const char* tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return std::string(tool) + " is not installed (packages xvfb and xdotool)";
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
    while (!server.canReadLine() && server.state() == QProcess::Running)
        server.waitForReadyRead(60000);
    const QString number = QString::fromLatin1(server.readLine()).trimmed();
    if (!number.isEmpty())
        name = QLatin1Char(':') + number;
}

VirtualDisplay::~VirtualDisplay()
{
    server.terminate();
    if (!server.waitForFinished(60000))
        server.kill();
}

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

bool VirtualDisplay::TypeIntoUntilItEnds(QProcess& program, const QString& title, const QString& key)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name);
    QElapsedTimer waited;
    waited.start();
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
        program.waitForFinished(1000);
    }
    return program.state() == QProcess::NotRunning;
}

}  // namespace SetupTest
