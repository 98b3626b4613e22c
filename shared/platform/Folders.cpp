/*
 * Works out where configuration, data, documents, temporary and runtime files live, and makes the
 * folders that must exist. The absolute path in ORVANE_SANDBOX comes first in most choices, then
 * the XDG variables, then fixed defaults; when root acts for an invoking user, per-user paths
 * follow that user's account instead. Most functions only compute a path and touch nothing. The
 * temporary and runtime ones go through PrivateFolderOrStandIn, which creates and checks the
 * folder and remembers any replacement for the life of the process.
 */
#include "platform/Folders.h"

#include "platform/InvokingUser.h"
#include "platform/PathPlace.h"
#include "platform/Warnings.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// A relative or empty value counts as unset, so callers get either an absolute path or an empty
// one and need no check of their own.
std::filesystem::path EnvPath(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return value;
}

// For folders that do not depend on the invoking user: with the sandbox at /t, "machine" gives
// /t/machine, and without one the normal path comes back unchanged.
std::filesystem::path InSandboxOr(const char* sandboxName, const std::filesystem::path& normal)
{
    std::filesystem::path root = SandboxRoot();
    return root.empty() ? normal : root / sandboxName;
}

// Makes sure a private folder exists, belongs to us, is no link and has mode 0700.
std::filesystem::path EnsurePrivateFolder(const std::filesystem::path& folder)
{
    // Parents are made with the ordinary default mode; only the last folder is private.
    EnsureFolder(folder.parent_path());
    // An existing name is no error yet: the checks below decide whether what stands there can be
    // used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "cannot create " + folder.string());
    // lstat looks at the name itself, so a link to a folder fails the S_ISDIR test even when its
    // target is ours. stat would follow the link and accept it.
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot inspect " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        throw std::system_error(EPERM, std::generic_category(),
                                folder.string() + " is not a private folder of this user");
    // Only group and other bits matter here: 0755 & 077 is 055, so the mode is set to 0700, while
    // 0700 & 077 is 0 and chmod is skipped.
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot protect " + folder.string());
    return folder;
}

// Built on first use, so a handler can be set before any folder has been asked for.
WarningChannel& FolderWarnings()
{
    static WarningChannel channel;
    return channel;
}

// The private folder of that name, or, when its name is taken by something that
// is not ours (a folder another user made first, a link) or its place cannot be
// written (a runtime folder of another user's session), a fresh private folder
// beside it, or else the one `elsewhere` gives. The stand-in is kept for the
// rest of the process and the user is told once.
std::filesystem::path PrivateFolderOrStandIn(const std::filesystem::path& folder,
                                             const std::function<std::filesystem::path()>& elsewhere = {})
{
    // Recursive: the folder elsewhere may be a stand-in's too.
    static std::recursive_mutex mutex;
    static std::map<std::filesystem::path, std::filesystem::path> standIns;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (auto known = standIns.find(folder); known != standIns.end())
        return known->second;
    try {
        return EnsurePrivateFolder(folder);
    } catch (const std::system_error& error) {
        if (error.code().value() != EPERM && error.code().value() != EACCES)
            throw;
        // mkdtemp replaces the six X's inside this string and makes the folder with mode 0700, so
        // /tmp/orvane-1000 may become /tmp/orvane-1000-a1B2c3. The string must therefore be
        // writable and is read back afterwards.
        std::string pattern = folder.string() + "-XXXXXX";
        std::filesystem::path standIn;
        if (mkdtemp(pattern.data()))
            standIn = pattern;
        else if (elsewhere)
            standIn = elsewhere();
        else
            throw std::system_error(errno, std::generic_category(), "cannot create a folder beside " + folder.string());
        // Stored before the warning goes out, so later calls return at the lookup above and the
        // notice is not repeated.
        standIns.emplace(folder, standIn);
        FolderWarnings().Warn(error.what() + std::string(", so temporary files go to ") + standIn.string() +
                              " instead.");
        return standIn;
    }
}

// Root working for an invoking user (pkexec, sudo): that user's account, whose
// folders the per-user ones are.
std::optional<UserAccount> ForeignUser()
{
    return ActsForInvokingUser() ? InvokingUserAccount() : std::nullopt;
}

// A per-user folder: the invoking user's (below <sandbox>/users/<login> in a
// sandbox), else the sandbox's or the normal one.
std::filesystem::path PerUser(const char* sandboxName, const std::filesystem::path& inHome,
                              const std::filesystem::path& normal)
{
    // The invoking user is tested before the sandbox, so that inside one sandbox root's own files
    // (<sandbox>/config) and those made for a user (<sandbox>/users/<login>/config) stay apart.
    if (const auto user = ForeignUser()) {
        if (auto root = SandboxRoot(); !root.empty())
            return root / "users" / user->login / sandboxName;
        return user->home / inHome;
    }
    return InSandboxOr(sandboxName, normal);
}

}  // namespace

std::filesystem::path InvokingUserHome()
{
    const auto user = ForeignUser();
    if (!user)
        return {};
    if (auto root = SandboxRoot(); !root.empty())
        return root / "users" / user->login;
    return user->home;
}

void HandOverIfInInvokingUsersHome(const std::filesystem::path& path)
{
    if (!ActsForInvokingUser())
        return;
    // In a sandbox the home is <sandbox>/users/<login>, so machine-wide files beside it, such as
    // those in <sandbox>/machine, are not handed over.
    if (const auto home = InvokingUserHome(); !home.empty() && LiesInside(path, home, LastLink::keep))
        HandOverToInvokingUser(path);
}

