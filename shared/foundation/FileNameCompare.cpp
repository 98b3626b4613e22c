// Comparing, renaming and testing files by name: suffixes of the base name, the
// same file under two names, equal contents, modification times, writability.

#include "foundation/FileName.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/TimeStamp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {
namespace {

constexpr std::size_t comparisonBlockSize = 100000;

// rename(2) that fails with EEXIST instead of replacing an existing destination.
int RenameNoReplace(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link never replaces, then the old
    // name goes. Folders cannot be linked; their rename refuses a non-empty
    // destination by itself.
    struct stat info {};
    if (lstat(from, &info) != 0)
        return -1;
    if (S_ISDIR(info.st_mode)) {
        if (lstat(to, &info) == 0) {
            errno = EEXIST;
            return -1;
        }
        return std::rename(from, to);
    }
    if (link(from, to) != 0)
        return -1;
    return unlink(from);
}

}  // namespace

bool FileName::EndsWithSuffix(const String& suffix) const
{
    const String base = GetBaseName();
    return suffix.size() <= base.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0;
}

FileName FileName::ReplaceSuffix(const String& oldSuffix, const String& newSuffix) const
{
    if (!EndsWithSuffix(oldSuffix))
        return *this;
    const String base = GetBaseName();
    String result;
    if (const FileName folder = GetDirectory(); !folder.empty())
        result = folder == "/" ? String("/") : folder + "/";
    result += base.substr(0, base.size() - oldSuffix.size()) + newSuffix;
    if (const String extension = GetExtension(); !extension.empty())
        result += "." + extension;
    return FileName(result);
}

bool FileName::IsSameFile(const FileName& other) const
{
    if (*this == other)
        return true;
    struct stat mine {}, theirs {};
    return !empty() && !other.empty() && stat(GetFullPath().c_str(), &mine) == 0 &&
           stat(other.GetFullPath().c_str(), &theirs) == 0 && mine.st_dev == theirs.st_dev &&
           mine.st_ino == theirs.st_ino;
}

TimeStamp FileName::GetModificationTime() const
{
    FileName normal = *this;
    normal.Normalise();
    struct stat info {};
    if (normal.empty() || stat(normal.GetFullPath().c_str(), &info) != 0)
        return TimeStamp::FromSeconds(0);
    return TimeStamp::FromSeconds(info.st_mtime);
}

bool FileName::Rename(const char* newName, bool replace)
{
    if (!newName || !*newName || empty())
        return false;
    FileName from = *this;
    from.Normalise();
    const FileName source = from.GetFullPath();
    const FileName destination = FileName(newName).GetFullPath();
    return (replace ? std::rename(source.c_str(), destination.c_str())
                    : RenameNoReplace(source.c_str(), destination.c_str())) == 0;
}

bool FileName::IsWritable() const
{
    const bool existed = Exists();
    try {
        // As plain text, so that an existing page is not taken up as a document.
        File file(*this, Stream::UPDATE | static_cast<unsigned>(Stream::FORMAT_TEXT));
        file.Close();
    } catch (...) {
        return false;
    }
    if (!existed)
        Delete();
    return true;
}

FileName FileName::GetRoot() const
{
    return WinUtil::CFileName(*this).GetRoot();
}

bool FileName::HasSameContent(const FileName& other) const
{
    if (GetSize() != other.GetSize())
        return false;
    File mine(*this, Stream::OPEN);
    File theirs(other, Stream::OPEN);
    Buffer a(comparisonBlockSize), b(comparisonBlockSize);
    for (;;) {
        std::size_t gotA = 0, gotB = 0;
        mine.Read(a.data(), a.size(), &gotA);
        theirs.Read(b.data(), b.size(), &gotB);
        if (gotA != gotB || std::memcmp(a.data(), b.data(), gotA) != 0)
            return false;
        if (gotA == 0)
            return true;
    }
}

}  // namespace Util
