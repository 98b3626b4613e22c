#pragma once

// The single-instance mark of a program: a lock file held by the running
// instance and a local socket beside it, both in the user's private runtime
// folder. Another process of the same user reaches the running instance through
// the socket; peers of other users are refused.

#include "foundation/String.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MFCUtil {

std::filesystem::path InstanceLockPath(const Util::String& markName);
std::filesystem::path InstanceSocketPath(const Util::String& markName);

// Whether a CInstanceMark of this process holds the mark.
bool IsMarkHeldHere(const Util::String& markName);

// True when the peer of the connected local socket runs as this process's user.
bool IsSameUserPeer(int socketDescriptor);

// Holds the mark: the lock file stays locked while the object lives. Answers
// the instance number of the main window to probes (0 while there is none),
// from a thread of its own so that a busy program still answers at once, and
// emits Activated (on the object's thread) when another instance asks this one
// to come forward, CommandReceived when another program sends it a command
// ("COMMAND" and the number: what a window message of that command would do).
class CInstanceMark : public QObject {
    Q_OBJECT
public:
    explicit CInstanceMark(const Util::String& markName, QObject* parent = nullptr);
    ~CInstanceMark() override;

    // Whether the lock was free (this is the first instance).
    bool IsFirst() const { return first; }
    void SetInstanceNumber(unsigned number) { instanceNumber = number; }

    // What the program tells the maker's other programs about its product
    // link: "PORT" answers the numeric form of the port it holds (0 while
    // closed), "BUSY" 1 while the link is open, else 0; "RELEASE" is
    // acknowledged and not acted on. Without it they answer 0.
    struct LinkState {
        std::function<int()> heldPort;
        std::function<bool()> busy;
    };
    void SetLinkState(LinkState state) { linkState = std::move(state); }

signals:
    void Activated(const QStringList& arguments);
    void CommandReceived(int command);

private:
    class Server;

    // On the server's thread: the reply to one request line, or nothing when
    // the program's own thread answers it later through the server.
    std::optional<std::string> OnRequest(const std::string& line, unsigned peer);

    int lock = -1;
    bool first = false;
    Util::String markName;
    std::atomic<unsigned> instanceNumber = 0;
    // Asked on this object's thread.
    LinkState linkState;
    // The socket, served from a thread of its own.
    std::unique_ptr<Server> server;
};

// A running instance found by CAppBase::AppInfo::FindRunningInstance.
class CRunningInstance {
public:
    static constexpr int kRequestTimeoutMs = 3000;

    explicit CRunningInstance(const std::filesystem::path& socketPath) : socketPath(socketPath) {}

    // Asks the instance to bring its main window forward, handing over the
    // arguments. True when it answered.
    bool Activate(const QStringList& arguments = {}) const;
    // Asks one of the fixed questions ("PORT", "BUSY", "RELEASE"); the answer
    // line, empty when none came within the time.
    QString Query(const QString& question, int timeoutMs = kRequestTimeoutMs) const
    {
        return Request(socketPath, question, timeoutMs);
    }
    // Sends the instance a command; true when it took it within the time.
    bool SendCommand(int command, int timeoutMs = kRequestTimeoutMs) const;

    // Sends one request line and answers the reply line (empty on failure or
    // when none came within the time).
    static QString Request(const std::filesystem::path& socketPath, const QString& request,
                           int timeoutMs = kRequestTimeoutMs);

private:
    std::filesystem::path socketPath;
};

}  // namespace MFCUtil
