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

// Where kept copies go, in the order tried: folders whose files outlive a
// restart, so that a copy lasts as long as the cut file it stands for. Looking
// for copies makes none of them.
std::vector<std::filesystem::path> KeptFolders(bool made)
{
    std::vector<std::filesystem::path> folders;
    for (std::filesystem::path (*folder)() : {UserDataFolder, made ? LastingTempFolder : ExistingLastingTempFolder}) {
        try {
            if (const std::filesystem::path found = folder(); !found.empty())
                folders.push_back(found / "kept");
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

// Beside a copy, in its folder: which file it is of; and, once that file was
// written whole again, the mark that it is settled. The copy has a name of its
// own until it is whole.
constexpr char identityName[] = "document";
constexpr char settledName[] = "settled";
constexpr char copyingName[] = "copying";

// What tells the file at path (a full path) from another that gets its inode
// once it is gone: its path, and its birth where the file system keeps it.
std::string IdentityOf(const std::filesystem::path& path)
{
    std::string identity = path.string() + "\n";
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME))
        identity += std::to_string(info.stx_btime.tv_sec) + "." + std::to_string(info.stx_btime.tv_nsec) + "\n";
    return identity;
}

std::string ReadSmallFile(const std::filesystem::path& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
        text.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return text;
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

bool WriteSmallFile(const std::filesystem::path& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text.data(), text.size(), 0) && ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    errno = code;
    return written;
}

// Removes a copy's folder with what is in it.
void RemoveKeptFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

bool FolderTakesNoNewFile(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

InPlaceFile::InPlaceFile(std::filesystem::path target) : target_(std::move(target))
{
    std::error_code error;
    if (std::filesystem::path full = std::filesystem::weakly_canonical(target_, error); !error)
        target_ = std::move(full);
    fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        ThrowError(errno, "cannot open " + target_.string());
    int reason = 0;
    for (const std::filesystem::path& folder : KeptFolders(true)) {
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
    const std::filesystem::path folder(pattern);
    const std::filesystem::path copying = folder / copyingName;
    const std::filesystem::path copy = folder / target_.filename();
    // The copy takes the file's name only once it is whole and on the disk: a
    // writer killed while copying leaves nothing that is named as the file.
    keptFd_ = ::open(copying.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool made = keptFd_ >= 0 && ::flock(keptFd_, LOCK_EX) == 0 &&
                WriteSmallFile(folder / identityName, IdentityOf(target_)) && CopyBytes(fd_, keptFd_, oldSize_) &&
                ::fsync(keptFd_) == 0 && ::rename(copying.c_str(), copy.c_str()) == 0 && SyncFolder(folder) &&
                SyncFolder(keptFolder);
    if (!made) {
        const int code = errno;
        if (keptFd_ >= 0)
            ::close(std::exchange(keptFd_, -1));
        RemoveKeptFolder(folder);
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
        RemoveKeptFolder(std::exchange(kept_, {}).parent_path());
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
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(target, error);
    struct stat info {};
    if (error || ::stat(file.c_str(), &info) != 0)
        return copies;
    const std::string prefix = KeptNamePrefix(info);
    const std::string identity = IdentityOf(file);
    for (const std::filesystem::path& keptFolder : KeptFolders(false)) {
        for (std::filesystem::directory_iterator it(keptFolder, error), end; !error && it != end; it.increment(error)) {
            const std::filesystem::path folder = it->path();
            std::error_code ignored;
            if (!folder.filename().string().starts_with(prefix) ||
                std::filesystem::exists(folder / settledName, ignored) || ReadSmallFile(folder / identityName) != identity)
                continue;
            // A copy whose lock can be taken belongs to a writer that is gone.
            const std::filesystem::path copy = folder / file.filename();
            const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
                copies.push_back(copy);
            ::close(fd);
        }
    }
    return copies;
}

std::vector<std::filesystem::path> SettleKeptCopies(const std::vector<std::filesystem::path>& copies)
{
    std::vector<std::filesystem::path> settled;
    for (const std::filesystem::path& copy : copies) {
        const std::filesystem::path folder = copy.parent_path();
        if (WriteSmallFile(folder / settledName, {}) && SyncFolder(folder))
            settled.push_back(copy);
    }
    return settled;
}

}  // namespace Platform
