#pragma once

// The one way the programs replace a file: write a temporary file in the target's
// folder, flush it to disk, then rename it over the target. A failure at any
// point leaves the old file as it was.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include <sys/types.h>

namespace Platform {

class AtomicFile {
public:
    // Clears what killed writers of target left (RemoveStaleTemporaries), then
    // creates the temporary file beside target (exclusively, mode 0600 while it
    // is written, locked for as long as it is open). The finished file gets the
    // target's mode when the target is a file (and its owner and group, where
    // the writer may set them), otherwise 0666 less the process's umask.
    // Throws std::system_error.
    explicit AtomicFile(std::filesystem::path target);
    // As above, but the finished file gets exactly this mode (for files whose
    // permissions matter, such as the machine-wide registry hive).
    AtomicFile(std::filesystem::path target, unsigned mode);
    ~AtomicFile();  // discards the temporary file unless committed

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    int Descriptor() const { return fd_; }
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

    // Writes all bytes at the current position. Throws std::system_error.
    void Write(std::string_view bytes);

    // Flushes, closes and renames the temporary file over the target.
    // Throws std::system_error; the target is then untouched.
    void Commit();

    // Closes and removes the temporary file; the target is untouched.
    void Discard();

private:
    void CreateTemporary();

    struct Owner {
        uid_t user;
        gid_t group;
    };

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<Owner> owner_;  // of the file replaced, when it is one
    int fd_ = -1;
    unsigned finalMode_ = 0644;
};

// Removes the temporary files that writers of target (the file a link leads to)
// left behind when they were killed mid-write: ".<name>.orvane-partial-XXXXXX"
// beside it (a form only these writers make), regular files of this user whose
// writer's lock is gone, so that a writer still at work, in any process, keeps
// its own and every other file stays.
void RemoveStaleTemporaries(const std::filesystem::path& target);
// The same for every target in top and the folders below it (no link
// followed); a folder below top that held nothing but such files goes with
// them, with the folders above it that held nothing else.
void RemoveStaleTemporariesBelow(const std::filesystem::path& top);
// The same for the targets in folder whose names pass wanted.
void RemoveStaleTemporariesFor(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view targetName)>& wanted);

// A new empty file beside target, named as the writers above name theirs, so
// that the cleaners above clear it once no one holds it. It is locked through
// the descriptor answered: closing that lets the cleaners take it, and so does
// replacing the file (hold the new one to keep it). Throws std::system_error.
struct MarkedTemporary {
    std::filesystem::path path;
    int fd = -1;
};
MarkedTemporary CreateMarkedTemporary(const std::filesystem::path& target);

// Replaces the whole file with bytes through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode);

}  // namespace Platform
