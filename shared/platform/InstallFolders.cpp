#include "platform/InstallFolders.h"

#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"

namespace Platform {
namespace {

InstallFolders Make(std::filesystem::path programFiles, std::filesystem::path applications,
                    std::filesystem::path settings)
{
    InstallFolders folders;
    folders.commonFiles = programFiles / "common";
    folders.programFiles = std::move(programFiles);
    folders.applications = std::move(applications);
    folders.setupState = settings / "setup";
    return folders;
}

}  // namespace

InstallFolders InstallFolders::AllUsers()
{
    if (auto sandbox = SandboxRoot(); !sandbox.empty())
        return Make(sandbox / "opt", sandbox / "applications", MachineConfigFolder());
    return Make("/opt", "/usr/local/share/applications", MachineConfigFolder());
}

InstallFolders InstallFolders::CurrentUser()
{
    if (auto sandbox = SandboxRoot(); !sandbox.empty())
        return Make(sandbox / "user" / "opt", sandbox / "user" / "applications", UserConfigFolder());
    return Make(HomeFolder() / ".local" / "opt", DataHomeFolder() / "applications", UserConfigFolder());
}

InstallFolders InstallFolders::ForThisProcess()
{
    return HasAdministrativeRights() ? AllUsers() : CurrentUser();
}

}  // namespace Platform
