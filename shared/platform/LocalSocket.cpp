#include "platform/LocalSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kFlags = SOCK_CLOEXEC | SOCK_NONBLOCK;

struct LocalAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    bool isFile = true;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// 64-bit FNV-1a: the same name for a path in every program and build.
std::uint64_t Digest(std::string_view text)
{
    std::uint64_t digest = 0xcbf29ce484222325u;
    for (const unsigned char c : text)
        digest = (digest ^ c) * 0x100000001b3u;
    return digest;
}

// A path that fits the address names a socket file there. A longer one (a deep
// sandbox or runtime folder) names a socket in Linux's abstract namespace, made
// from a digest of the whole path, so that every path still has a socket of its
// own; no file guards such a socket, so its users check their peers.
std::optional<LocalAddress> AddressOf(const std::filesystem::path& path)
{
    LocalAddress local;
    local.address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    if (name.empty())
        return std::nullopt;
    if (name.size() < sizeof local.address.sun_path) {
        std::memcpy(local.address.sun_path, name.c_str(), name.size() + 1);
        local.length = sizeof local.address;
        return local;
    }
    char abstract[sizeof local.address.sun_path];
    // The digest first: a long file name is cut, never the digest.
    const int length = std::snprintf(abstract, sizeof abstract, "%c%016llx %s", '\0',
                                     static_cast<unsigned long long>(Digest(name)), path.filename().c_str());
    const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), sizeof abstract - 1);
    std::memcpy(local.address.sun_path, abstract, used);
    local.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + used);
    local.isFile = false;
    return local;
}

// Milliseconds left before the deadline for poll, 0 once it has passed.
int MillisecondsLeft(LocalDeadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the socket is ready for `events`; false when the deadline passed.
bool WaitFor(int socket, short events, LocalDeadline deadline)
{
    for (;;) {
        pollfd waiting{socket, events, 0};
        const int ready = ::poll(&waiting, 1, MillisecondsLeft(deadline));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

Descriptor ListenLocal(const std::filesystem::path& path)
{
    const std::optional<LocalAddress> address = AddressOf(path);
    if (!address) {
        errno = ENAMETOOLONG;
        return Descriptor(-1);
    }
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | kFlags, 0));
    // The socket file takes the socket's own mode when it is bound (less the
    // umask), so it is made the owner's before.
    if (!listener.IsOpen() || ::fchmod(listener.Get(), S_IRUSR | S_IWUSR) != 0)
        return Descriptor(-1);
    if (address->isFile)
        ::unlink(path.c_str());
    if (::bind(listener.Get(), address->Get(), address->length) != 0 ||
        ::listen(listener.Get(), SOMAXCONN) != 0)
        return Descriptor(-1);
    return listener;
}

Descriptor AcceptLocal(int listener)
{
    int peer = -1;
    do
        peer = ::accept4(listener, nullptr, nullptr, kFlags);
    while (peer < 0 && errno == EINTR);
    return Descriptor(peer);
}

Descriptor ConnectLocal(const std::filesystem::path& path, LocalDeadline deadline)
{
    const std::optional<LocalAddress> address = AddressOf(path);
    if (!address)
        return Descriptor(-1);
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | kFlags, 0));
    if (!socket.IsOpen())
        return Descriptor(-1);
    for (;;) {
        if (::connect(socket.Get(), address->Get(), address->length) == 0)
            return socket;
        if (errno == EINTR)
            continue;
        // A local listener whose queue is full refuses at once; it is asked again.
        if (errno != EAGAIN || MillisecondsLeft(deadline) == 0)
            return Descriptor(-1);
        ::poll(nullptr, 0, 5);
    }
}

bool WriteLocal(int socket, std::string_view text, LocalDeadline deadline)
{
    while (!text.empty()) {
        const ssize_t written = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !WaitFor(socket, POLLOUT, deadline))
            return false;
    }
    return true;
}

std::optional<std::string> ReadLocalLine(int socket, LocalDeadline deadline)
{
    std::string line;
    char chunk[256];
    for (;;) {
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got > 0) {
            line.append(chunk, static_cast<std::size_t>(got));
            if (const std::size_t end = line.find('\n'); end != std::string::npos) {
                line.resize(end);
                return line;
            }
            continue;
        }
        if (got == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !WaitFor(socket, POLLIN, deadline))
            return std::nullopt;
    }
}

}  // namespace Platform
