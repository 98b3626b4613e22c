#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Folders.h"
#include "platform/Warnings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <mutex>
#include <set>
#include <tuple>
#include <system_error>
#include <utility>

#include <dirent.h>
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

std::mutex reportedMutex;

// What a report is about: each is given once per file. A file is known by its
// inode and its modification time: a removed file's inode is given to the next
// new file, which must still be reported.
enum class Problem { Damaged, ReadOnly, Refused };
std::set<std::tuple<dev_t, ino_t, time_t, long, Problem>> reportedFiles;

// A function-local static, so that other libraries' static initialisers may install a handler.
WarningChannel& Warnings()
{
    static WarningChannel channel;
    return channel;
}

// Reports a problem of a file only once per process, however often it is met.
void WarnOnce(const struct stat& file, Problem problem, const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        if (!reportedFiles.insert({file.st_dev, file.st_ino, file.st_mtim.tv_sec, file.st_mtim.tv_nsec, problem}).second)
            return;
    }
    RegistryStore::Warn(message);
}

// Whether a file is still the one that was read: an atomic replacement gives a
// new inode, an edit in place a new size or modification time.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Whether a file read now could still change without a new modification time:
// time stamps advance in steps (a clock tick, or whole seconds on some file
// systems), so a write within the step of the last one keeps the time. Such a
// file is read again until the step has passed.
bool MayChangeUnseen(const struct stat& file)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long step = file.st_mtim.tv_nsec == 0 ? 2'000'000'000LL : 50'000'000LL;
    const long long age = (now.tv_sec - file.st_mtim.tv_sec) * 1'000'000'000LL + (now.tv_nsec - file.st_mtim.tv_nsec);
    return age <= step;
}

// The last hive read or written per hive, with the identity of its file.
struct ParsedHive {
    std::filesystem::path file;
    struct stat identity {};
    bool settled = false;  // read when the file's time stamp could no longer stay the same
    std::shared_ptr<const RegistryText::Key> root;
    // The text parsed, kept while not settled: a file read again in that time
    // is parsed again only when its text changed.
    std::string text;
};

std::mutex parsedMutex;
ParsedHive parsedHives[4];

ParsedHive& ParsedFor(RegistryHive hive)
{
    return parsedHives[static_cast<size_t>(hive)];
}

std::shared_ptr<const RegistryText::Key> Remembered(RegistryHive hive, const std::filesystem::path& file,
                                                    const struct stat& now)
{
    std::lock_guard<std::mutex> lock(parsedMutex);
    const ParsedHive& parsed = ParsedFor(hive);
    if (parsed.root && parsed.settled && parsed.file == file && SameFile(parsed.identity, now))
        return parsed.root;
    return nullptr;
}

// The hive parsed from exactly this text, when it is the one remembered.
std::shared_ptr<const RegistryText::Key> RememberedText(RegistryHive hive, const std::filesystem::path& file,
                                                        std::string_view text)
{
    std::lock_guard<std::mutex> lock(parsedMutex);
    const ParsedHive& parsed = ParsedFor(hive);
    if (parsed.root && !parsed.settled && parsed.file == file && parsed.text == text)
        return parsed.root;
    return nullptr;
}

void Remember(RegistryHive hive, const std::filesystem::path& file, const struct stat& identity,
              std::shared_ptr<const RegistryText::Key> root, std::string text)
{
    bool settled = !MayChangeUnseen(identity);
    if (settled)
        text = {};
    std::lock_guard<std::mutex> lock(parsedMutex);
    ParsedFor(hive) = {file, identity, settled, std::move(root), std::move(text)};
}

std::shared_ptr<const RegistryText::Key> EmptyHive(const char* name)
{
    auto root = std::make_shared<RegistryText::Key>();
    root->name = name;
    return root;
}

