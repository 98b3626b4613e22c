// WinUtil::CFileName: the folders and work files of the platform. Drive letters
// have no meaning here: a drive's root is the mount point of the file system
// that holds a name, and work files go to the private temporary folder.

#include "foundation/FileName.h"

#include "foundation/Stream.h"
#include "platform/Folders.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace WinUtil {
namespace {

constexpr int retryAnswer = 4;
constexpr unsigned retryCancelWithErrorIcon = 0x05 | 0x10;

// The name itself when it exists, else its nearest existing parent folder.
Util::FileName NearestExisting(Util::FileName name)
{
    // A one-character name such as "/" ends the climb even when it does not exist. With only /a
    // present, /a/b/c becomes /a/b and then /a.
    while (!name.Exists() && name.size() > 1)
        name = name.GetDirectory();
    return name;
}

}  // namespace

CFileName::CFileName(const char* text) : Util::FileName(text) {}

CFileName::CFileName(const Util::String& text) : Util::FileName(text) {}

CFileName::CFileName(const Util::FileName& name) : Util::FileName(name) {}

CFileName::CFileName(const Util::String& directory, const Util::String& name) : Util::FileName(directory)
{
    Util::FileName tail(name);
    tail.Normalise();
    // An empty directory gets no slash, since that would turn a relative name into one below the
    // root.
    if (!empty() && back() != '/' && back() != '\\')
        push_back('/');
    append(tail);
    Normalise();
}

CFileName CFileName::GetPersonalFolder()
{
    return CFileName(Platform::DocumentsFolder().c_str());
}

// Counts up until a name is free and creates it at once: a folder when extension is empty, else an
// empty file. The prefix stands directly before the name, so a folder given as prefix needs its
// closing slash.
CFileName CFileName::CreateUnique(const Util::String& prefix, const Util::String& extension)
{
    for (int n = 1;; ++n) {
        CFileName candidate(Util::String::Format("%sOrvane%d", prefix.c_str(), n));
        if (!extension.empty())
            candidate += "." + extension;
        const Util::FileName path = candidate.GetFullPath();
        int result;
        if (extension.empty()) {
            result = mkdir(path.c_str(), 0700);
        } else {
            // O_EXCL makes an existing name fail with EEXIST, as mkdir does, so two processes
            // cannot both get the same candidate.
            result = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (result >= 0)
                close(result);
        }
        if (result >= 0)
            return candidate;
        // Only a taken name is worth another number; a missing folder or lack of rights would fail
        // for the next one too, and the loop has no other end.
        if (errno != EEXIST)
            return CFileName();
    }
}

CFileName CFileName::GetRoot() const
{
    if (empty())
        return CFileName();
    Util::FileName folder = NearestExisting(GetFullPath());
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return CFileName();
    // Climb while the parent lies on the same file system.
    while (folder != "/") {
        // With /home mounted separately, /home/x/y climbs to /home/x and /home, then stops because
        // / has another st_dev.
        Util::FileName parent = folder.GetDirectory();
        struct stat parentInfo {};
        if (stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev)
            break;
        folder = parent;
    }
    return CFileName(folder);
}

std::uint64_t CFileName::GetFreeSpace() const
{
    // The largest value, so that a failed query passes the test in GetTemporaryDirectory and the
    // creation itself decides.
    const std::uint64_t unknown = ~std::uint64_t(0);
    if (empty())
        return unknown;
    struct statvfs info {};
    if (statvfs(NearestExisting(GetFullPath()).c_str(), &info) != 0)
        return unknown;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

CFileName CFileName::GetTemporaryDirectory(std::uint64_t bytesNeeded, const Util::String& extension)
{
    for (;;) {
        CFileName folder(GetTempDirectory());
        // Too little space and a failed CreateUnique both lead to the question; a retry looks up
        // the folder and its free space anew. The space is only checked, not reserved.
        if (folder.GetFreeSpace() >= bytesNeeded) {
            if (CFileName created = CreateUnique(folder, extension); !created.empty())
                return created;
        }
        Util::String question = Util::String::Format("Cannot get temporary directory for %s.",
                                                     Util::FormatByteSize(bytesNeeded, 1).c_str());
        if (Util::GetCurrentStream().Ask(question.c_str(), "Error", retryCancelWithErrorIcon) != retryAnswer)
            return CFileName();
    }
}

void GetDriveFreeSpaces(std::int64_t table[26])
{
    for (int drive = 0; drive < 26; ++drive)
        table[drive] = -1;
}

}  // namespace WinUtil
