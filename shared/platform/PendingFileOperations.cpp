#include "platform/PendingFileOperations.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Folders.h"
#include "platform/InstallFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr char stageExit[] = "exit";
constexpr char stageReboot[] = "reboot";
constexpr char kindDelete[] = "delete";
constexpr char kindReplace[] = "replace";

std::string Escape(const std::string& text)
{
    std::string escaped;
    for (char ch : text) {
        switch (ch) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += ch; break;
        }
    }
    return escaped;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Holds the queue's lock file for its lifetime. A run that leaves the queue
// empty removes the lock file too, so a taker checks that the file it locked
// is still the one of that name, and locks afresh otherwise.
class QueueLock {
public:
    explicit QueueLock(const std::filesystem::path& file) : name_(file.string() + ".lock")
    {
        EnsureFolder(file.parent_path());
        for (;;) {
            fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0)
                throw std::system_error(errno, std::generic_category(), "cannot open " + name_);
            while (flock(fd_, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    int saved = errno;
                    ::close(fd_);
                    throw std::system_error(saved, std::generic_category(), "cannot lock " + name_);
                }
            }
            struct stat locked {}, named {};
            if (fstat(fd_, &locked) == 0 && ::stat(name_.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
                locked.st_ino == named.st_ino)
                return;
            ::close(fd_);
        }
    }
    ~QueueLock() { ::close(fd_); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

    // With nothing left to wait, no trace of the queue stays.
    void RemoveFile() const { ::unlink(name_.c_str()); }

private:
    std::string name_;
    int fd_ = -1;
};

// Far more operations than are ever queued.
constexpr FileKind kQueueFile{"list of pending file operations", std::uint64_t(4) << 20};
// As large as the largest file setup installs.
constexpr FileKind kMovedFile{"file waiting to be moved", std::uint64_t(4) << 30};

// Reads the queue; a missing file is an empty queue. Lines that do not parse
// are dropped.
bool ReadQueue(const std::filesystem::path& file, std::vector<PendingFileOperation>& operations)
{
    operations.clear();
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0)
        return errno == ENOENT;
    std::string text;
    try {
        text = ReadBoundedFile(file.string(), kQueueFile);
    } catch (const FileRefused&) {
        return false;
    }
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        PendingFileOperation operation;
        if (ParsePendingOperation(line, operation))
            operations.push_back(std::move(operation));
    }
    return true;
}

void WriteQueue(const std::filesystem::path& file, const std::vector<PendingFileOperation>& operations)
{
    if (operations.empty()) {
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            throw std::system_error(errno, std::generic_category(), "cannot remove " + file.string());
        return;
    }
    std::string text;
    for (const PendingFileOperation& operation : operations)
        text += FormatPendingOperation(operation) + "\n";
    WriteFileAtomically(file, text, 0600);
}

bool IsBusy(int error)
{
    return error == EBUSY || error == ETXTBSY;
}

// Moves a regular file to another file system: a copy beside the destination
// (with the source's permission bits) renamed over it, then the source goes.
int MoveAcross(const PendingFileOperation& operation, const struct stat& info, const PendingFileCalls& calls)
{
    if (!S_ISREG(info.st_mode))
        return EXDEV;
    // Copied only when what opens is the very file seen: another program may
    // have put a pipe, a device or a link in its place meanwhile.
    std::string bytes;
    try {
        BoundedFile in(operation.path, kMovedFile);
        if (in.Status().st_dev != info.st_dev || in.Status().st_ino != info.st_ino)
            return EXDEV;
        bytes = in.ReadAll();
    } catch (const FileRefused& refused) {
        return refused.error() ? refused.error() : EXDEV;
    }
    try {
        WriteFileAtomically(operation.destination, bytes, info.st_mode & 0777);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    calls.unlink(operation.path.c_str());
    return 0;
}

// Carries out one operation; answers 0 or the errno of the failure.
int Perform(const PendingFileOperation& operation, const PendingFileCalls& calls)
{
    struct stat info {};
    if (lstat(operation.path.c_str(), &info) != 0)
        return errno;
    int result;
    if (!operation.IsDelete()) {
        result = calls.rename(operation.path.c_str(), operation.destination.c_str());
        if (result != 0 && errno == EXDEV)
            return MoveAcross(operation, info, calls);
    }
    else if (S_ISDIR(info.st_mode))
        result = calls.rmdir(operation.path.c_str());
    else
        result = calls.unlink(operation.path.c_str());
    return result == 0 ? 0 : errno;
}

}  // namespace

