// The parts of Util::FileName that ask or change the file system, and the
// thread's current folder.

#include "foundation/FileName.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/Random.h"
#include "foundation/Stream.h"
#include "foundation/UserMessage.h"
#include "platform/Folders.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {
namespace {

// The folder that relative names of this thread resolve against; empty means the
// process's working folder, which the program never changes.
thread_local FileName threadFolder;

bool StatNormalised(const FileName& name, struct stat& info)
{
    FileName normal = name;
    // Normalise changes the name in place, hence the copy. stat follows links, so a dangling link
    // counts as missing in the tests below.
    normal.Normalise();
    return !normal.empty() && stat(normal.GetFullPath().c_str(), &info) == 0;
}

// Temporary files going to a stand-in folder is something the user must hear of
// (someone else holds the usual one), so the programs show it.
const bool folderWarningsShown = [] {
    // Runs during static initialisation; the constant is there for this call and its value is not
    // read.
    Platform::SetFolderWarningHandler([](const std::string& message) {
        WinUtil::ShowMessageBox(message, "Temporary folder", WinUtil::MB_ICONWARNING);
    });
    return true;
}();

}  // namespace

bool FileName::Exists() const
{
    struct stat info {};
    return StatNormalised(*this, info);
}

bool FileName::IsFile() const
{
    struct stat info {};
    return StatNormalised(*this, info) && S_ISREG(info.st_mode);
}

bool FileName::IsDirectory() const
{
    if (*this == ".")
        return true;
    struct stat info {};
    return StatNormalised(*this, info) && S_ISDIR(info.st_mode);
}

std::int64_t FileName::GetSize() const
{
    struct stat info {};
    // -1 marks a failed query, since 0 is the size of an empty file.
    return StatNormalised(*this, info) ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool FileName::CreateDirectory() const
{
    FileName normal = *this;
    normal.Normalise();
    // mkdir fails on an existing name, so true means this call made the folder.
    return !normal.empty() && mkdir(normal.GetFullPath().c_str(), 0777) == 0;
}

bool FileName::CreateDirectories() const
{
    FileName normal = *this;
    normal.Normalise();
    if (normal.IsDirectory())
        return true;
    // Recursion makes the outermost folder first: for a/b/c it is a, then a/b, then a/b/c. A
    // parent's failure is not looked at here because the last mkdir then fails too.
    if (FileName parent = normal.GetDirectory(); !parent.empty())
        parent.CreateDirectories();
    return normal.CreateDirectory();
}

bool FileName::CreateParentDirectories() const
{
    size_t last = find_last_of("/\\");
    return last == npos || FileName(substr(0, last)).CreateDirectories();
}

bool FileName::Delete() const
{
    FileName full = GetFullPath();
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder is unlinked and the folder stays. rmdir
    // removes only an empty folder.
    if (lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return rmdir(full.c_str()) == 0;
    return unlink(full.c_str()) == 0;
}

bool FileName::CopyTo(const String& destination, bool refuseOverwrite) const
{
    if (refuseOverwrite && FileName(destination).Exists())
        return false;
    try {
        // The source is opened first, so an exception there leaves the target untouched.
        File source(*this, File::OPEN);
        File target(destination, File::CREATE);
        source.CopyTo(target, nullptr);
        target.Commit();
        return true;
    } catch (const Exception& error) {
        ReportError(error.GetMessage());
        return false;
    }
}

FileName FileName::GetCurrentDirectory()
{
    if (!threadFolder.empty())
        return threadFolder;
    // With an error code, current_path does not throw; on failure the result is an empty name.
    std::error_code error;
    return FileName(std::filesystem::current_path(error).string());
}

FileName FileName::GetTempDirectory()
{
    try {
        return FileName(Platform::TempFolder().string() + "/");
    } catch (const std::system_error& error) {
        throw Exception(String::Format("Cannot use the temporary folder.\n%s", error.what()).c_str());
    }
}

FileName FileName::MakeTemporary(const char* extension, const char* text)
{
    FileName folder = GetTempDirectory();
    for (;;) {
        std::uint32_t number = Random::Process().Next();
        FileName name(folder, text && *text ? String::Format("M%u-%s", number, text)
                                            : String::Format("M%u", number));
        if (extension)
            name.SetExtension(extension);
        // O_EXCL tests and claims the name in one step, and the empty file left behind keeps the
        // name taken after close. The caller has to delete it.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw Exception(String::FormatWithLastError("Cannot create a temporary file in %s.",
                                                        folder.c_str()).c_str());
    }
}

bool ChangeDirectory(const String& path)
{
    FileName full = FileName(path).GetFullPath();
    if (!full.IsDirectory())
        return false;
    // The full path is stored, since a relative one would lose its meaning once the folder
    // changes. Other threads and the process's own working folder are unaffected.
    threadFolder = full;
    return true;
}

// The old folder is saved in the initialiser list, before the body changes it.
PushDir::PushDir(const String& directory) : saved(FileName::GetCurrentDirectory())
{
    changed = ChangeDirectory(directory);
}

PushDir::~PushDir()
{
    // A failed change leaves nothing to undo. The folder belongs to the thread, so a PushDir must
    // end on the thread that made it, and nested ones in reverse order.
    if (changed)
        threadFolder = saved;
}

}  // namespace Util
