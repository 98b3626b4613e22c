#include "uiframework/app/SingleInstance.h"

#include "platform/Folders.h"
#include "platform/LocalSocket.h"
#include "uiframework/core/Text.h"

#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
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

// The listening socket and its connections, served by a thread that waits on
// them and on a wake-up counter: a request is answered at once while the
// program's own thread is busy (starting, opening a document) instead of
// holding the probing instance's start for seconds.
class CInstanceMark::Server {
public:
    Server(CInstanceMark& mark, Platform::Descriptor listener, std::filesystem::path path)
        : mark(mark), listener(std::move(listener)), path(std::move(path)), thread([this] { Serve(); })
    {
    }

    ~Server()
    {
        stopping = true;
        Wake();
        thread.join();
        ::unlink(path.c_str());
    }

    // Sends a reply to a peer from any thread, when it is still connected.
    void Post(unsigned peer, std::string reply)
    {
        {
            std::lock_guard guard(outboxMutex);
            outbox.emplace_back(peer, std::move(reply));
        }
        Wake();
    }

private:
    struct Peer {
        unsigned id;
        Platform::Descriptor socket;
        std::string received;
    };

    void Wake()
    {
        const std::uint64_t one = 1;
        (void)!::write(wake.Get(), &one, sizeof one);
    }

    static void Send(const Peer& peer, const std::string& reply)
    {
        // A reply is a short line: a peer that does not read it misses it.
        (void)!::send(peer.socket.Get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void Serve()
    {
        std::vector<pollfd> waiting;
        while (!stopping) {
            waiting.assign({{wake.Get(), POLLIN, 0}, {listener.Get(), POLLIN, 0}});
            for (const Peer& peer : peers)
                waiting.push_back({peer.socket.Get(), POLLIN, 0});
            if (::poll(waiting.data(), waiting.size(), -1) < 0)
                continue;
            if (waiting[0].revents) {
                std::uint64_t count = 0;
                (void)!::read(wake.Get(), &count, sizeof count);
                SendPosted();
            }
            std::size_t index = 2;
            for (auto peer = peers.begin(); peer != peers.end(); ++index)
                peer = waiting[index].revents && !Receive(*peer) ? peers.erase(peer) : std::next(peer);
            if (waiting[1].revents)
                AcceptWaiting();
        }
    }

    void SendPosted()
    {
        std::vector<std::pair<unsigned, std::string>> replies;
        {
            std::lock_guard guard(outboxMutex);
            replies.swap(outbox);
        }
        for (const auto& [id, reply] : replies)
            for (const Peer& peer : peers)
                if (peer.id == id)
                    Send(peer, reply);
    }

    void AcceptWaiting()
    {
        for (;;) {
            Platform::Descriptor socket = Platform::AcceptLocal(listener.Get());
            if (!socket.IsOpen())
                return;
            if (IsSameUserPeer(socket.Get()))
                peers.push_back({++lastPeer, std::move(socket), {}});
        }
    }

    // Reads what the peer sent and answers its complete lines; false when it
    // has gone, or sent more than a request without ending it.
    bool Receive(Peer& peer)
    {
        char chunk[512];
        const ssize_t got = ::recv(peer.socket.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0)
            return errno == EAGAIN || errno == EINTR;
        if (got == 0)
            return false;
        peer.received.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end = peer.received.find('\n'); end != std::string::npos; end = peer.received.find('\n')) {
            const std::string line = peer.received.substr(0, end);
            peer.received.erase(0, end + 1);
            if (const std::optional<std::string> reply = mark.OnRequest(line, peer.id))
                Send(peer, *reply);
        }
        return peer.received.size() <= kLongestRequest;
    }

    static constexpr std::size_t kLongestRequest = 4096;

    CInstanceMark& mark;
    Platform::Descriptor listener;
    std::filesystem::path path;
    Platform::Descriptor wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::atomic<bool> stopping = false;
    std::mutex outboxMutex;
    std::vector<std::pair<unsigned, std::string>> outbox;  // by outboxMutex
    // On the server's thread.
    std::list<Peer> peers;
    unsigned lastPeer = 0;
    std::thread thread;
};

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
    // A socket file left by an instance that ended abruptly is replaced.
    const std::filesystem::path socketPath = InstanceSocketPath(markName);
    Platform::Descriptor listener = Platform::ListenLocal(socketPath);
    if (!listener.IsOpen()) {
        // The program runs on, but a second start cannot hand it its document.
        const int reason = errno;
        std::fprintf(stderr, "Later starts of this program cannot reach this one: no local socket could be made at %s (%s).\n",
                     socketPath.c_str(), std::strerror(reason));
        return;
    }
    server = std::make_unique<Server>(*this, std::move(listener), socketPath);
}

CInstanceMark::~CInstanceMark()
{
    if (first) {
        std::lock_guard<std::mutex> guard(heldMutex);
        HeldMarks().erase(markName);
    }
    // The server's thread ends and the socket file goes before the lock.
    server.reset();
    if (lock >= 0)
        ::close(lock);  // releases the lock
}

// On the server's thread; what the program itself must answer or do is handed
// to this object's thread, and an answer comes back through the server.
std::optional<std::string> CInstanceMark::OnRequest(const std::string& line, unsigned peer)
{
    QStringList parts = QString::fromLatin1(line.c_str()).split(QLatin1Char('\t'));
    const QString command = parts.takeFirst();
    if (command == QLatin1String("PROBE"))
        return std::to_string(instanceNumber.load()) + '\n';
    if (command == QLatin1String("ACTIVATE")) {
        QMetaObject::invokeMethod(this, [this, parts] { emit Activated(parts); }, Qt::QueuedConnection);
        return "OK\n";
    }
    if (command == QLatin1String("PORT") || command == QLatin1String("BUSY")) {
        const bool port = command == QLatin1String("PORT");
        QMetaObject::invokeMethod(
            this,
            [this, port, peer] {
                if (server)
                    server->Post(peer, port ? std::to_string(linkState.heldPort ? linkState.heldPort() : 0) + '\n'
                                            : std::string(linkState.busy && linkState.busy() ? "1\n" : "0\n"));
            },
            Qt::QueuedConnection);
        return std::nullopt;
    }
    if (command == QLatin1String("RELEASE"))
        return "OK\n";
    if (bool isNumber = false;
        command == QLatin1String("COMMAND") && !parts.isEmpty() && (parts.front().toInt(&isNumber), isNumber)) {
        const int id = parts.front().toInt();
        QMetaObject::invokeMethod(this, [this, id] { emit CommandReceived(id); }, Qt::QueuedConnection);
        return "OK\n";
    }
    return "?\n";
}

QString CRunningInstance::Request(const std::filesystem::path& socketPath, const QString& request, int timeoutMs)
{
    const Platform::LocalDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const Platform::Descriptor socket = Platform::ConnectLocal(socketPath, deadline);
    // Another user's process may hold a socket that no file guards.
    if (!socket.IsOpen() || !IsSameUserPeer(socket.Get()) || !Platform::WriteLocal(socket.Get(), (request.toLatin1() + '\n').toStdString(), deadline))
        return {};
    const std::optional<std::string> reply = Platform::ReadLocalLine(socket.Get(), deadline);
    return reply ? QString::fromLatin1(reply->c_str()) : QString();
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
