#pragma once

// Rewriting a file in place, for a file whose folder takes no new file, so that
// no AtomicFile can replace it. The old content is first copied out of harm's
// way (a kept copy in the user's data folder, else in a temporary folder whose
// files outlive a restart) and flushed to the disk; only then is the file
// emptied for the new content. Commit finishes the file and removes the copy;
// Discard puts the old content back and removes the copy. A copy whose content
// could not be put back stays, and so does the copy of a writer that was
// killed: KeptCopiesOf finds them. A copy is named only for the file it was
// made of (its path, and its device, inode and birth, so that another file
// that later gets the inode is not taken for it), and only once it is whole.

#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace Platform {

// Whether an error in making a file in a folder says that the folder takes no
// new file from this process (not a full disk or quota, nor a process or
// system out of files, where no file should be rewritten in place).
bool FolderTakesNoNewFile(int error);

class InPlaceFile {
public:
    // Keeps a copy of the file target, then empties it for writing. Throws
    // std::system_error with the file untouched.
    explicit InPlaceFile(std::filesystem::path target);
    ~InPlaceFile();  // discards unless committed

    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    // The file, open for writing at its start; -1 once committed or discarded.
    int Descriptor() const { return fd_; }
    // The copy of the old content; empty once it is removed.
    const std::filesystem::path& KeptCopy() const { return kept_; }
    const std::filesystem::path& Target() const { return target_; }

    // Flushes the file to the disk and removes the copy. Copies that earlier,
    // interrupted rewrites left stay: they hold what the user last had whole,
    // and only the user removes them. Throws std::system_error after discarding (KeptCopy
    // then tells whether the old content could be put back).
    void Commit();
    // Puts the old content back and removes the copy; false, with the copy
    // kept, when it could not be put back.
    bool Discard();

private:
    void KeepCopy(const std::filesystem::path& keptFolder);
    void RemoveCopy();

    std::filesystem::path target_;
    std::filesystem::path kept_;
    int fd_ = -1;
    int keptFd_ = -1;  // locked while the file is rewritten
    off_t oldSize_ = 0;
};

// The whole copies that rewrites of target left because they were interrupted
// or could not put the old content back (their writers are gone), and that
// were not settled since.
std::vector<std::filesystem::path> KeptCopiesOf(const std::filesystem::path& target);

// Once the file they were made of was written whole again: the copies are no
// longer named by KeptCopiesOf. They stay where they are; only the user
// removes them. Answers those that were settled.
std::vector<std::filesystem::path> SettleKeptCopies(const std::vector<std::filesystem::path>& copies);

}  // namespace Platform
