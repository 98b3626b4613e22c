/*
 * Works out the folders an installation uses and judges an installation folder name that was
 * typed. The start menu, default installation and program folders all come from
 * Platform::InstallFolders, picked either by the all users choice or for the running process. The
 * name check answers with text: a sentence on the fault it met, or an empty string when it met
 * none.
 */
#include "setup/engine/SetupEngine.h"

#include "foundation/Latin1.h"
#include "platform/InstallFolders.h"

#include <algorithm>
#include <climits>
#include <string_view>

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

// The tests run in order and the first fault found is the one told. Lengths are counted in bytes,
// so a letter of two UTF-8 bytes counts twice against both limits.
Util::String CSetupEngine::InstallFolderNameFault(const Util::String& typed)
{
    const std::string_view name(typed);
    if (name.find('\\') != std::string_view::npos)
        return "a \"\\\" in it would be taken for a \"/\", which separates folders.";
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return "it holds a control character (a line break, a tab), which the installation's records cannot hold.";
    if (!Util::IsUtf8(name))
        return "its name is not UTF-8 text, which the application menu's entries and the system's settings must be.";
    if (name.size() > mostInstallFolderBytes)
        return Util::String::Format("it is longer than %d bytes; the installed files' paths below it would pass the "
                                    "system's limit.",
                                    static_cast<int>(mostInstallFolderBytes));
    // Measures each part between slashes: "a//bc" gives 1, 0 and 2, so a doubled slash passes.
    // After the last slash find gives npos, which min turns into the end of the text.
    for (std::size_t start = 0; start < name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (end - start > NAME_MAX)
            return Util::String::Format("one of its names is longer than %d bytes, the most the system allows.",
                                        NAME_MAX);
        start = end + 1;
    }
    return {};
}
