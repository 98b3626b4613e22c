#pragma once

// File operations that wait: setup records the deletion or replacement of a file
// it cannot touch now (its own program, a copy it is about to start) and the
// queue carries them out when setup ends, and again at setup's next start.
//
// The queue is a text file, one operation per line:
//     exit<TAB>delete<TAB><path>
//     reboot<TAB>replace<TAB><source><TAB><destination>
// with "\\", "\t", "\n" and "\r" escaped in the paths. Every change takes the
// file's lock ("<file>.lock", flock) and replaces the file atomically.
//
// Running never follows a symbolic link: a link is removed or renamed itself.
// A replacement is one rename(2) (a regular file on another file system is
// copied beside the destination and renamed over it); a deletion an unlink, or
// an rmdir for a folder. An operation that fails stays in the queue for the next
// start (stage AtReboot), and a failure other than a busy file (EBUSY, ETXTBSY)
// is traced as tried again; only an operation whose file is gone is dropped: a
// deletion then counts as done, a replacement is traced as dropped. An operation already queued is not
// added again.
// The queue runs at setup's end and next start and, for all users, at the next
// boot (a system unit); its lock makes each operation run once. A run that
// empties the queue leaves neither its file nor its lock, and removes the
// queue's folder and the one above it when they are then empty.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

struct PendingFileOperation {
    enum Stage { AtExit, AtReboot };
    Stage stage = AtExit;
    std::string path;         // the file to delete, or the replacement's source
    std::string destination;  // empty for a deletion

    bool IsDelete() const { return destination.empty(); }
    bool operator==(const PendingFileOperation&) const = default;
};

// The system calls the queue makes, so that tests can make a file busy.
struct PendingFileCalls {
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*rmdir)(const char* path);

    static const PendingFileCalls& System();
};

class PendingFileOperations {
public:
    using Trace = std::function<void(const std::string& line)>;

    // The queue kept in file.
    explicit PendingFileOperations(std::filesystem::path file);
    // The queue of this process's install folders (InstallFolders::ForThisProcess).
    static PendingFileOperations ForThisProcess();

    const std::filesystem::path& File() const { return file_; }

    // Appends an operation; false with errno set when it could not be recorded.
    bool Add(const PendingFileOperation& operation) const;
    // The operations in the order they were added; empty when there are none or
    // the file cannot be read.
    std::vector<PendingFileOperation> Entries() const;
    // Whether some operation waits for the next start.
    bool HasRebootEntries() const;

    // Runs every operation, AtReboot ones too, and keeps only those that found
    // their file busy. Answers false with errno set when the queue could not be
    // read or rewritten. trace receives one line per failure.
    bool Run(const Trace& trace = nullptr, const PendingFileCalls& calls = PendingFileCalls::System()) const;

private:
    std::filesystem::path file_;
};

// The form of one queue line, and back (false for a line that is not one).
std::string FormatPendingOperation(const PendingFileOperation& operation);
bool ParsePendingOperation(const std::string& line, PendingFileOperation& operation);

// Runs the queue of this process's install folders.
bool RunPendingFileOperations(const PendingFileOperations::Trace& trace = nullptr);

}  // namespace Platform
