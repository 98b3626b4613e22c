#include "uicheck/ReaderBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <cctype>
#include <cstring>

#include <sys/stat.h>
#include <sys/un.h>

namespace UiCheck {

namespace {

const QString kAccessiblePaths = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The connections' names in this process.
const QString kSessionConnection = QStringLiteral("uicheck-reader-session");
const QString kReaderConnection = QStringLiteral("uicheck-reader");
// A program under the sanitizers on a busy machine answers late, but
// answers: no answer in this long is a program that hangs.
constexpr int kAnswerWithin = 120000;

QString Launcher()
{
    return QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"),
                                          {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core")});
}

// The events a reader speaks: the focus, a state it reads out, a selection,
// a new name.
bool Spoken(const QDBusMessage& event)
{
    const QString member = event.member();
    const QString detail = event.arguments().value(0).toString();
    if (member == QLatin1String("StateChanged"))
        return detail == QLatin1String("focused") || detail == QLatin1String("selected") ||
               detail == QLatin1String("checked") || detail == QLatin1String("expanded");
    if (member == QLatin1String("PropertyChange"))
        return detail == QLatin1String("accessible-name") || detail == QLatin1String("accessible-value");
    return member == QLatin1String("Focus") || member == QLatin1String("SelectionChanged") ||
           member == QLatin1String("ActiveDescendantChanged") || member == QLatin1String("TextChanged");
}

// What an object that is gone answers: no such object, or nothing of the
// kind there.
bool SaysItIsGone(const QDBusMessage& reply)
{
    const QString error = reply.errorName();
    return error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
           error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
           error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
}

// Where the session bus listens: a socket in the folder where its path fits an
// address, otherwise (a deep temporary folder) a name of this bus's own in
// Linux's abstract namespace. The launcher does the same for the accessibility
// bus: a runtime folder too deep for its socket, and it takes a socket of its own.
QString SessionListenAddress(const std::filesystem::path& socket)
{
    const std::string& path = socket.native();
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return QStringLiteral("unix:abstract=uicheck-reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString escaped;
    for (const char byte : path) {
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || std::strchr("-_/.\\*", c) != nullptr)
            escaped += QLatin1Char(byte);
        else
            escaped += QLatin1Char('%') + QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("unix:path=") + escaped;
}

}  // namespace

std::string ReaderBus::Missing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return "dbus-daemon is not installed (package dbus-daemon)";
    if (Launcher().isEmpty())
        return "at-spi-bus-launcher is not installed (package at-spi2-core)";
    return {};
}

ReaderBus::ReaderBus(const std::filesystem::path& folder) : folder(folder)
{
    std::filesystem::create_directories(folder / "runtime");
    chmod((folder / "runtime").c_str(), 0700);
    sessionBus.setProcessEnvironment(Sandboxed());
    sessionBus.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--address=") + SessionListenAddress(folder / "session")});
    if (!sessionBus.waitForStarted(60000))
        return;
    while (!sessionBus.canReadLine() && sessionBus.state() == QProcess::Running)
        sessionBus.waitForReadyRead(60000);
    sessionAddress = QString::fromLatin1(sessionBus.readLine()).trimmed();
    if (sessionAddress.isEmpty())
        return;

    QProcessEnvironment environment = Sandboxed();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
    launcher.setProcessEnvironment(environment);
    launcher.start(Launcher(), {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
    if (!launcher.waitForStarted(60000))
        return;
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, kSessionConnection);
    const QDeadlineTimer deadline(60000);
    while (accessibilityBus.isEmpty() && !deadline.hasExpired() && launcher.state() == QProcess::Running) {
        const QDBusReply<QString> address =
            session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (address.isValid())
            accessibilityBus = address.value();
        else
            QThread::msleep(50);
    }
}

ReaderBus::~ReaderBus()
{
    QDBusConnection::disconnectFromBus(kSessionConnection);
    // The launcher takes the accessibility bus with it, and the registry
    // goes with that bus.
    for (QProcess* process : {&launcher, &sessionBus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(60000))
            process->kill();
        process->waitForFinished();
    }
}

QProcessEnvironment ReaderBus::Sandboxed() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    const QString home = QString::fromStdString(folder.string());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return environment;
}

QProcessEnvironment ReaderBus::ProgramEnvironment(const QString& display) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The bridge finds the accessibility bus through the session bus, as on
    // a desktop (given the address alone, it connects but stays off).
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

AskingReader::AskingReader(const QString& accessibilityBus)
    : bus(QDBusConnection::connectToBus(accessibilityBus, kReaderConnection))
{
    if (!bus.isConnected())
        return;
    // Every event of every kind a program sends.
    for (const char* kind : {"Object", "Window", "Focus", "Document"})
        bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind), QString(),
                    this, SLOT(Heard(QDBusMessage)));
    listening = true;
    for (const char* event : {"object:", "window:", "focus:", "document:"}) {
        QDBusMessage wish = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        wish.setArguments({QString::fromLatin1(event), QStringList(), QString()});
        listening = listening && bus.call(wish, QDBus::Block, kAnswerWithin).type() == QDBusMessage::ReplyMessage;
    }
}

