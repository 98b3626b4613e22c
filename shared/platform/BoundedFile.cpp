/*
 * Opens a file without blocking, checks the opened descriptor rather than the path, and then reads
 * it up to the limit of its kind. The constructor's fstat result supplies both the checks and the
 * first buffer size in ReadAll. A refusal by these checks carries error number 0, while a failed
 * system call passes on its errno.
 */
#include "platform/BoundedFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>

namespace Platform {

const char* KindOfNonFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

// Uses the largest unit that divides the size exactly, so nothing is rounded: 1572864 gives "1536
// KB", and 1536 gives "1536 bytes".
std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kilobyte = 1024;
    constexpr std::uint64_t megabyte = kilobyte * kilobyte;
    constexpr std::uint64_t gigabyte = kilobyte * megabyte;
    if (bytes >= gigabyte && bytes % gigabyte == 0)
        return std::to_string(bytes / gigabyte) + " GB";
    if (bytes >= megabyte && bytes % megabyte == 0)
        return std::to_string(bytes / megabyte) + " MB";
    if (bytes >= kilobyte && bytes % kilobyte == 0)
        return std::to_string(bytes / kilobyte) + " KB";
    return std::to_string(bytes) + " bytes";
}

BoundedFile::BoundedFile(const std::string& path, const FileKind& kind)
    : path(path), kind(kind), file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
{
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0)
        throw FileRefused("Cannot open " + path + ".", errno);
    if (!S_ISREG(status.st_mode))
        throw FileRefused("The " + std::string(kind.name) + " " + path + " is " + KindOfNonFile(status.st_mode) +
                              ", not a file.",
                          0);
    if (static_cast<std::uint64_t>(status.st_size) > kind.maxBytes)
        throw TooLarge();
}

FileRefused BoundedFile::TooLarge() const
{
    return FileRefused("The " + std::string(kind.name) + " " + path + " is larger than " + SizeText(kind.maxBytes) + ".",
                       0);
}

std::string BoundedFile::ReadAll()
{
    // The size is only what it was: a file that grows meanwhile is read no
    // further than the limit. The byte past the size lets a file read to its
    // size meet its end without the text growing.
    const std::size_t limit = static_cast<std::size_t>(kind.maxBytes);
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        // Reached when the file holds more than its recorded size. A recorded size of 0 starts
        // with one byte, then grows to 4096, then doubles, capped at limit + 1. Since done is at
        // most limit here, the buffer always gains room and read is never asked for zero bytes,
        // which would look like the end.
        if (done == text.size())
            text.resize(std::min<std::size_t>(std::max<std::size_t>(2 * done, 4096), limit + 1));
        const ssize_t got = ::read(file.Get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileRefused("Cannot read " + path + ".", errno);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
        // The one byte allowed past the limit tells a file that exactly fills it from one that is
        // too large.
        if (done > limit)
            throw TooLarge();
    }
    text.resize(done);
    return text;
}

std::string ReadBoundedFile(const std::string& path, const FileKind& kind)
{
    return BoundedFile(path, kind).ReadAll();
}

}  // namespace Platform