const PendingFileCalls& PendingFileCalls::System()
{
    static const PendingFileCalls calls{std::rename, ::unlink, ::rmdir};
    return calls;
}

std::string FormatPendingOperation(const PendingFileOperation& operation)
{
    std::string line = operation.stage == PendingFileOperation::AtReboot ? stageReboot : stageExit;
    line += '\t';
    line += operation.IsDelete() ? kindDelete : kindReplace;
    line += '\t' + Escape(operation.path);
    if (!operation.IsDelete())
        line += '\t' + Escape(operation.destination);
    return line;
}

bool ParsePendingOperation(const std::string& line, PendingFileOperation& operation)
{
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 3)
        return false;
    PendingFileOperation parsed;
    if (fields[0] == stageReboot)
        parsed.stage = PendingFileOperation::AtReboot;
    else if (fields[0] != stageExit)
        return false;
    const bool replace = fields[1] == kindReplace;
    if ((!replace && fields[1] != kindDelete) || fields.size() != (replace ? 4u : 3u))
        return false;
    if (!Unescape(fields[2], parsed.path) || parsed.path.empty())
        return false;
    if (replace && (!Unescape(fields[3], parsed.destination) || parsed.destination.empty()))
        return false;
    operation = std::move(parsed);
    return true;
}

PendingFileOperations::PendingFileOperations(std::filesystem::path file) : file_(std::move(file)) {}

PendingFileOperations PendingFileOperations::ForThisProcess()
{
    return PendingFileOperations(InstallFolders::ForThisProcess().PendingOperationsFile());
}

bool PendingFileOperations::Add(const PendingFileOperation& operation) const
{
    if (operation.path.empty()) {
        errno = EINVAL;
        return false;
    }
    try {
        QueueLock lock(file_);
        std::vector<PendingFileOperation> operations;
        if (!ReadQueue(file_, operations))
            return false;
        if (std::find(operations.begin(), operations.end(), operation) == operations.end()) {
            operations.push_back(operation);
            WriteQueue(file_, operations);
        }
        return true;
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return false;
    }
}

std::vector<PendingFileOperation> PendingFileOperations::Entries() const
{
    std::vector<PendingFileOperation> operations;
    if (!ReadQueue(file_, operations))
        operations.clear();
    return operations;
}

bool PendingFileOperations::HasRebootEntries() const
{
    for (const PendingFileOperation& operation : Entries())
        if (operation.stage == PendingFileOperation::AtReboot)
            return true;
    return false;
}

bool PendingFileOperations::Run(const Trace& trace, const PendingFileCalls& calls) const
{
    // Nothing queued: nothing is made, not even the queue's folder.
    struct stat info {};
    if (lstat(file_.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    try {
        QueueLock lock(file_);
        std::vector<PendingFileOperation> operations;
        if (!ReadQueue(file_, operations))
            return false;
        if (operations.empty()) {
            lock.RemoveFile();
            return true;
        }
        std::vector<PendingFileOperation> kept;
        for (PendingFileOperation& operation : operations) {
            const int error = Perform(operation, calls);
            if (error == 0)
                continue;
            // Anything but a file that is gone stays for the next start; a
            // deletion whose file is gone is done.
            const bool gone = error == ENOENT && access(operation.path.c_str(), F_OK) != 0;
            if (gone && operation.IsDelete())
                continue;
            if (!gone) {
                operation.stage = PendingFileOperation::AtReboot;
                kept.push_back(operation);
            }
            // Each line says what became of the operation.
            if (gone && trace)
                trace("Cannot move " + operation.path + " to " + operation.destination + ": the new file is gone, so " +
                      operation.destination + " stays as it was");
            else if (!IsBusy(error) && trace)
                trace((operation.IsDelete() ? "Cannot delete " + operation.path
                                            : "Cannot move " + operation.path + " to " + operation.destination) +
                      ": " + std::strerror(error) + "; this is tried again at the next start of setup and of the computer");
        }
        WriteQueue(file_, kept);
        if (kept.empty()) {
            lock.RemoveFile();
            // The queue's folder and the one above it were made for it.
            if (::rmdir(file_.parent_path().c_str()) == 0)
                ::rmdir(file_.parent_path().parent_path().c_str());
        }
        return true;
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return false;
    }
}

bool RunPendingFileOperations(const PendingFileOperations::Trace& trace)
{
    return PendingFileOperations::ForThisProcess().Run(trace);
}

}  // namespace Platform