std::filesystem::path HomeFolder()
{
    // The account comes before $HOME, because root's environment may still name root's own home.
    if (const auto user = ForeignUser())
        return user->home;
    if (auto home = EnvPath("HOME"); !home.empty())
        return home;
    // A user id without an entry in the password database gives null; the root folder is then the
    // last resort, so the result is never empty on this path.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path DataHomeFolder()
{
    // XDG_DATA_HOME belongs to root's environment here, so it is passed over and the path is built
    // from the invoking user's home.
    if (ForeignUser())
        return HomeFolder() / ".local" / "share";
    std::filesystem::path base = EnvPath("XDG_DATA_HOME");
    return base.empty() ? HomeFolder() / ".local" / "share" : base;
}

std::filesystem::path SandboxRoot()
{
    return EnvPath("ORVANE_SANDBOX");
}

// Gives an empty path when the link cannot be read; ProgramFolder is then empty as well.
std::filesystem::path ProgramFile()
{
    std::error_code error;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : file;
}

std::filesystem::path ProgramFolder()
{
    return ProgramFile().parent_path();
}

std::filesystem::path UserConfigFolder()
{
    std::filesystem::path base = EnvPath("XDG_CONFIG_HOME");
    if (base.empty())
        base = HomeFolder() / ".config";
    // The base worked out above counts only without a sandbox and without an invoking user;
    // PerUser ignores it otherwise.
    return PerUser("config", std::filesystem::path(".config") / "orvane", base / "orvane");
}

std::filesystem::path MachineConfigFolder()
{
    return InSandboxOr("machine", "/etc/orvane");
}

std::filesystem::path UserDataFolder()
{
    return PerUser("data", std::filesystem::path(".local") / "share" / "orvane", DataHomeFolder() / "orvane");
}

std::filesystem::path DocumentsFolder()
{
    std::filesystem::path folder = EnvPath("XDG_DOCUMENTS_DIR");
    if (folder.empty())
        folder = HomeFolder() / "Documents";
    return PerUser("documents", "Documents", folder);
}

std::filesystem::path FolderForNewFile(const std::filesystem::path& beside)
{
    // An empty path, a missing folder and one without write permission all give false, so each
    // candidate below simply falls through to the next. A bare file name such as "a.txt" has no
    // parent and goes straight to the documents folder.
    const auto writable = [](const std::filesystem::path& folder) {
        std::error_code error;
        return !folder.empty() && std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK) == 0;
    };
    if (beside.has_parent_path() && writable(beside.parent_path()))
        return beside.parent_path();
    if (const std::filesystem::path documents = DocumentsFolder(); writable(documents))
        return documents;
    if (const std::filesystem::path sandbox = SandboxRoot(); !sandbox.empty())
        return sandbox;
    return HomeFolder();
}

std::filesystem::path TempFolder()
{
    if (auto root = SandboxRoot(); !root.empty())
        return PrivateFolderOrStandIn(root / "temp");
    // Used both as the fallback for an unusable runtime folder and as the plain choice when
    // XDG_RUNTIME_DIR is unset. The user id in the name keeps users apart in the shared /tmp.
    const auto inTmp = [] {
        return PrivateFolderOrStandIn(std::filesystem::path("/tmp") / ("orvane-" + std::to_string(getuid())));
    };
    if (auto runtime = EnvPath("XDG_RUNTIME_DIR"); !runtime.empty())
        return PrivateFolderOrStandIn(runtime / "orvane-tmp", inTmp);
    return inTmp();
}

namespace {

// Shared by the function that makes the folder and the one that only looks for it, so both mean
// the same name.
std::filesystem::path LastingTempName()
{
    if (auto root = SandboxRoot(); !root.empty())
        return root / "lasting-temp";
    return std::filesystem::path("/var/tmp") / ("orvane-" + std::to_string(getuid()));
}

}  // namespace

std::filesystem::path LastingTempFolder()
{
    return PrivateFolderOrStandIn(LastingTempName());
}

std::filesystem::path ExistingLastingTempFolder()
{
    const std::filesystem::path folder = LastingTempName();
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    return folder;
}

FolderWarningHandler SetFolderWarningHandler(FolderWarningHandler handler)
{
    return FolderWarnings().Replace(std::move(handler));
}

std::filesystem::path RuntimeFolder()
{
    // A runtime folder that is not this user's to write in (su without "-"
    // keeps the other user's) gives way to the temporary files' folder.
    if (auto root = SandboxRoot(); !root.empty())
        return PrivateFolderOrStandIn(root / "runtime", TempFolder);
    if (auto runtime = EnvPath("XDG_RUNTIME_DIR"); !runtime.empty())
        return PrivateFolderOrStandIn(runtime / "orvane", TempFolder);
    return TempFolder();
}

void EnsureFolder(const std::filesystem::path& folder, unsigned mode)
{
    // Ends the recursion for a relative path, whose topmost parent is empty.
    if (folder.empty())
        return;
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    // For /a/b/c with only /a present, this call makes /a/b with the default mode, and then /a/b/c
    // is made with the mode given.
    EnsureFolder(folder.parent_path());
    if (mkdir(folder.c_str(), mode) != 0) {
        // Another process may have made the folder since the check above; that is accepted.
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "cannot create " + folder.string());
        return;
    }
    // Reached only for a folder this call made, so folders that were already there keep their
    // owner.
    HandOverIfInInvokingUsersHome(folder);
}

}  // namespace Platform
