/*
 * Builds the set of folders setup installs into, for all users or for the current user alone. Both
 * factories choose base folders, with a sandbox taking precedence over the real system paths, and
 * pass them to one helper that appends the fixed subfolders, so the two sets share a layout. Only
 * the all-users set then gains the system unit and polkit folders.
 */
#include "platform/InstallFolders.h"

#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;

// data: where applications, mime, desktop-directories and icons go; config:
// where menus goes.
InstallFolders Make(fs::path programFiles, const fs::path& data, const fs::path& config, const fs::path& settings)
{
    InstallFolders folders;
    // Derived before programFiles is moved from, since the path's content can't be relied on
    // afterwards.
    folders.commonFiles = programFiles / "common";
    folders.programFiles = std::move(programFiles);
    folders.applications = data / "applications";
    folders.mimeDatabase = data / "mime";
    folders.menuDirectories = data / "desktop-directories";
    folders.mergedMenus = config / "menus" / "applications-merged";
    folders.iconTheme = data / "icons" / "hicolor";
    folders.setupState = settings / "setup";
    return folders;
}

}  // namespace

InstallFolders InstallFolders::AllUsers()
{
    if (auto sandbox = SandboxRoot(); !sandbox.empty()) {
        InstallFolders folders = Make(sandbox / "opt", sandbox, sandbox, MachineConfigFolder());
        folders.systemUnits = sandbox / "systemd";
        folders.polkitActions = sandbox / "polkit-1" / "actions";
        return folders;
    }
    InstallFolders folders = Make("/opt", "/usr/local/share", "/etc/xdg", MachineConfigFolder());
    folders.systemUnits = "/etc/systemd/system";
    folders.polkitActions = "/usr/share/polkit-1/actions";
    return folders;
}

InstallFolders InstallFolders::CurrentUser()
{
    // Comes before the plain sandbox case, which would otherwise put an invoking user's files in
    // the shared "user" folder. Without a sandbox, that user's home is left to the last return.
    if (auto home = InvokingUserHome(); !home.empty() && !SandboxRoot().empty())
        return Make(home / "opt", home, home, UserConfigFolder());
    if (auto sandbox = SandboxRoot(); !sandbox.empty())
        return Make(sandbox / "user" / "opt", sandbox / "user", sandbox / "user", UserConfigFolder());
    // The settings folder is $XDG_CONFIG_HOME/orvane.
    return Make(HomeFolder() / ".local" / "opt", DataHomeFolder(), UserConfigFolder().parent_path(),
                UserConfigFolder());
}

InstallFolders InstallFolders::ForThisProcess()
{
    return HasAdministrativeRights() ? AllUsers() : CurrentUser();
}

}  // namespace Platform
