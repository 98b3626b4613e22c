#include "platform/InstallFolders.h"

#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"

namespace Platform {
namespace {

InstallFolders Make(std::filesystem::path programFiles, std::filesystem::path applications,
                    std::filesystem::path mime, std::filesystem::path settings)
{
    InstallFolders folders;
    folders.commonFiles = programFiles / "common";
    folders.programFiles = std::move(programFiles);
    folders.applications = std::move(applications);
    folders.mimeDatabase = std::move(mime);
    folders.setupState = settings / "setup";
    return folders;
}

}  // namespace

InstallFolders InstallFolders::AllUsers()
{
    if (auto sandbox = SandboxRoot(); !sandbox.empty()) {
        InstallFolders folders = Make(sandbox / "opt", sandbox / "applications", sandbox / "mime", MachineConfigFolder());
        folders.systemUnits = sandbox / "systemd";
        folders.polkitActions = sandbox / "polkit-1" / "actions";
        return folders;
    }
    InstallFolders folders =
        Make("/opt", "/usr/local/share/applications", "/usr/local/share/mime", MachineConfigFolder());
    folders.systemUnits = "/etc/systemd/system";
    folders.polkitActions = "/usr/share/polkit-1/actions";
    return folders;
}

InstallFolders InstallFolders::CurrentUser()
{
    if (auto home = InvokingUserHome(); !home.empty() && !SandboxRoot().empty())
        return Make(home / "opt", home / "applications", home / "mime", UserConfigFolder());
    if (auto sandbox = SandboxRoot(); !sandbox.empty())
        return Make(sandbox / "user" / "opt", sandbox / "user" / "applications", sandbox / "user" / "mime",
                    UserConfigFolder());
    return Make(HomeFolder() / ".local" / "opt", DataHomeFolder() / "applications", DataHomeFolder() / "mime",
                UserConfigFolder());
}

InstallFolders InstallFolders::ForThisProcess()
{
    return HasAdministrativeRights() ? AllUsers() : CurrentUser();
}

}  // namespace Platform
