#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

struct HiveLocation {
    std::filesystem::path file;
    std::filesystem::path lock;
    unsigned fileMode;
    unsigned folderMode;
    const char* name;
};

HiveLocation Locate(RegistryHive hive)
{
    bool user = hive == RegistryHive::CurrentUser;
    std::filesystem::path folder = user ? UserConfigFolder() : MachineConfigFolder();
    std::string name = RegistryHiveName(hive);
    return {folder / (name + ".txt"), folder / (name + ".lock"), user ? 0600u : 0644u, user ? 0700u : 0755u,
            RegistryHiveName(hive)};
}

std::mutex warningMutex;
std::set<std::pair<dev_t, ino_t>> reportedFiles;

// A function-local static, so that other libraries' static initialisers may install a handler.
RegistryWarningHandler& WarningHandler()
{
    static RegistryWarningHandler handler;
    return handler;
}

// Reports a damaged file only once per process, however often it is read.
void WarnOnce(const struct stat& file, const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(warningMutex);
        if (!reportedFiles.insert({file.st_dev, file.st_ino}).second)
            return;
    }
    RegistryStore::Warn(message);
}

class HiveLock {
public:
    explicit HiveLock(const HiveLocation& where)
    {
        fd_ = ::open(where.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, where.fileMode);
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open " + where.lock.string());
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int error = errno;
                ::close(fd_);
                throw std::system_error(error, std::generic_category(), "cannot lock " + where.lock.string());
            }
        }
    }
    ~HiveLock() { ::close(fd_); }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    int fd_ = -1;
};

// The whole file, or false with errno set; a missing file reads as empty.
bool ReadFile(const std::filesystem::path& file, std::string& bytes, struct stat& identity)
{
    bytes.clear();
    identity = {};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool ok = fstat(fd, &identity) == 0;
    char block[65536];
    while (ok) {
        ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        bytes.append(block, static_cast<size_t>(count));
    }
    int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

std::filesystem::path SetAside(const std::filesystem::path& file)
{
    for (int n = 0;; ++n) {
        std::filesystem::path aside = file.string() + ".damaged" + (n ? "." + std::to_string(n) : "");
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        // File systems without a non-replacing rename: a new link, then the old name goes.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(file.c_str(), aside.c_str()) == 0) {
            ::unlink(file.c_str());
            return aside;
        }
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "cannot rename " + file.string());
    }
}

std::string DamagedText(const std::filesystem::path& file, const RegistryText::DamagedError& error)
{
    return "The registry file " + file.string() + " is damaged (" + error.what() + ")";
}

// Reads the hive while holding its lock; a damaged file is set aside, so the
// hive starts empty. Throws std::system_error when that is impossible.
RegistryText::Key LoadLocked(const HiveLocation& where)
{
    std::string bytes;
    struct stat identity {};
    if (!ReadFile(where.file, bytes, identity))
        throw std::system_error(errno, std::generic_category(), "cannot read " + where.file.string());
    try {
        return RegistryText::Parse(bytes, where.name);
    } catch (const RegistryText::DamagedError& error) {
        std::filesystem::path aside = SetAside(where.file);
        WarnOnce(identity, DamagedText(where.file, error) + ". It was set aside as " + aside.string() +
                               " and the settings it held are no longer used.");
    }
    RegistryText::Key empty;
    empty.name = where.name;
    return empty;
}

void SetErrno(const std::system_error& error)
{
    errno = error.code().value() ? error.code().value() : EIO;
}

}  // namespace

namespace RegistryStore {

void Warn(const std::string& message)
{
    RegistryWarningHandler handler;
    {
        std::lock_guard<std::mutex> lock(warningMutex);
        handler = WarningHandler();
    }
    if (handler)
        handler(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

bool Read(RegistryHive hive, RegistryText::Key& root)
{
    HiveLocation where = Locate(hive);
    std::string bytes;
    struct stat identity {};
    if (!ReadFile(where.file, bytes, identity))
        return false;
    try {
        root = RegistryText::Parse(bytes, where.name);
        return true;
    } catch (const RegistryText::DamagedError& error) {
        try {
            HiveLock lock(where);
            root = LoadLocked(where);
            return true;
        } catch (const std::system_error& failure) {
            WarnOnce(identity, DamagedText(where.file, error) + " and cannot be set aside (" + failure.what() +
                                   "). Its settings are not used until it is repaired or removed.");
        }
    }
    root = RegistryText::Key();
    root.name = where.name;
    return true;
}

bool Change(RegistryHive hive, const std::function<bool(RegistryText::Key& root)>& change)
{
    HiveLocation where = Locate(hive);
    try {
        EnsureFolder(where.file.parent_path(), where.folderMode);
        HiveLock lock(where);
        RegistryText::Key root = LoadLocked(where);
        if (!change(root))
            return true;
        WriteFileAtomically(where.file, RegistryText::Serialize(root, where.name), where.fileMode);
        return true;
    } catch (const ChangeRefused& refused) {
        errno = refused.error;
        return false;
    } catch (const std::system_error& failure) {
        SetErrno(failure);
        return false;
    }
}

}  // namespace RegistryStore

std::filesystem::path RegistryHiveFile(RegistryHive hive)
{
    return Locate(hive).file;
}

RegistryWarningHandler SetRegistryWarningHandler(RegistryWarningHandler handler)
{
    std::lock_guard<std::mutex> lock(warningMutex);
    std::swap(handler, WarningHandler());
    return handler;
}

}  // namespace Platform
