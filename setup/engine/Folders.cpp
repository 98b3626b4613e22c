#include "setup/engine/SetupEngine.h"

#include "platform/InstallFolders.h"

Platform::InstallFolders CSetupEngine::InstallFoldersFor(bool forAllUsers)
{
    return forAllUsers ? Platform::InstallFolders::AllUsers() : Platform::InstallFolders::CurrentUser();
}

WinUtil::CFileName CSetupEngine::GetStartMenuFolder(bool forAllUsers) const
{
    // A name that is no single valid name part (empty, "..", "a/b") gives none,
    // so nothing is ever written or deleted outside the applications folder.
    if (!WinUtil::CFileName(startMenuName).IsValidName())
        return WinUtil::CFileName();
    return WinUtil::CFileName(Util::String(InstallFoldersFor(forAllUsers).applications.string()), startMenuName);
}

Util::FileName CSetupEngine::GetDefaultInstallFolder()
{
    return Util::FileName(GetProgramFilesFolder(false), Setup::makerWord);
}

WinUtil::CFileName CSetupEngine::GetProgramFilesFolder(bool common)
{
    const Platform::InstallFolders folders = Platform::InstallFolders::ForThisProcess();
    return WinUtil::CFileName(Util::String((common ? folders.commonFiles : folders.programFiles).string()));
}
