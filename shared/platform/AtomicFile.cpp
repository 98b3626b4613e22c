#include "platform/AtomicFile.h"

#include "platform/Folders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

unsigned CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

// Whether the name in folder still names the file open as fd.
bool StillNamed(int folder, const char* name, int fd)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// What this program's writers put between a target's name and the six random
// characters of a temporary file's name: only they make names of this form.
constexpr std::string_view kTemporaryMarker = ".orvane-partial-";
constexpr size_t kRandomCharacters = 6;

std::string TemporaryNamePrefix(const std::string& targetName)
{
    return "." + targetName + std::string(kTemporaryMarker);
}

// Whether name is a temporary file name of our writers: ".", a target's name,
// the marker and six characters of the kind mkostemp chooses.
bool IsTemporaryName(std::string_view name)
{
    if (name.size() < 1 + kTemporaryMarker.size() + kRandomCharacters + 1 || !name.starts_with('.'))
        return false;
    const std::string_view random = name.substr(name.size() - kRandomCharacters);
    const std::string_view rest = name.substr(0, name.size() - kRandomCharacters);
    return rest.ends_with(kTemporaryMarker) &&
           std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Removes the temporary files in folder whose names pass wanted: files of our
// writers, owned by this user, whose writer's lock is gone. Answers whether it
// removed any.
template <typename Wanted>
bool RemoveStaleTemporariesIn(const std::filesystem::path& folder, Wanted wanted)
{
    DIR* entries = opendir(folder.c_str());
    if (!entries)
        return false;
    bool removed = false;
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!IsTemporaryName(name) || !wanted(name))
            continue;
        // Opened without following a link or waiting on a pipe; removed only
        // when it is a file of ours whose writer's lock is gone, and while this
        // lock keeps a writer that would take the name from using it.
        const int fd = openat(dirfd(entries), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(dirfd(entries), entry->d_name, fd))
            removed = unlinkat(dirfd(entries), entry->d_name, 0) == 0 || removed;
        ::close(fd);
    }
    closedir(entries);
    return removed;
}

// Tries at most this many temporary names that a cleaner took meanwhile.
constexpr int kTemporaryAttempts = 100;

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target))
{
    // A replaced file keeps its mode; what is not a file (a device a link
    // leads to) lends none, and the new file takes the umask.
    struct stat existing {};
    if (stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        finalMode_ = existing.st_mode & 07777;
        owner_ = Owner{existing.st_uid, existing.st_gid};
    } else
        finalMode_ = 0666 & ~CurrentUmask();
    CreateTemporary();
}

AtomicFile::AtomicFile(std::filesystem::path target, unsigned mode) : target_(std::move(target)), finalMode_(mode)
{
    CreateTemporary();
}

void AtomicFile::CreateTemporary()
{
    RemoveStaleTemporaries(target_);
    const MarkedTemporary made = CreateMarkedTemporary(target_);
    fd_ = made.fd;
    temporary_ = made.path;
}

MarkedTemporary CreateMarkedTemporary(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // The writer holds a lock on its temporary file for as long as it lives:
    // a file whose lock can be taken was left by a writer that is gone (see
    // RemoveStaleTemporaries). A cleaner may take a file made here before its
    // lock; then another is made.
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        std::string pattern = (folder / (TemporaryNamePrefix(target.filename().string()) + "XXXXXX")).string();
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            ThrowErrno("cannot create a temporary file beside " + target.string());
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 ? StillNamed(AT_FDCWD, pattern.c_str(), fd) : errno != EWOULDBLOCK)
            return MarkedTemporary{pattern, fd};
        ::close(fd);
    }
    errno = EBUSY;
    ThrowErrno("cannot create a temporary file beside " + target.string());
}

AtomicFile::~AtomicFile()
{
    Discard();
}

void AtomicFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno("cannot write " + temporary_.string());
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void AtomicFile::Commit()
{
    if (fd_ < 0)
        throw std::system_error(EBADF, std::generic_category(), "nothing to commit for " + target_.string());
    // A replaced file keeps its owner and group where this writer may set
    // them (root saving another user's file); otherwise it becomes the
    // writer's, as any file the writer makes. Set before the mode, which a
    // change of owner may clear bits of.
    if (owner_ && (owner_->user != geteuid() || owner_->group != getegid()) &&
        fchown(fd_, owner_->user, owner_->group) != 0 && fchown(fd_, static_cast<uid_t>(-1), owner_->group) != 0) {
        // Neither may be set: the file is the writer's.
    }
    if (fchmod(fd_, finalMode_) != 0 || fsync(fd_) != 0)
        ThrowErrno("cannot finish " + temporary_.string());
    // Renamed while still open, so that its lock keeps cleaners off it until
    // it is in place.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int saved = errno;
        Discard();
        errno = saved;
        ThrowErrno("cannot replace " + target_.string());
    }
    temporary_.clear();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        ThrowErrno("cannot finish " + target_.string());
    if (!owner_)
        HandOverIfInInvokingUsersHome(target_);
}

void AtomicFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void RemoveStaleTemporaries(const std::filesystem::path& file)
{
    std::error_code unresolved;
    std::filesystem::path target = std::filesystem::weakly_canonical(file, unresolved);
    if (unresolved)
        target = file;
    if (target.filename().empty())
        return;
    const std::string prefix = TemporaryNamePrefix(target.filename().string());
    RemoveStaleTemporariesIn(target.parent_path().empty() ? "." : target.parent_path(), [&](std::string_view name) {
        return name.substr(0, prefix.size()) == prefix;
    });
}

void RemoveStaleTemporariesBelow(const std::filesystem::path& top)
{
    const auto anyOfOurs = [](std::string_view name) { return name.starts_with('.'); };
    RemoveStaleTemporariesIn(top, anyOfOurs);
    std::error_code error;
    // Each folder cleared, with how many levels below top it lies.
    std::vector<std::pair<std::filesystem::path, int>> cleared;
    for (std::filesystem::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error) && RemoveStaleTemporariesIn(it->path(), anyOfOurs))
            cleared.emplace_back(it->path(), it.depth() + 1);
    }
    // A folder below top that the files cleared were all it held (one a killed
    // writer made for them) goes too, and so do the folders above it, below
    // top, that it was all they held; any other folder stays, empty or not.
    for (auto folder = cleared.rbegin(); folder != cleared.rend(); ++folder) {
        std::filesystem::path emptied = folder->first;
        for (int levels = folder->second; levels > 0 && rmdir(emptied.c_str()) == 0; --levels)
            emptied = emptied.parent_path();
    }
}

void RemoveStaleTemporariesFor(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view targetName)>& wanted)
{
    RemoveStaleTemporariesIn(folder, [&wanted](std::string_view name) {
        // ".", the target's name, the marker and the random characters.
        const std::string_view target = name.substr(1, name.size() - 1 - kTemporaryMarker.size() - kRandomCharacters);
        return wanted(target);
    });
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    AtomicFile file(target);
    file.Write(bytes);
    file.Commit();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode)
{
    AtomicFile file(target, mode);
    file.Write(bytes);
    file.Commit();
}

}  // namespace Platform
