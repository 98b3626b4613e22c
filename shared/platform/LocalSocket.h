#pragma once

// Stream sockets of the local (Unix-domain) family named by a path, for a
// program and the other processes of its user: a listener, a connection to
// it, and one line each way before a deadline.

#include "platform/Descriptor.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

using LocalDeadline = std::chrono::steady_clock::time_point;

// Listens at `path` (non-blocking, close-on-exec); only the owner may connect
// to the socket file. A file left at the path by a process that ended is
// replaced. A path too long for a socket file names a socket of Linux's
// abstract namespace instead, which any local user may reach: its users check
// their peers (SO_PEERCRED). Not open when the socket cannot be made (errno
// says why).
Descriptor ListenLocal(const std::filesystem::path& path);

// The next connection waiting at a listener (non-blocking, close-on-exec); not
// open when none is waiting.
Descriptor AcceptLocal(int listener);

// Connects to the listener at `path`, retrying while its queue is full until
// the deadline; not open when nobody listens there.
Descriptor ConnectLocal(const std::filesystem::path& path, LocalDeadline deadline);

// Writes the whole text before the deadline; false when the peer went or the
// deadline passed first.
bool WriteLocal(int socket, std::string_view text, LocalDeadline deadline);

// Reads one line and answers it without its "\n"; nothing when the peer
// closed or the deadline passed first.
std::optional<std::string> ReadLocalLine(int socket, LocalDeadline deadline);

}  // namespace Platform
