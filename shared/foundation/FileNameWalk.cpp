// Listing folders and walking file trees. Symbolic links are listed like any
// other entry but never followed into: the installer deletes trees with these
// walks, and a link must not take it outside the tree.

#include "foundation/FileName.h"

#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {

bool IsRealDirectory(const FileName& name)
{
    if (name.empty())
        return false;
    struct stat info {};
    // lstat reports a link as a link, so unlike FileName::IsDirectory this gives false for a link
    // to a folder.
    return lstat(name.GetFullPath().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileName::FindIterator::FindIterator(const FileName& folder) : directory(folder)
{
    if (!IsRealDirectory(folder))
        return;
    // The folder may be swapped for a link after the test above; O_NOFOLLOW makes open fail then.
    const int fd = ::open(folder.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    handle = fdopendir(fd);
    // fdopendir takes over the descriptor only on success; from then on closedir closes it too.
    if (!handle) {
        ::close(fd);
        return;
    }
    // Moves to the first entry, so that callers need no Next before reading. A folder that cannot
    // be opened looks like an empty one.
    Next();
}

// Copying hands the open folder over, since two iterators sharing a handle would close it twice;
// other is left without one.
FileName::FindIterator::FindIterator(FindIterator& other) noexcept
    : name(other.name), handle(std::exchange(other.handle, nullptr)), directory(other.directory)
{
}

FileName::FindIterator::FindIterator(FindIterator&& other) noexcept
    : name(std::move(other.name)), handle(std::exchange(other.handle, nullptr)), directory(std::move(other.directory))
{
}

// The parameter is built by one of the constructors above and already owns its handle, so closing
// this one first does no harm even in a self-assignment.
FileName::FindIterator& FileName::FindIterator::operator=(FindIterator other) noexcept
{
    Close();
    name = std::move(other.name);
    directory = std::move(other.directory);
    handle = std::exchange(other.handle, nullptr);
    return *this;
}

FileName::FindIterator::~FindIterator()
{
    Close();
}

void FileName::FindIterator::Close()
{
    if (handle)
        closedir(handle);
    // Cleared so that a second Close, such as the destructor's after Next reached the end, does
    // nothing.
    handle = nullptr;
}

void FileName::FindIterator::Next()
{
    while (handle) {
        const dirent* entry = readdir(handle);
        if (!entry) {
            Close();
            return;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            name = FileName(directory, entry->d_name);
            return;
        }
    }
}

FileName::FindIterator FileName::Find() const
{
    return FindIterator(*this);
}

bool FileName::HasMatches() const
{
    return !FindIterator(*this).AtEnd();
}

namespace {

struct EntrySelection {
    unsigned flags;
    Vector<FileName>* entries;
    std::size_t count;
};

// A false result, given for a folder without ENTRY_DESCEND, is meant for WALK_PRUNE_ON_FALSE and
// does not depend on whether the folder was selected. ENTRY_FILES with ENTRY_DESCEND thus selects
// files but no folders. A link counts as a file, even one to a folder.
bool SelectEntry(const FileName& name, void* userData)
{
    auto& selection = *static_cast<EntrySelection*>(userData);
    const bool directory = IsRealDirectory(name);
    if (directory ? (selection.flags & FileName::ENTRY_DIRECTORIES) : (selection.flags & FileName::ENTRY_FILES)) {
        ++selection.count;
        if (selection.entries)
            selection.entries->push_back(name);
    }
    return !directory || (selection.flags & FileName::ENTRY_DESCEND);
}

constexpr unsigned entryWalkFlags = FileName::WALK_PRUNE_ON_FALSE | FileName::WALK_SKIP_SELF;

}  // namespace

Vector<FileName> FileName::GetEntries(unsigned entryFlags) const
{
    Vector<FileName> entries;
    EntrySelection selection{entryFlags, &entries, 0};
    Walk(SelectEntry, &selection, entryWalkFlags);
    return entries;
}

std::size_t FileName::CountEntries(unsigned entryFlags) const
{
    EntrySelection selection{entryFlags, nullptr, 0};
    Walk(SelectEntry, &selection, entryWalkFlags);
    return selection.count;
}

}  // namespace Util
