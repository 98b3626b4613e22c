#include "setup/engine/SetupEngine.h"

#include "platform/AtomicFile.h"
#include "setup/engine/DownloadHold.h"

#include "foundation/RestartOperations.h"
#include "foundation/Stream.h"
#include "platform/Folders.h"
#include "platform/PendingFileOperations.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deletes a folder and everything below it, children first, never through a link.
void DeleteTree(const Util::FileName& folder)
{
    if (!IsRealDirectory(folder))
        return;
    folder.Walk(
        [](const Util::FileName& name, void*) {
            struct stat status;
            if (lstat(name.c_str(), &status) != 0)
                return true;
            return S_ISDIR(status.st_mode) ? rmdir(name.c_str()) == 0 : unlink(name.c_str()) == 0;
        },
        nullptr, Util::FileName::WALK_POST_ORDER);
}

void DeleteKeyTree(HKEY root, const Util::String& path)
{
    auto key = WinUtil::CRegistryKey::OpenExisting(root, path);
    if (key.IsOpen())
        key.DeleteTree();
}

}  // namespace

void CSetupEngine::Uninstall()
{
    leftBehind.clear();
    keptForOthers.clear();
    setupNoteKept.clear();
    softwareRemoved = false;
    const bool usable = IsUsableInstallFolder(installFolder);
    if (!usable && !installFolder.empty())
        Util::ReportError(
            Util::String::Format("The folder %s cannot be used as an installation folder.", installFolder.c_str())
                .c_str());
    // The menu's entries and the desktop's other ties go before the programs
    // they start: a removal ended part-way leaves no entry that starts nothing.
    // The desktop entries go before the desktop's caches are refreshed, so no
    // cache names them afterwards.
    if (WinUtil::CFileName(startMenuName).IsValidName()) {
        DeleteTree(GetStartMenuFolder(false));
        DeleteTree(GetStartMenuFolder(true));
    }
    RemoveSystemEntries();
    ReportFoldersKeptForOthers();
    if (usable && IsRealDirectory(installFolder)) {
        Util::GetCurrentStream().PrintLine("Removing files...");
        // What a setup killed while unpacking left goes with the files it was writing.
        Platform::RemoveStaleTemporariesBelow(installFolder.c_str());
        Setup::RemoveStaleDownloads();
        const bool removerStarted = StartFolderRemover();
        Util::FileName record = FindManifest(installFolder);
        if (record.empty())
            RemoveFilesWithoutRecord();
        else
            softwareRemoved = true;
        while (!record.empty()) {
            softwareRemoved &= RemoveManifestFiles(record);
            if (unlink(record.c_str()) != 0) {
                softwareRemoved = false;
                break;
            }
            record = FindManifest(installFolder);
        }
        RemoveEmptyFolders(installFolder);
        ReportWhatStays(removerStarted);
    }
    RemoveRegistryEntries();

    DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Orvane");
    RemoveEmptyKeys();
}

void CSetupEngine::RemoveEmptyKeys()
{
    // The keys above the removed ones stay empty otherwise (App Paths,
    // Uninstall, SOFTWARE), and a hive left empty leaves its file and lock.
    for (const auto hive : {Platform::RegistryHive::ClassesRoot, Platform::RegistryHive::CurrentUser,
                            Platform::RegistryHive::LocalMachine, Platform::RegistryHive::Users})
        Platform::RegistryStore::RemoveEmptyKeys(hive);
    for (const auto& folder : {Platform::MachineConfigFolder(), Platform::UserConfigFolder()})
        rmdir(folder.c_str());
}

void CSetupEngine::RemoveFilesWithoutRecord()
{
    // Without a record, only the folder the Uninstall entry registered is emptied.
    const auto entry = WinUtil::CRegistryKey::OpenExisting(
        HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName);
    const Util::FileName registered(entry.IsOpen() ? RegisteredFolder(entry) : Util::String());
    if (registered.empty() || registered.GetFullPath() != installFolder.GetFullPath()) {
        // What stays there is named after this.
        Util::Warning("No installation record was found in %s; no file was removed from it.", installFolder.c_str());
        return;
    }
    const Util::FileName own = ownProgram;
    installFolder.Walk(
        [&own](const Util::FileName& name, void*) {
            struct stat status;
            if (lstat(name.c_str(), &status) != 0)
                return true;
            if (!own.empty() && name.IsSameFile(own))
                return WinUtil::DeleteFileAtRestart(name);
            return S_ISDIR(status.st_mode) ? rmdir(name.c_str()) == 0 : unlink(name.c_str()) == 0;
        },
        nullptr, Util::FileName::WALK_POST_ORDER);
    restartNeeded = WinUtil::IsRestartPending();
}