class HiveLock {
public:
    // The lock file is never followed through a link: a link planted in its place
    // could otherwise make the lock create or truncate a file elsewhere.
    explicit HiveLock(const HiveLocation& where)
    {
        fd_ = ::open(where.lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, where.fileMode);
        if (fd_ < 0 && errno == ELOOP)
            throw std::system_error(ELOOP, std::generic_category(),
                                    "the lock file " + where.lock.string() + " is a symbolic link");
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open " + where.lock.string());
        struct stat info {};
        if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            throw std::system_error(EINVAL, std::generic_category(),
                                    "the lock file " + where.lock.string() + " is not a plain file");
        }
        HandOverIfInInvokingUsersHome(where.lock);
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

// Far more than the settings of every program together.
constexpr FileKind registryFile{"registry file", std::uint64_t(32) << 20};

// The whole file; a missing file reads as empty. Throws std::system_error when
// it cannot be read; a file refused for what it is (a pipe, a device, a folder,
// too large) is reported once and left as it is.
void ReadFile(const std::filesystem::path& file, std::string& bytes, struct stat& identity)
{
    bytes.clear();
    identity = {};
    try {
        BoundedFile opened(file.string(), registryFile);
        identity = opened.Status();
        bytes = opened.ReadAll();
    } catch (const FileRefused& refused) {
        if (refused.error() == ENOENT)
            return;
        // Whatever stands there is told, by what it is where that is known (a
        // device that will not open), else by the system's reason (a link loop,
        // a file that cannot be read).
        struct stat refusedFile {};
        const bool found = ::stat(file.c_str(), &refusedFile) == 0;
        if (found || ::lstat(file.c_str(), &refusedFile) == 0) {
            std::string what = refused.what();
            if (refused.error() && found && !S_ISREG(refusedFile.st_mode))
                what = "The registry file " + file.string() + " is " + KindOfNonFile(refusedFile.st_mode) +
                       ", not a file.";
            else if (refused.error())
                what = "The registry file " + file.string() + " cannot be read (" +
                       std::generic_category().message(refused.error()) + ").";
            WarnOnce(refusedFile, Problem::Refused,
                     what + " Its settings are not used, and none are saved, until it is a file again.");
        }
        throw std::system_error(refused.error() ? refused.error() : EINVAL, std::generic_category(), refused.what());
    }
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
// hive starts empty (identity then is all zero). Throws std::system_error when
// that is impossible.
RegistryText::Key LoadLocked(const HiveLocation& where, struct stat& identity)
{
    std::string bytes;
    ReadFile(where.file, bytes, identity);
    try {
        return RegistryText::Parse(bytes, where.name);
    } catch (const RegistryText::DamagedError& error) {
        std::filesystem::path aside = SetAside(where.file);
        WarnOnce(identity, Problem::Damaged,
                 DamagedText(where.file, error) + ". It was set aside as " + aside.string() +
                     " and the settings it held are no longer used.");
    }
    identity = {};
    RegistryText::Key empty;
    empty.name = where.name;
    return empty;
}

// The file a change replaces: the hive file, or the file its links lead to, so
// that a hive kept elsewhere through a link stays where it is.
std::filesystem::path WriteTarget(const std::filesystem::path& file)
{
    std::filesystem::path target = file;
    for (int hops = 0; hops < 40; ++hops) {
        char link[PATH_MAX];
        ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0)
            return target;
        if (static_cast<size_t>(length) == sizeof link)
            throw std::system_error(ENAMETOOLONG, std::generic_category(), "cannot follow " + target.string());
        std::filesystem::path next(std::string(link, static_cast<size_t>(length)));
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    throw std::system_error(ELOOP, std::generic_category(), "cannot follow " + file.string());
}

void SetErrno(const std::system_error& error)
{
    errno = error.code().value() ? error.code().value() : EIO;
}

// Writes the changed hive while its lock is held: atomically, at the target of
// any link, keeping the file's mode; a read-only file is left alone.
void WriteLocked(RegistryHive hive, const HiveLocation& where, RegistryText::Key root)
{
    std::filesystem::path target = WriteTarget(where.file);
    unsigned mode = where.fileMode;
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        if ((existing.st_mode & 0222) == 0) {
            WarnOnce(existing, Problem::ReadOnly,
                     "The registry file " + where.file.string() +
                         " is read-only, so settings are not saved in it. Make it writable to keep them.");
            throw RegistryStore::ChangeRefused{EACCES};
        }
        mode = existing.st_mode & 07777;
    }
    std::string text = RegistryText::Serialize(root, where.name);
    WriteFileAtomically(target, text, mode);
    struct stat written {};
    if (stat(where.file.c_str(), &written) == 0)
        Remember(hive, where.file, written, std::make_shared<const RegistryText::Key>(std::move(root)), std::move(text));
}

// The changes of a RegistryChangesInOne on this thread: the hive under its
// lock, as changed so far. The lock is taken by the first change, so that
// nothing is made where nothing changes.
struct ChangesInOne {
    RegistryHive hive;
    HiveLocation where;
    std::unique_ptr<HiveLock> lock;
    RegistryText::Key root;
    std::shared_ptr<const RegistryText::Key> seen;  // what reads on this thread answer
    bool changed = false;
};
thread_local ChangesInOne* changesInOne = nullptr;

ChangesInOne* OpenChangesOf(RegistryHive hive)
{
    return changesInOne && changesInOne->hive == hive ? changesInOne : nullptr;
}

// Takes the lock and reads the hive for the first change; throws
// std::system_error when that is impossible (the next change tries again).
void TakeLock(ChangesInOne& open)
{
    if (open.lock)
        return;
    EnsureFolder(open.where.file.parent_path(), open.where.folderMode);
    auto lock = std::make_unique<HiveLock>(open.where);
    struct stat identity {};
    open.root = LoadLocked(open.where, identity);
    open.seen = std::make_shared<const RegistryText::Key>(open.root);
    open.lock = std::move(lock);
}

}  // namespace

