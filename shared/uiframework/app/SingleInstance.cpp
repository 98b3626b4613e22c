#include "uiframework/app/SingleInstance.h"

#include "platform/Folders.h"
#include "uiframework/core/Text.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace MFCUtil {

namespace {

// The marks this process holds: it never probes itself (its own server would
// answer only once the event loop runs, after the probe has timed out).
std::mutex heldMutex;
std::set<Util::String>& HeldMarks()
{
    static std::set<Util::String> held;
    return held;
}

std::filesystem::path InRuntimeFolder(const Util::String& markName, const char* extension)
{
    const std::filesystem::path folder = Platform::RuntimeFolder();
    Platform::EnsureFolder(folder, 0700);
    return folder / (markName + extension);
}

}  // namespace

std::filesystem::path InstanceLockPath(const Util::String& markName)
{
    return InRuntimeFolder(markName, ".lock");
}

std::filesystem::path InstanceSocketPath(const Util::String& markName)
{
    return InRuntimeFolder(markName, ".socket");
}

bool IsMarkHeldHere(const Util::String& markName)
{
    std::lock_guard<std::mutex> guard(heldMutex);
    return HeldMarks().count(markName) != 0;
}

bool IsSameUserPeer(int socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

CInstanceMark::CInstanceMark(const Util::String& markName, QObject* parent) : QObject(parent)
{
    const std::filesystem::path lockPath = InstanceLockPath(markName);
    lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    first = lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0;
    if (!first)
        return;
    {
        std::lock_guard<std::mutex> guard(heldMutex);
        HeldMarks().insert(markName);
    }
    this->markName = markName;
    // The socket is served from a thread of its own: a probe is answered at
    // once while this program's own thread is busy (starting, opening a
    // document), instead of holding the probing instance's start for seconds.
    serverThread = new QThread;
    serverThread->setObjectName(QStringLiteral("instance mark"));
    serverContext = new QObject;
    serverContext->moveToThread(serverThread);
    serverThread->start();
    const QString socketPath = QString::fromStdString(InstanceSocketPath(markName).string());
    QMetaObject::invokeMethod(
        serverContext,
        [this, socketPath] {
            QLocalServer::removeServer(socketPath);  // left by an instance that ended abruptly
            server = new QLocalServer(serverContext);
            server->setSocketOptions(QLocalServer::UserAccessOption);
            QObject::connect(server, &QLocalServer::newConnection, serverContext, [this] { OnConnection(); });
            server->listen(socketPath);
        },
        Qt::BlockingQueuedConnection);
}

CInstanceMark::~CInstanceMark()
{
    if (first) {
        std::lock_guard<std::mutex> guard(heldMutex);
        HeldMarks().erase(markName);
    }
    if (serverThread) {
        // The server and its connections end on their own thread, then the thread.
        QMetaObject::invokeMethod(
            serverContext, [this] { qDeleteAll(serverContext->children()); }, Qt::BlockingQueuedConnection);
        serverThread->quit();
        serverThread->wait();
        delete serverContext;
        delete serverThread;
    }
    if (lock >= 0)
        ::close(lock);  // releases the lock
}

void CInstanceMark::OnConnection()
{
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!IsSameUserPeer(static_cast<int>(peer->socketDescriptor()))) {
            peer->abort();
            continue;
        }
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] { OnRequest(peer); });
        if (peer->canReadLine())
            OnRequest(peer);
    }
}

// On the server's thread; what the program itself must answer or do is handed
// to this object's thread, and an answer comes back to the socket's.
void CInstanceMark::OnRequest(QLocalSocket* peer)
{
    const auto reply = [peer](const QByteArray& line) {
        peer->write(line);
        peer->flush();
    };
    while (peer->canReadLine()) {
        const QString line = QString::fromLatin1(peer->readLine()).chopped(1);
        QStringList parts = line.split(QLatin1Char('\t'));
        const QString command = parts.takeFirst();
        if (command == QLatin1String("PROBE")) {
            reply(QByteArray::number(instanceNumber.load()) + '\n');
        } else if (command == QLatin1String("ACTIVATE")) {
            reply("OK\n");
            QMetaObject::invokeMethod(this, [this, parts] { emit Activated(parts); }, Qt::QueuedConnection);
        } else if (command == QLatin1String("PORT") || command == QLatin1String("BUSY")) {
            const bool port = command == QLatin1String("PORT");
            QMetaObject::invokeMethod(
                this,
                [this, port, socket = QPointer<QLocalSocket>(peer)] {
                    const QByteArray answer =
                        port ? QByteArray::number(linkState.heldPort ? linkState.heldPort() : 0) + '\n'
                             : QByteArray(linkState.busy && linkState.busy() ? "1\n" : "0\n");
                    QMetaObject::invokeMethod(
                        serverContext,
                        [socket, answer] {
                            if (socket) {
                                socket->write(answer);
                                socket->flush();
                            }
                        },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        } else if (command == QLatin1String("RELEASE")) {
            reply("OK\n");
        } else if (bool isNumber = false; command == QLatin1String("COMMAND") && !parts.isEmpty() &&
                                          (parts.front().toInt(&isNumber), isNumber)) {
            reply("OK\n");
            const int id = parts.front().toInt();
            QMetaObject::invokeMethod(this, [this, id] { emit CommandReceived(id); }, Qt::QueuedConnection);
        } else {
            reply("?\n");
        }
    }
}

QString CRunningInstance::Request(const std::filesystem::path& socketPath, const QString& request, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath.string()));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return {};
    socket.write(request.toLatin1() + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return {};
    }
    return QString::fromLatin1(socket.readLine()).chopped(1);
}

bool CRunningInstance::Activate(const QStringList& arguments) const
{
    QStringList request{QStringLiteral("ACTIVATE")};
    request += arguments;
    return Request(socketPath, request.join(QLatin1Char('\t'))) == QLatin1String("OK");
}

bool CRunningInstance::SendCommand(int command, int timeoutMs) const
{
    return Request(socketPath, QStringLiteral("COMMAND\t%1").arg(command), timeoutMs) == QLatin1String("OK");
}

}  // namespace MFCUtil

#include "moc_SingleInstance.cpp"