void CSetupEngine::ReportWhatStays(bool removerStarted)
{
    if (!IsRealDirectory(installFolder))
        return;
    // Setup's own program goes when setup ends, when its deletion waits for that.
    const auto waiting = Platform::PendingFileOperations::ForThisProcess().Entries();
    const bool ownProgramGoes =
        std::any_of(waiting.begin(), waiting.end(), [this](const Platform::PendingFileOperation& operation) {
            return operation.IsDelete() && IsOwnProgram(Util::FileName(operation.path));
        });
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(installFolder.c_str(), error)) {
        const Util::FileName name(entry.path().string());
        if (!(ownProgramGoes && IsOwnProgram(name)))
            leftBehind.push_back(name);
    }
    std::sort(leftBehind.begin(), leftBehind.end());
    // Only files setup did not install staying is no failure of the removal:
    // the user is told what stays, as a warning.
    const auto report = [this](const Util::String& text) {
        if (softwareRemoved)
            Util::ReportWarning(text.c_str());
        else
            Util::ReportError(text.c_str());
    };
    if (!leftBehind.empty()) {
        Util::String text = Util::String::Format("These stay in %s; remove them yourself:", installFolder.c_str());
        for (const Util::String& name : leftBehind)
            text += "\n" + name;
        report(text);
    } else if (!removerStarted) {
        leftBehind.push_back(installFolder);
        report(Util::String::Format("The folder %s stays; remove it yourself.", installFolder.c_str()));
    }
}

void CSetupEngine::ReportFoldersKeptForOthers()
{
    if (keptForOthers.empty())
        return;
    Util::String text = "These folders that the installation made stay, because other programs keep files in "
                        "them:";
    for (const Util::String& name : keptForOthers)
        text += "\n" + name;
    text += "\nSetup's note of them stays too, so that a later removal takes them once they are empty, with the "
            "folders that hold it:";
    for (const Util::String& name : setupNoteKept)
        text += "\n" + name;
    Util::ReportWarning(text.c_str());
}

bool CSetupEngine::StartFolderRemover()
{
    const Util::FileName remover(ownProgram.GetDirectory(), Setup::folderRemoverName);
    if (ownProgram.empty() || !remover.IsFile())
        return false;
    const WinUtil::CFileName copy =
        WinUtil::CFileName::GetTemporaryDirectory(static_cast<std::uint64_t>(remover.GetSize()), "dat");
    if (copy.empty()) {
        Util::ReportError("Not enough space was found to create a temporary file.");
        return false;
    }
    remover.CopyTo(copy, false);
    chmod(copy.c_str(), 0700);
    WinUtil::DeleteFileAtRestart(copy);
    if (installFolder.find('"') != Util::String::npos) {
        Util::ReportError(Util::String::Format("The folder %s holds a double quote and is left for you to remove.",
                                               installFolder.c_str())
                              .c_str());
        return false;
    }
    Setup::IProgramStarter& starter = programStarter ? *programStarter : Setup::GetProcessStarter();
    const std::vector<std::string> arguments = {copy, "-wait=" + std::to_string(getpid()),
                                                "-dir=\"" + installFolder.GetFullPath() + "\""};
    // The folder remover never removes its own working folder: it works from
    // the root, outside what it removes.
    if (starter.Start(arguments, "/"))
        return true;
    Util::ReportError(Util::String::FormatWithLastError("Failed to invoke %s.\n", copy.c_str()).c_str());
    return false;
}

void CSetupEngine::RemoveRegistryEntries()
{
    PurgeUninstallEntries();
    DeleteKeyTree(HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName);

    if (const auto appPaths = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, Setup::appPathsKey);
        appPaths.IsOpen()) {
        std::vector<Util::String> names;
        for (WinUtil::CRegistryKey::SubKeyIterator entry(appPaths); !entry.AtEnd(); entry.Next()) {
            if (MatchesInstallFolder(entry.Current().ReadString("")))
                names.push_back(entry.CurrentName());
        }
        for (const Util::String& name : names)
            DeleteKeyTree(HKEY_LOCAL_MACHINE, Util::String(Setup::appPathsKey) + "\\" + name);
    }

    const WinUtil::CRegistryKey classes(HKEY_CLASSES_ROOT);
    std::vector<Util::String> classNames;
    for (WinUtil::CRegistryKey::SubKeyIterator entry(classes); !entry.AtEnd(); entry.Next()) {
        const auto command =
            WinUtil::CRegistryKey::OpenExisting(HKEY_CLASSES_ROOT, entry.CurrentName() + "\\shell\\open\\command");
        if (command.IsOpen() && MatchesInstallFolder(command.ReadString("")))
            classNames.push_back(entry.CurrentName());
    }
    for (const Util::String& name : classNames)
        DeleteKeyTree(HKEY_CLASSES_ROOT, name + "\\shell\\open\\command");
    std::vector<Util::String> extensions;
    for (WinUtil::CRegistryKey::SubKeyIterator entry(classes); !entry.AtEnd(); entry.Next()) {
        const Util::String name = entry.CurrentName();
        if (name.empty() || name.front() != '.')
            continue;
        const Util::String className = entry.Current().ReadString("");
        if (std::find(classNames.begin(), classNames.end(), className) != classNames.end())
            extensions.push_back(name);
    }
    for (const Util::String& name : extensions)
        DeleteKeyTree(HKEY_CLASSES_ROOT, name);
}