namespace RegistryStore {

void Warn(const std::string& message)
{
    Warnings().Warn(message);
}

namespace {

std::shared_ptr<const RegistryText::Key> ReadFromFile(RegistryHive hive)
{
    HiveLocation where = Locate(hive);
    struct stat now {};
    if (stat(where.file.c_str(), &now) != 0)
        return errno == ENOENT ? EmptyHive(where.name) : nullptr;
    if (auto remembered = Remembered(hive, where.file, now))
        return remembered;

    std::string bytes;
    struct stat identity {};
    try {
        ReadFile(where.file, bytes, identity);
    } catch (const std::system_error& failure) {
        SetErrno(failure);
        return nullptr;
    }
    try {
        auto root = RememberedText(hive, where.file, bytes);
        if (!root)
            root = std::make_shared<const RegistryText::Key>(RegistryText::Parse(bytes, where.name));
        if (identity.st_ino != 0)
            Remember(hive, where.file, identity, root, std::move(bytes));
        return root;
    } catch (const RegistryText::DamagedError& error) {
        try {
            HiveLock lock(where);
            struct stat reread {};
            return std::make_shared<const RegistryText::Key>(LoadLocked(where, reread));
        } catch (const std::system_error& failure) {
            WarnOnce(identity, Problem::Damaged,
                     DamagedText(where.file, error) + " and cannot be set aside (" + failure.what() +
                         "). Its settings are not used until it is repaired or removed.");
        }
    }
    return EmptyHive(where.name);
}

}  // namespace

std::shared_ptr<const RegistryText::Key> Read(RegistryHive hive)
{
    // Many settings saved in one read the file once: a file written a moment
    // ago is not yet taken as settled, and each read would read it again.
    ChangesInOne* open = OpenChangesOf(hive);
    if (open && open->seen)
        return open->seen;
    std::shared_ptr<const RegistryText::Key> root = ReadFromFile(hive);
    if (open)
        open->seen = root;
    return root;
}

namespace {

// Whether anything was removed.
bool PruneEmptySubKeys(RegistryText::Key& key)
{
    bool pruned = false;
    for (std::size_t at = key.subKeys.size(); at-- > 0;) {
        RegistryText::Key& sub = key.subKeys[at];
        pruned |= PruneEmptySubKeys(sub);
        if (sub.subKeys.empty() && sub.Values().empty()) {
            key.subKeys.erase(key.subKeys.begin() + static_cast<std::ptrdiff_t>(at));
            pruned = true;
        }
    }
    return pruned;
}

}  // namespace

bool RemoveEmptyKeys(RegistryHive hive)
{
    const HiveLocation where = Locate(hive);
    std::error_code missing;
    if (!std::filesystem::exists(where.file, missing))
        return true;
    if (!Change(hive, PruneEmptySubKeys))
        return false;
    try {
        HiveLock lock(where);
        struct stat identity {};
        const RegistryText::Key root = LoadLocked(where, identity);
        if (root.subKeys.empty() && root.Values().empty()) {
            ::unlink(where.file.c_str());
            ::unlink(where.lock.c_str());
        }
        return true;
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return false;
    }
}

bool Change(RegistryHive hive, const std::function<bool(RegistryText::Key& root)>& change)
{
    HiveLocation where = Locate(hive);
    try {
        if (ChangesInOne* open = OpenChangesOf(hive)) {
            TakeLock(*open);
            // On a copy, so that a change refused half-way leaves nothing behind.
            RegistryText::Key root = open->root;
            if (change(root)) {
                open->root = std::move(root);
                open->changed = true;
                open->seen = std::make_shared<const RegistryText::Key>(open->root);
            }
            return true;
        }
        EnsureFolder(where.file.parent_path(), where.folderMode);
        HiveLock lock(where);
        struct stat identity {};
        RegistryText::Key root = LoadLocked(where, identity);
        if (!change(root))
            return true;
        WriteLocked(hive, where, std::move(root));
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

RegistryChangesInOne::RegistryChangesInOne(RegistryHive hive)
{
    if (changesInOne)
        return;
    auto open = std::make_unique<ChangesInOne>();
    open->hive = hive;
    open->where = Locate(hive);
    changesInOne = open.release();
    opened_ = true;
}

RegistryChangesInOne::~RegistryChangesInOne()
{
    if (!opened_)
        return;
    std::unique_ptr<ChangesInOne> open(std::exchange(changesInOne, nullptr));
    if (!open->changed)
        return;
    try {
        WriteLocked(open->hive, open->where, std::move(open->root));
    } catch (const RegistryStore::ChangeRefused& refused) {
        errno = refused.error;
    } catch (const std::system_error& failure) {
        SetErrno(failure);
    }
}

std::filesystem::path RegistryHiveFile(RegistryHive hive)
{
    return Locate(hive).file;
}

RegistryWarningHandler SetRegistryWarningHandler(RegistryWarningHandler handler)
{
    return Warnings().Replace(std::move(handler));
}

}  // namespace Platform