AskingReader::~AskingReader()
{
    QDBusConnection::disconnectFromBus(kReaderConnection);
}

void AskingReader::Heard(const QDBusMessage& event)
{
    if (!event.path().startsWith(kAccessiblePaths))
        return;
    // Last heard, first asked again.
    const std::pair<QString, QString> source(event.service(), event.path());
    std::erase(heardOf, source);
    heardOf.push_back(source);
    if (event.member() == QLatin1String("StateChanged") && event.arguments().value(0).toString() == QLatin1String("focused") &&
        event.arguments().value(1).toInt() == 1) {
        const QDBusMessage name = Ask(event.service(), event.path(), kProperties, QStringLiteral("Get"),
                                      {kAccessible, QStringLiteral("Name")});
        const QDBusMessage role = Ask(event.service(), event.path(), kAccessible, QStringLiteral("GetRoleName"));
        // What went before the reader could ask about it (a menu's item
        // once the menu is gone) is not spoken.
        if (!SaysItIsGone(name) && !SaysItIsGone(role))
            focusTold.push_back({role.arguments().value(0).toString().toStdString(),
                                 name.arguments().value(0).value<QDBusVariant>().variant().toString().toStdString()});
    }
    // What a reader speaks it asks about at once; the tree's changes (shown,
    // moved, made) wait for its next look round.
    if (Spoken(event))
        AskAbout(event.service(), event.path());
}

void AskingReader::HearAllSentBefore()
{
    std::set<QString> programs;
    for (const auto& [program, path] : heardOf)
        programs.insert(program);
    for (const QString& program : programs)
        Ask(program, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // What came before the answers waits to be handed on.
    QCoreApplication::sendPostedEvents();
}

void AskingReader::AskAboutAll()
{
    const std::vector<std::pair<QString, QString>> known(heardOf.rbegin(), heardOf.rend());
    // Where each stands first, then the rest.
    for (const auto& [program, path] : known)
        Ask(program, path, kAccessible, QStringLiteral("GetIndexInParent"));
    for (const auto& [program, path] : known)
        AskAbout(program, path);
}

void AskingReader::AskAbout(const QString& program, const QString& path)
{
    Ask(program, path, kAccessible, QStringLiteral("GetIndexInParent"));
    Ask(program, path, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Parent")});
    Ask(program, path, kAccessible, QStringLiteral("GetChildren"));
    Ask(program, path, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    Ask(program, path, kAccessible, QStringLiteral("GetState"));
}

QDBusMessage AskingReader::Ask(const QString& program, const QString& path, const QString& interface,
                               const QString& member, const QVariantList& arguments)
{
    // A program that stopped answering is told once.
    if (silent.count(program))
        return {};
    QDBusMessage question = QDBusMessage::createMethodCall(program, path, interface, member);
    question.setArguments(arguments);
    // Blocking: no event is heard while a question is under way, as a
    // reader that asks in turn.
    const QDBusMessage reply = bus.call(question, QDBus::Block, kAnswerWithin);
    if (reply.type() == QDBusMessage::ReplyMessage || SaysItIsGone(reply)) {
        ++answered;
        return reply;
    }
    // A program that ended (as it should, or not) is asked nothing more: how
    // it ended is the test's to judge.
    if (!bus.interface()->isServiceRegistered(program)) {
        silent.insert(program);
        return reply;
    }
    faults.push_back(QStringLiteral("%1 of %2: %3 %4")
                         .arg(member, path, reply.errorName(), reply.errorMessage())
                         .toStdString());
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
        silent.insert(program);
    return reply;
}

}  // namespace UiCheck

#include "moc_ReaderBus.cpp"
