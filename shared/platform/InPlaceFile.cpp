#include "platform/InPlaceFile.h"

#include "platform/Folders.h"

#include <cerrno>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

[[noreturn]] void ThrowError(int code, const std::string& what)
{
    throw std::system_error(code, std::generic_category(), what);
}

// Where kept copies go, in the order tried: a folder that outlives a restart
// first.
std::vector<std::filesystem::path> KeptFolders()
{
    std::vector<std::filesystem::path> folders;
    for (std::filesystem::path (*folder)() : {UserDataFolder, TempFolder}) {
        try {
            folders.push_back(folder() / "kept");
        } catch (const std::exception&) {
            // No such folder here: the next one serves.
        }
    }
    return folders;
}

// A copy's folder is named after the file it keeps (its device and inode, which
// a rewrite in place does not change), so that the file's next reader finds it.
std::string KeptNamePrefix(const struct stat& file)
{
    return std::to_string(static_cast<unsigned long long>(file.st_dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(file.st_ino)) + "-";
}

bool WriteAll(int fd, const char* bytes, size_t count, off_t at)
{
    while (count > 0) {
        const ssize_t written = ::pwrite(fd, bytes, count, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
        at += written;
    }
    return true;
}

// Copies the first size bytes of from into to, both from their starts.
bool CopyBytes(int from, int to, off_t size)
{
    char buffer[1 << 16];
    for (off_t at = 0; at < size;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;  // the file shrank meanwhile
            return false;
        }
        if (!WriteAll(to, buffer, static_cast<size_t>(got), at))
            return false;
        at += got;
    }
    return true;
}

bool SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void RemoveKeptCopy(const std::filesystem::path& copy)
{
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    std::filesystem::remove(copy.parent_path(), ignored);
}

}  // namespace

bool FolderTakesNoNewFile(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

InPlaceFile::InPlaceFile(std::filesystem::path target) : target_(std::move(target))
{
    fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        ThrowError(errno, "cannot open " + target_.string());
    int reason = 0;
    for (const std::filesystem::path& folder : KeptFolders()) {
        try {
            KeepCopy(folder);
            break;
        } catch (const std::system_error& error) {
            reason = error.code().value();
        }
    }
    if (kept_.empty()) {
        ::close(std::exchange(fd_, -1));
        ThrowError(reason, "no copy of " + target_.string() + " could be kept");
    }
    if (::ftruncate(fd_, 0) != 0) {
        const int code = errno;
        Discard();
        ThrowError(code, "cannot empty " + target_.string());
    }
}

void InPlaceFile::KeepCopy(const std::filesystem::path& keptFolder)
{
    struct stat file {};
    if (::fstat(fd_, &file) != 0)
        ThrowError(errno, "cannot read " + target_.string());
    oldSize_ = file.st_size;
    EnsureFolder(keptFolder, 0700);
    std::string pattern = (keptFolder / (KeptNamePrefix(file) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        ThrowError(errno, "cannot make a folder in " + keptFolder.string());
    const std::filesystem::path copy = std::filesystem::path(pattern) / target_.filename();
    keptFd_ = ::open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool made = keptFd_ >= 0 && ::flock(keptFd_, LOCK_EX) == 0 && CopyBytes(fd_, keptFd_, oldSize_) &&
                ::fsync(keptFd_) == 0 && SyncFolder(pattern) && SyncFolder(keptFolder);
    if (!made) {
        const int code = errno;
        if (keptFd_ >= 0)
            ::close(std::exchange(keptFd_, -1));
        RemoveKeptCopy(copy);
        ThrowError(code, "cannot keep a copy of " + target_.string());
    }
    kept_ = copy;
}

InPlaceFile::~InPlaceFile()
{
    Discard();
}

void InPlaceFile::RemoveCopy()
{
    if (keptFd_ >= 0)
        ::close(std::exchange(keptFd_, -1));
    if (!kept_.empty())
        RemoveKeptCopy(std::exchange(kept_, {}));
}

void InPlaceFile::Commit()
{
    if (fd_ < 0)
        ThrowError(EBADF, "nothing to commit for " + target_.string());
    if (::fsync(fd_) != 0) {
        const int code = errno;
        Discard();
        ThrowError(code, "cannot finish " + target_.string());
    }
    ::close(std::exchange(fd_, -1));
    RemoveCopy();
}

bool InPlaceFile::Discard()
{
    if (fd_ < 0)
        return kept_.empty();
    const bool putBack = CopyBytes(keptFd_, fd_, oldSize_) && ::ftruncate(fd_, oldSize_) == 0 && ::fsync(fd_) == 0;
    ::close(std::exchange(fd_, -1));
    if (putBack) {
        RemoveCopy();
    } else if (keptFd_ >= 0) {
        // The copy stays, unlocked: the file's next reader is told of it.
        ::close(std::exchange(keptFd_, -1));
    }
    return putBack;
}

std::vector<std::filesystem::path> KeptCopiesOf(const std::filesystem::path& target)
{
    std::vector<std::filesystem::path> copies;
    struct stat file {};
    if (::stat(target.c_str(), &file) != 0)
        return copies;
    const std::string prefix = KeptNamePrefix(file);
    for (const std::filesystem::path& keptFolder : KeptFolders()) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(keptFolder, error), end; !error && it != end; it.increment(error)) {
            if (!it->path().filename().string().starts_with(prefix))
                continue;
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(it->path(), ignored)) {
                // A copy whose lock can be taken belongs to a writer that is gone.
                const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
                    copies.push_back(entry.path());
                ::close(fd);
            }
        }
    }
    return copies;
}

}  // namespace Platform
