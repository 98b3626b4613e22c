#include "uiframework/app/SingleInstance.h"

#include "platform/Folders.h"
#include "uiframework/core/Text.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace MFCUtil {

namespace {

const int kRequestTimeoutMs = 3000;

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
    const QString socketPath = QString::fromStdString(InstanceSocketPath(markName).string());
    QLocalServer::removeServer(socketPath);  // left by an instance that ended abruptly
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &CInstanceMark::OnConnection);
    server->listen(socketPath);
}

CInstanceMark::~CInstanceMark()
{
    if (first) {
        std::lock_guard<std::mutex> guard(heldMutex);
        HeldMarks().erase(markName);
    }
    if (server)
        server->close();
    if (lock >= 0)
        ::close(lock);  // releases the lock
}

void CInstanceMark::OnConnection()
{
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!IsSameUserPeer(static_cast<int>(peer->socketDescriptor()))) {
            peer->abort();
            continue;
        }
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { OnRequest(peer); });
        if (peer->canReadLine())
            OnRequest(peer);
    }
}

void CInstanceMark::OnRequest(QLocalSocket* peer)
{
    while (peer->canReadLine()) {
        const QString line = QString::fromLatin1(peer->readLine()).chopped(1);
        QStringList parts = line.split(QLatin1Char('\t'));
        const QString command = parts.takeFirst();
        if (command == QLatin1String("PROBE")) {
            peer->write(QByteArray::number(instanceNumber) + '\n');
        } else if (command == QLatin1String("ACTIVATE")) {
            peer->write("OK\n");
            emit Activated(parts);
        } else if (command == QLatin1String("PORT")) {
            peer->write(QByteArray::number(linkState.heldPort ? linkState.heldPort() : 0) + '\n');
        } else if (command == QLatin1String("BUSY")) {
            peer->write(linkState.busy && linkState.busy() ? "1\n" : "0\n");
        } else if (command == QLatin1String("RELEASE")) {
            peer->write("OK\n");
        } else {
            peer->write("?\n");
        }
        peer->flush();
    }
}

QString CRunningInstance::Request(const std::filesystem::path& socketPath, const QString& request)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath.string()));
    if (!socket.waitForConnected(kRequestTimeoutMs))
        return {};
    socket.write(request.toLatin1() + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kRequestTimeoutMs))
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

}  // namespace MFCUtil
