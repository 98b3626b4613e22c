#include "platform/AtomicFile.h"

#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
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

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target))
{
    struct stat existing {};
    if (stat(target_.c_str(), &existing) == 0)
        finalMode_ = existing.st_mode & 07777;
    else
        finalMode_ = 0666 & ~CurrentUmask();
    CreateTemporary();
}

AtomicFile::AtomicFile(std::filesystem::path target, unsigned mode) : target_(std::move(target)), finalMode_(mode)
{
    CreateTemporary();
}

void AtomicFile::CreateTemporary()
{
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        ThrowErrno("cannot create a temporary file beside " + target_.string());
    temporary_ = pattern;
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
    if (fchmod(fd_, finalMode_) != 0 || fsync(fd_) != 0)
        ThrowErrno("cannot finish " + temporary_.string());
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(temporary_.c_str());
        errno = saved;
        ThrowErrno("cannot finish " + temporary_.string());
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        int saved = errno;
        ::unlink(temporary_.c_str());
        errno = saved;
        ThrowErrno("cannot replace " + target_.string());
    }
    temporary_.clear();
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

void RemoveStaleTemporaries(const std::filesystem::path& target)
{
    std::string prefix = "." + target.filename().string() + ".";
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    DIR* entries = opendir(folder.c_str());
    if (!entries)
        return;
    time_t cutoff = time(nullptr) - 60;
    while (const dirent* entry = readdir(entries)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
            continue;
        struct stat info {};
        if (fstatat(dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && info.st_mtime < cutoff)
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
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
