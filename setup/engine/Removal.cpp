#include "setup/engine/SetupEngine.h"

#include "platform/AtomicFile.h"
#include "setup/engine/DownloadHold.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/RestartOperations.h"
#include "foundation/Stream.h"
#include "foundation/TimeStamp.h"
#include "platform/Folders.h"
#include "platform/PathPlace.h"
#include "platform/PendingFileOperations.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links are followed no further than the system follows them.
constexpr std::size_t maxLinksFollowed = 40;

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
    recordMissing = false;
    ownDeletionWaits = false;
    const bool usable = IsUsableInstallFolder(installFolder);
    if (!usable && !installFolder.empty())
        Util::ReportError(
            Util::String::Format("The folder %s cannot be used as an installation folder.", installFolder.c_str())
                .c_str());
    // A stop is taken between the steps and between the files a record lists,
    // but not once setup's own deletion waits for its end: the installed setup
    // stays to finish a removal that was stopped.
    const auto stopWhenAsked = [this] {
        if (!ownDeletionWaits)
            Util::GetCurrentCancelToken()->ThrowIfCancelled();
    };
    stopWhenAsked();
    const bool earlierStopped = usable && MarkRemovalBegun();
    try {
        RemoveInstallation(usable, earlierStopped, stopWhenAsked);
    } catch (const Util::CancelException&) {
        Util::ReportWarning(StoppedRemovalText().c_str());
        throw;
    }
    RemoveRegistryEntries();
    DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane");
    DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Orvane");
    // The Uninstall entries last: until then a removal that was stopped is
    // found again, and its mark tells the next one.
    RemoveUninstallEntries();
    RemoveEmptyKeys();
}

void CSetupEngine::RemoveInstallation(bool usable, bool earlierStopped, const std::function<void()>& stopWhenAsked)
{
    // The menu's entries and the desktop's other ties go before the programs
    // they start: a removal ended part-way leaves no entry that starts nothing.
    // The desktop entries go before the desktop's caches are refreshed, so no
    // cache names them afterwards.
    if (WinUtil::CFileName(startMenuName).IsValidName()) {
        DeleteTree(GetStartMenuFolder(false));
        DeleteTree(GetStartMenuFolder(true));
    }
    stopWhenAsked();
    RemoveSystemEntries();
    ReportFoldersKeptForOthers();
    stopWhenAsked();
    // A link named as the install folder is removed as any other install
    // folder: through it, the installation's files in the folder it leads to.
    const Util::FileName folder = InstallFolderReached();
    if (!usable || !IsRealDirectory(folder))
        return;
    Util::GetCurrentStream().PrintLine("Removing files...");
    // What a setup killed while unpacking left goes with the files it was writing.
    Platform::RemoveStaleTemporariesBelow(folder.c_str());
    Setup::RemoveStaleDownloads();
    const std::vector<Util::FileName> records = FindRecords(folder);
    // Only a record tells the installation's files from others: without one
    // no file goes. A removal stopped once it had carried out every record
    // leaves none, and nothing of the installation's.
    recordMissing = records.empty() && !earlierStopped;
    if (recordMissing)
        Util::Warning("No installation record was found in %s; no file was removed from it.", installFolder.c_str());
    const bool removerStarted = !records.empty() && StartFolderRemover();
    softwareRemoved = CarryOutRecords(records, stopWhenAsked) && !recordMissing;
    // A folder that is not the installation's stays as it is, with no word of
    // what it holds.
    if (!records.empty() || earlierStopped || IsRegisteredInstallFolder()) {
        RemoveInstallFolderIfEmpty();
        ReportWhatStays(removerStarted);
    }
}

Util::String CSetupEngine::StoppedRemovalText() const
{
    return Util::String::Format("The removal was stopped before it finished; what it removed is gone.\nRun it again "
                                "to complete it: setup -u in %s.",
                                installFolder.c_str());
}

bool CSetupEngine::MarkRemovalBegun()
{
    if (!IsRegisteredInstallFolder())
        return false;
    WinUtil::CRegistryKey entry(HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName);
    const bool earlier = !entry.ReadString(removalBegunValue).empty();
    if (earlier)
        Util::ReportWarning(Util::String::Format("An earlier removal of the software from %s was stopped before it "
                                                 "finished; this removal completes it.",
                                                 installFolder.c_str())
                                .c_str());
    else
        entry.WriteString(removalBegunValue, Util::TimeStamp::FromSeconds(std::time(nullptr)).Format("%Y-%m-%d %H:%M"));
    return earlier;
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

bool CSetupEngine::IsRegisteredInstallFolder() const
{
    const auto entry = WinUtil::CRegistryKey::OpenExisting(
        HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName);
    const Util::FileName registered(entry.IsOpen() ? RegisteredFolder(entry) : Util::String());
    return !registered.empty() && registered.GetFullPath() == installFolder.GetFullPath();
}

Util::FileName CSetupEngine::InstallFolderReached() const
{
    struct stat status;
    char resolved[PATH_MAX];
    if (lstat(installFolder.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
        realpath(installFolder.c_str(), resolved) && IsRealDirectory(Util::FileName(resolved)))
        return Util::FileName(resolved);
    return installFolder;
}

void CSetupEngine::RemoveEmptiedFolders(const Util::FileName& item) const
{
    // Each folder that held what went and is empty now, up to the install
    // folder: never one the removal did not empty, such as a user's empty folder.
    for (Util::FileName folder = item.GetDirectory();
         Platform::PlaceInFolder(folder.c_str(), installFolder.c_str()) == Platform::PathPlace::below;) {
        if (rmdir(folder.c_str()) != 0 && errno != ENOENT)
            return;
        const Util::FileName above = folder.GetDirectory();
        if (above == folder)
            return;
        folder = above;
    }
}

void CSetupEngine::RemoveInstallFolderIfEmpty() const
{
    const Util::FileName folder = InstallFolderReached();
    if (folder == installFolder) {
        rmdir(installFolder.c_str());
        return;
    }
    // The named link and every link it leads through go with the folder, so
    // that none is left leading nowhere.
    std::vector<std::filesystem::path> links;
    std::error_code error;
    for (std::filesystem::path link = installFolder.c_str();
         links.size() < maxLinksFollowed && std::filesystem::is_symlink(link, error);) {
        links.push_back(link);
        std::filesystem::path next = std::filesystem::read_symlink(link, error);
        if (!next.has_filename())
            next = next.parent_path();  // "folder/" names the entry "folder", not what it leads to
        link = next.is_absolute() ? next : link.parent_path() / next;
    }
    if (rmdir(folder.c_str()) != 0)
        return;
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        unlink(link->c_str());
}

void CSetupEngine::ReportWhatStays(bool removerStarted)
{
    if (!IsRealDirectory(InstallFolderReached()))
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
        if (softwareRemoved || recordMissing)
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

void CSetupEngine::RemoveUninstallEntries()
{
    PurgeUninstallEntries();
    DeleteKeyTree(HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName);
}

void CSetupEngine::RemoveRegistryEntries()
{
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
