/*
 * Installs the selected components and deletes recorded files again. InstallAll goes through the
 * local records, then the downloadable ones; InstallComponent fetches an archive where one is
 * needed, InstallFiles unpacks or copies it, and what was placed is added to a CInstallRecord that
 * is committed even when the component fails. The removal half reads such records back and deletes
 * what they list, the deepest record first. When an archive or a folder brings a new copy of the
 * running program, that copy is staged beside it and put in place at setup's end.
 * CopyFileReplacing and StageBeside leave the cause of a failure in errno for their callers'
 * messages.
 */
#include "setup/engine/SetupEngine.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/MessageBoxTypes.h"
#include "foundation/Progress.h"
#include "foundation/RestartOperations.h"
#include "foundation/Stream.h"
#include "platform/AtomicFile.h"
#include "platform/PathPlace.h"
#include "setup/engine/DownloadHold.h"
#include "setup/engine/InstallInfo.h"
#include "setup/engine/ThemeIcons.h"
#include "setup/engine/Unzipper.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Handed to GetTemporaryDirectory for each downloaded component, whatever that component's own
// size; an empty name in return ends the component before anything is fetched.
constexpr std::uint64_t downloadSpaceNeeded = 5242880;

// A file a component installs as it is, bounded as its archives are.
constexpr Platform::FileKind kComponentFile{"component file", CUnzipper::kArchiveFile.maxBytes};

// Copies a file over destination through a temporary file beside it, keeping
// the source's permission bits without setuid, setgid and sticky.
bool CopyFileReplacing(const Util::FileName& source, const Util::FileName& destination)
{
    // The whole source is read into memory before the destination is touched, so a source that
    // cannot be read or is over the bound leaves the old destination as it was.
    std::string bytes;
    mode_t mode = 0;
    try {
        Platform::BoundedFile file(source.c_str(), kComponentFile);
        // A source of mode 04755 gives 0755 here.
        mode = file.Status().st_mode & 0777;
        bytes = file.ReadAll();
    } catch (const Platform::FileRefused& refused) {
        // A refusal that no system call caused carries 0; EINVAL takes its place, since callers
        // build their message from errno and 0 would read as no error.
        errno = refused.error() ? refused.error() : EINVAL;
        return false;
    }
    try {
        Platform::WriteFileAtomically(destination.c_str(), bytes, mode);
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return false;
    }
    return true;
}

// Removes one file-system item without following links: a link goes as a
// link, a folder only when it is empty.
bool DeleteItem(const Util::FileName& item)
{
    struct stat status;
    // An item already gone counts as deleted, so a removal that was stopped halfway can be run
    // again over the same record.
    if (lstat(item.c_str(), &status) != 0)
        return errno == ENOENT;
    return S_ISDIR(status.st_mode) ? rmdir(item.c_str()) == 0 : unlink(item.c_str()) == 0;
}

// Writes the record (a failure is a warning) and deletes the temporary source.
void CommitRecord(CInstallRecord& list, const Util::FileName& temporary)
{
    // The temporary source goes even when the record could not be written, because the
    // Util::Exception of Commit ends here as a warning.
    try {
        list.Commit();
    } catch (const Util::Exception& error) {
        Util::ReportWarning(error.what());
    }
    if (!temporary.empty())
        unlink(temporary.c_str());
}

}  // namespace

Util::FileName CSetupEngine::TargetFolder(const CInstallInfo& record) const
{
    // A record without a sub-folder installs into the installation folder itself, and its install
    // record then lies there too.
    return record.installSubDir.empty() ? Util::FileName(installFolder) : Util::FileName(installFolder, record.installSubDir);
}

// Tells whether writing or deleting file would hit the running program. The paths are compared
// first; IsSameFile then finds the program under another path. Without a known own program nothing
// matches.
bool CSetupEngine::IsOwnProgram(const Util::FileName& file) const
{
    return !ownProgram.empty() && (file == ownProgram || file.IsSameFile(ownProgram));
}

// RemoveListedItems asks this before it deletes a listed item, so a record line that points
// elsewhere cannot take files outside the installation with it.
bool CSetupEngine::IsInsideInstallFolder(const Util::FileName& item) const
{
    return Platform::LiesBelow(item.c_str(), installFolder.c_str(), Platform::LastLink::keep);
}

void CSetupEngine::InstallAll()
{
    // Both flags describe this run alone: InstallComponent sets installationChanged before it
    // writes, and ReplaceOwnProgramLater sets restartNeeded.
    restartNeeded = false;
    installationChanged = false;
    if (installFolder.empty())
        throw Util::Exception("No installation folder was chosen.");
    if (!IsUsableInstallFolder(installFolder))
        throw Util::Exception(
            Util::String::Format("The folder %s cannot be used as an installation folder.", installFolder.c_str())
                .c_str());

    // Counted ahead of any change, so that an empty selection can return early and the connection
    // is made only when a selected component is downloadable.
    int count = 0;
    bool anyDownloadable = false;
    for (bool local : {true, false}) {
        Setup::ForEachRecord(local ? Setup::GetLocalRoot() : Setup::GetDownloadableRoot(), [&](CInstallInfo& record) {
            if (record.isComponent && record.selected) {
                ++count;
                anyDownloadable = anyDownloadable || !local;
            }
        });
    }
    // Nothing selected: nothing is touched, not even the old Uninstall entry.
    if (count == 0)
        return;
    // A stop is taken before the installation is touched and between
    // components: those installed before it stay installed and recorded.
    const auto stopWhenAsked = [] { Util::GetCurrentCancelToken()->ThrowIfCancelled(); };
    stopWhenAsked();
    // Made before the clearing below, which works inside this folder.
    installFolder.CreateDirectories();
    // What a setup killed while unpacking left beside the files it was
    // writing, and the downloads it was installing from.
    Platform::RemoveStaleTemporariesBelow(installFolder.c_str());
    Setup::RemoveStaleDownloads();
    if (anyDownloadable)
        ConnectInternet();

    // Taken from both roots, as the percentage runs over local and downloadable components
    // together.
    const std::int64_t total =
        Setup::GetDownloadableRoot().GetInstallSize(true) + Setup::GetLocalRoot().GetInstallSize(true);
    std::int64_t done = 0;
    for (bool local : {true, false}) {
        for (CInstallInfo* record = local ? &Setup::GetLocalRoot() : &Setup::GetDownloadableRoot(); record;
             record = record->Next()) {
            if (!record->isComponent)
                continue;
            // Stands before the selection test, so the old folder is cleared even when this
            // component is not selected itself.
            if (record->name == "Configuration Program")
                ClearLegacyFolder();
            if (!record->selected)
                continue;
            stopWhenAsked();
            // Added before the component is installed but reported only afterwards. With a total
            // of 200 and components of 50 and 150, the reports are 25 and then 100. A total of 0
            // reports nothing, which avoids the division by zero.
            done += record->GetInstallSize(true);
            Util::Printf("Installing %s...\n", record->name.c_str());
            InstallComponent(*record);
            PostInstall(*record);
            if (total != 0)
                Util::ReportProgress(static_cast<std::uint64_t>(done * 100 / total), 100);
        }
    }

    if (writeUninstallEntry) {
        // Purged only now, so a failed run keeps the old entry.
        PurgeUninstallEntries();
        WriteUninstallEntry();
    }
    // Runs after the components, so the version comparison in it sees a setup program that one of
    // them has just installed.
    CopyOwnProgram();
    WriteSystemEntries();
}

void CSetupEngine::CopyOwnProgram()
{
    // Without a known own program nothing is copied, but the default name still lets the shortcut
    // and the program path refer to a copy that is already installed.
    const Util::String ownName = ownProgram.empty() ? Util::String(Setup::setupCopyName) : ownProgram.GetFileName();
    const Util::FileName target(installFolder, ownName);
    // Copies only over an older version; an installed copy of the same or a newer version stays,
    // and the entries below are then made for that one.
    if (!ownProgram.empty() && ownVersion > Util::Version(target)) {
        if (CopyFileReplacing(ownProgram, target)) {
            // CopyFileReplacing carries over the source's permission bits, which may lack the
            // execute bit.
            chmod(target.c_str(), 0755);
            CInstallRecord record(Util::FileName(installFolder, Setup::recordFileName));
            record.AddLine(target.GetFullPath());
            // Removal by the installed copy starts the folder remover from beside it;
            // without one there the emptied install folder would stay behind.
            const Util::FileName remover(ownProgram.GetDirectory(), Setup::folderRemoverName);
            const Util::FileName installedRemover(installFolder, Setup::folderRemoverName);
            // IsSameFile keeps the remover from being copied onto itself when setup runs from the
            // installation folder.
            if (remover.IsFile() && !remover.IsSameFile(installedRemover) &&
                CopyFileReplacing(remover, installedRemover)) {
                chmod(installedRemover.c_str(), 0755);
                record.AddLine(installedRemover.GetFullPath());
            }
            // The copied programs stay in place when the record cannot be written; the failure is
            // only a warning.
            try {
                record.Commit();
            } catch (const Util::Exception& error) {
                Util::ReportWarning(error.what());
            }
        } else {
            Util::ReportError(Util::String::FormatWithLastError("Failed to copy %s to %s.", ownProgram.c_str(),
                                                                target.c_str())
                                  .c_str());
        }
    }
    // Tests the file and not the copying above, so a setup program that was there before also gets
    // its shortcut.
    if (target.IsFile() && createStartMenuEntries)
        CreateStartMenuShortcut("Check for Updates", target, installFolder, "Check for Updates Online",
                                Setup::setupIconName, "-c");
    if (registerPrograms) {
        WinUtil::CRegistryKey appPath(HKEY_LOCAL_MACHINE,
                                      Util::String(Setup::appPathsKey) + "\\" + Setup::setupAppPathName);
        if (appPath.IsOpen())
            appPath.WriteString("", Util::FileName(installFolder, ownName).GetFullPath());
    }
}

void CSetupEngine::ClearLegacyFolder()
{
    const Util::FileName config(installFolder, "Config");
    // Only a real folder directly below the install folder.
    if (!IsRealDirectory(config) || !IsRealDirectory(installFolder))
        return;
    // Looks for install records at any depth below the old folder; whether there are some decides
    // how it is emptied.
    const std::vector<Util::FileName> records = FindRecords(config);
    if (records.empty()) {
        // With no record to say what belongs to the installation, everything in the folder goes.
        // Post-order is needed because DeleteItem removes a folder only once it is empty.
        config.Walk([](const Util::FileName& name, void*) { return DeleteItem(name); }, nullptr,
                    Util::FileName::WALK_POST_ORDER);
    }
    // With records, only what they list is deleted and other files stay. The empty function means
    // that nothing more is done after each item. An empty list of records makes this call do
    // nothing.
    CarryOutRecords(records, [] {});
    RemoveEmptyFolders(config);
}

// Leaves the component's archive at temporary or throws. The file that stood there is replaced,
// not filled, so the caller has to take its hold anew afterwards.
void CSetupEngine::FetchDownload(CInstallInfo& record, const Util::FileName& temporary)
{
    // With a local folder set, the archive is copied from record.file and no download client is
    // used.
    if (!localFolder.empty()) {
        if (!CopyFileReplacing(record.file, temporary))
            throw Util::Exception(
                Util::String::Format("Failed to copy %s to %s.", record.file.c_str(), temporary.c_str()).c_str(),
                errno);
        return;
    }
    const std::int64_t total =
        Setup::GetDownloadableRoot().GetInstallSize(true) + Setup::GetLocalRoot().GetInstallSize(true);
    // The part of the whole progress this download may fill: a component of 50 in a total of 200
    // gets 25. The division rounds down, so a very small component can get 0.
    const int share = total == 0 ? 0 : static_cast<int>(record.GetInstallSize(true) * 100 / total);
    Setup::DownloadLimits limits;
    // A limit is set only when its value is known; otherwise DownloadLimits keeps its default.
    if (!record.sha256.empty())
        limits.sha256 = record.sha256;
    // No more than the size the server gave when the manifest was read.
    if (record.downloadSize > 0)
        limits.maxBytes = static_cast<std::uint64_t>(record.downloadSize);
    const Util::String path = basePath + Util::String(record.file);
    // Remembered so that each failed attempt can set the display back to where this component
    // began.
    const unsigned before = Util::GetProgressReporter().GetLastPercent();
    // Left only by a finished download or an exception. Without a download client no attempt is
    // made, and the question is asked at once.
    for (;;) {
        if (downloadClient && downloadClient->Download(updateHost, path, temporary, share, limits))
            return;
        // A failed download takes back the progress it showed.
        Util::ReportProgress(before, 100);
        const Util::String question =
            Util::String::Format("Failed to download %s from the Orvane web site update area.\n%s", record.file.c_str(),
                                 Setup::DownloadFailureAdvice(downloadClient).c_str());
        // The second button of a retry and cancel box is Cancel; it becomes the default when
        // another try cannot mend the failure.
        const unsigned style = WinUtil::MB_RETRYCANCEL | WinUtil::MB_ICONEXCLAMATION |
                               (Setup::RetryCannotMendDownload(downloadClient) ? unsigned{WinUtil::MB_DEFBUTTON2} : 0u);
        // Any answer but Retry throws, with the text of the question as the message, and
        // InstallComponent then deletes the temporary file.
        if (Util::GetCurrentStream().Ask(question.c_str(), "Download Error", style) != WinUtil::IDRETRY)
            throw Util::Exception(question.c_str());
    }
}

void CSetupEngine::InstallComponent(CInstallInfo& record)
{
    // For a local component this is the file or folder itself; a downloadable one has it replaced
    // by the temporary archive below.
    Util::FileName source = record.file;
    WinUtil::CFileName temporary;
    Setup::DownloadHold held;
    if (record.IsDownloadable()) {
        // Asked first because the size is shown in the line below and FetchDownload uses
        // downloadSize as its upper bound.
        AskDownloadSize(record);
        Util::Printf("Downloading %s %s [%s]...\n", record.name.c_str(), record.version.ToString().c_str(),
                     Setup::SizeText(record.KnownDownloadSize()).c_str());
        temporary = WinUtil::CFileName::GetTemporaryDirectory(downloadSpaceNeeded, Setup::downloadExtension);
        if (temporary.empty())
            throw Util::Exception("Not enough space was found to create a temporary file.");
        source = temporary;
        // Holds the file while it is being fetched. The name matches those RemoveStaleDownloads
        // clears, so another setup starting now would otherwise delete it.
        held.Take(temporary);
        // Fetched before anything is written into the installation: a
        // download that fails leaves the installation as it was.
        try {
            FetchDownload(record, temporary);
        } catch (...) {
            unlink(temporary.c_str());
            throw;
        }
        // A lock belongs to the opened file, not to its name; the first hold stayed with the file
        // that was replaced. This one lasts until the function ends, after CommitRecord has
        // deleted the archive.
        held.Take(temporary);  // the download replaced the file held
    }
    CInstallRecord list(Util::FileName(TargetFolder(record), Setup::recordFileName));
    list.AddLine(CInstallRecord::HeaderLine());
    // Set before the first file is written, since a component that fails halfway may already have
    // changed the installation.
    installationChanged = true;
    try {
        InstallFiles(record, source, list);
    } catch (...) {
        // What was installed stays recorded; the temporary file goes.
        CommitRecord(list, temporary);
        throw;
    }
    CommitRecord(list, temporary);
    // An archive entry or a copied file may come without the execute bit. The lstat test leaves
    // links alone, because chmod would change the file a link points to.
    if (!record.program.empty()) {
        const Util::FileName program(installFolder, record.program);
        struct stat status;
        if (lstat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            chmod(program.c_str(), 0755);
    }
}

// Chooses by the source: an archive is unpacked, a real folder copied with all below it, and a
// single file copied under its own name. A downloadable component must be an archive; another kind
// is refused before anything is written.
void CSetupEngine::InstallFiles(CInstallInfo& record, const Util::FileName& source, CInstallRecord& list)
{
    const Util::FileName target = TargetFolder(record);
    if (record.IsDownloadable() && !record.IsZip())
        throw Util::Exception(Util::String::Format("Don't know how to process %s", record.file.c_str()).c_str());
    if (record.IsZip()) {
        InstallFromArchive(record, source, list);
    } else if (IsRealDirectory(source)) {
        CopyTree(source, target, list);
    } else {
        const Util::FileName destination(target, source.GetFileName());
        target.CreateDirectories();
        if (!CopyFileReplacing(source, destination))
            throw Util::Exception(
                Util::String::Format("Failed to copy %s to %s.", source.c_str(), destination.c_str()).c_str(), errno);
        // Reached only after the copy succeeded, so a failed copy adds no line.
        list.AddLine(destination.GetFullPath());
    }
}

void CSetupEngine::InstallFromArchive(CInstallInfo& record, const Util::FileName& source, CInstallRecord& list)
{
    CUnzipper archive(source.c_str());
    // An archive refused for a stated reason passes that reason on; one that merely did not open
    // gets the general message below.
    if (!archive.IsOpen() && !archive.GetRefusal().empty())
        throw Util::Exception(archive.GetRefusal().c_str());
    if (!archive.IsOpen())
        throw Util::Exception(Util::String::Format("Cannot open the archive %s.", record.file.c_str()).c_str());
    // An archive without entries is no failure: the component counts as installed, with nothing
    // but the header line in its list.
    if (!archive.GotoFirstFile())
        return;
    CUnzipper::FileInfo entry;
    do {
        // In a do loop, continue goes to the condition, so GotoNextFile still moves on and the
        // loop cannot stay at this entry.
        if (!archive.GetFileInfo(entry))
            continue;
        // An empty result marks a name that must not be used. That entry is reported and skipped,
        // and the others are still unpacked.
        const Util::String name = CUnzipper::SafeEntryName(entry.name);
        if (name.empty()) {
            Util::ReportError(Util::String::Format("Failed to create %s: the name leaves the installation folder.",
                                                   entry.name.c_str())
                                  .c_str());
            continue;
        }
        const Util::FileName destination =
            Util::FileName(installFolder, Util::FileName(record.installSubDir, name)).GetFullPath();
        // The running program is not unpacked over; its entry goes to a staged file that takes its
        // place later.
        if (IsOwnProgram(destination)) {
            // Staged beside the program, so the rename at setup's end stays on
            // one file system; an entry without Unix modes keeps the program's.
            const Util::FileName replacement = StageBeside(ownProgram);
            if (replacement.empty() || !archive.UnzipFile(replacement, replacement.GetDirectory(), ownProgram)) {
                Util::ReportError(
                    Util::String::FormatWithLastError("Failed to create %s", replacement.c_str()).c_str());
                if (!replacement.empty())
                    unlink(replacement.c_str());
            } else if (replacement.HasSameContent(destination)) {
                // The same content needs no replacement, so the staged file goes and no restart is
                // asked for.
                unlink(replacement.c_str());
            } else {
                ReplaceOwnProgramLater(replacement);
            }
        } else if (!archive.UnzipFile(destination, Util::FileName(installFolder).GetFullPath())) {
            Util::ReportError(Util::String::Format("Failed to create %s.\n%s", destination.c_str(),
                                                   archive.GetFailureReason().c_str())
                                  .c_str());
        }
        // The list gets the final name, never that of the staged file. An entry that failed is
        // listed as well; when the list is carried out, DeleteItem takes a missing file as already
        // gone.
        list.AddLine(destination);
    } while (archive.GotoNextFile());
}

Util::FileName CSetupEngine::StageBeside(const Util::FileName& target)
{
    // Named as partial files are, so that what a setup killed while writing
    // it left is cleared by the next installation or removal.
    try {
        // Creates the file so that its name is taken, and closes it at once, as callers write to
        // it by name. An empty name returned means failure, with the cause in errno.
        const Platform::MarkedTemporary staged = Platform::CreateMarkedTemporary(target.c_str());
        close(staged.fd);
        return Util::FileName(staged.path.string());
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return Util::FileName();
    }
}

void CSetupEngine::ReplaceOwnProgramLater(const Util::FileName& replacement)
{
    // Held until setup's end puts it in place, so that no clearing of
    // partial files takes it meanwhile.
    stagedPrograms.push_back(std::make_unique<Setup::DownloadHold>());
    // Each hold sits behind a pointer because DownloadHold cannot be copied or moved, which a
    // growing vector would need.
    stagedPrograms.back()->Take(replacement);
    if (!WinUtil::ReplaceFileAtRestart(replacement, ownProgram))
        Util::ReportError(Util::String::FormatWithLastError("Cannot record that %s replaces %s when setup ends.",
                                                            replacement.c_str(), ownProgram.c_str())
                              .c_str());
    restartNeeded = WinUtil::IsRestartPending();
    WriteUninstallEntry();
}

// Copies source into destination, calling itself for each sub-folder. An exception ends the whole
// copy, but lines already added stay in list, and InstallComponent still commits them.
void CSetupEngine::CopyTree(const Util::FileName& source, const Util::FileName& destination, CInstallRecord& list)
{
    // A false result is accepted when a real folder stands there already, as when a component is
    // installed again.
    if (!destination.CreateDirectories() && !IsRealDirectory(destination))
        throw Util::Exception(Util::String::FormatWithLastError("Error creating directory \"%s\" while copying from "
                                                                "\"%s\".\n",
                                                                destination.c_str(), source.c_str())
                                  .c_str());
    for (Util::FileName::FindIterator entry(source); !entry.AtEnd(); entry.Next()) {
        const Util::FileName target(destination, entry.name.GetFileName());
        struct stat status;
        // Links in the source are left out, and so are items that can no longer be examined.
        if (lstat(entry.name.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            continue;
        if (S_ISDIR(status.st_mode)) {
            CopyTree(entry.name, target, list);
        } else if (entry.name.GetFileName().CompareNoCase(Setup::recordFileName) == 0) {
            continue;  // the target's own record is written by the installation
        } else if (IsOwnProgram(target)) {
            if (entry.name.HasSameContent(target))
                continue;
            // The copy goes over the staged file by a replacement, so the hold is taken only
            // afterwards, in ReplaceOwnProgramLater.
            const Util::FileName replacement = StageBeside(ownProgram);
            if (!replacement.empty() && CopyFileReplacing(entry.name, replacement))
                ReplaceOwnProgramLater(replacement);
            else
                Util::ReportError(Util::String::FormatWithLastError("Error copying \"%s\" to \"%s\":\n",
                                                                    entry.name.GetFullPath().c_str(),
                                                                    replacement.c_str())
                                      .c_str());
        } else if (!CopyFileReplacing(entry.name, target)) {
            throw Util::Exception(Util::String::FormatWithLastError("Error copying \"%s\" to \"%s\":\n",
                                                                    entry.name.GetFullPath().c_str(), target.c_str())
                                      .c_str());
        }
        // A folder gets its line after the recursion, hence after its contents: a folder "a"
        // holding "x" gives "a/x" and then "a". Removal follows this order and so finds the folder
        // empty.
        list.AddLine(target.GetFullPath());
    }
}

namespace {

// The items a record lists, each line trimmed, empty and header lines left
// out; nothing when it cannot be read (said, unless it is gone).
std::optional<std::vector<Util::String>> ListedItems(const Util::FileName& record)
{
    // The two empty results differ: no value means the record could not be read and must be kept,
    // while an empty list means it names nothing and may go.
    std::string text;
    try {
        text = Platform::ReadBoundedFile(record.c_str(), CInstallRecord::kRecordFile);
    } catch (const Platform::FileRefused& refused) {
        if (refused.error() != ENOENT)
            Util::ReportError(refused.what());
        return std::nullopt;
    }
    std::vector<Util::String> items;
    std::istringstream in(text);
    for (std::string raw; std::getline(in, raw);) {
        Util::String line(raw);
        line.Trim();
        if (!line.empty() && line.front() != '#')
            items.push_back(line);
    }
    return items;
}

}  // namespace

// Deletes what one record lists but not the record itself, which CarryOutRecords does. A record
// that cannot be read gives false.
bool CSetupEngine::RemoveManifestFiles(const Util::FileName& recordFile)
{
    const auto items = ListedItems(recordFile);
    return items && RemoveListedItems(recordFile, *items, [] {});
}

// Works through the items in their order and goes on after a failure, so one file that cannot be
// deleted does not keep the others. The result is false when a deletion failed or could not be put
// off to setup's end.
bool CSetupEngine::RemoveListedItems(const Util::FileName& recordFile, const std::vector<Util::String>& items,
                                     const std::function<void()>& itemDone)
{
    bool result = true;
    for (const Util::String& line : items) {
        const Util::FileName item(recordFile.GetDirectory(), line);
        // Tested first, since the running program is not deleted now but recorded for deletion
        // when setup ends.
        if (IsOwnProgram(item)) {
            result &= WinUtil::DeleteFileAtRestart(item);
            ownDeletionWaits = true;
            restartNeeded = WinUtil::IsRestartPending();
        } else if (!IsInsideInstallFolder(item)) {
            // Does not make the result false, so such a line cannot keep its record from ever
            // being finished.
            Util::Warning("%s lies outside the installation folder and was not removed.", item.c_str());
        } else if (DeleteItem(item)) {
            RemoveEmptiedFolders(item);
        } else {
            result = false;
        }
        // Called for skipped and failed items too, so that the count in CarryOutRecords reaches
        // its total.
        itemDone();
    }
    return result;
}

namespace {

// The records below folder in the order the listing meets them (a folder's
// own before those of its sub-folders found after them), never through a link.
void CollectRecords(const Util::FileName& folder, std::vector<Util::FileName>& found, bool firstOnly)
{
    // With firstOnly the search stops at the first record: the test at the head of the loop also
    // ends the outer levels once an inner one has found it.
    for (Util::FileName::FindIterator entry(folder); !entry.AtEnd(); entry.Next()) {
        if (firstOnly && !found.empty())
            return;
        if (IsRealDirectory(entry.name))
            CollectRecords(entry.name, found, firstOnly);
        else if (CInstallRecord::IsRecord(entry.name))
            found.push_back(entry.name.GetFullPath());
    }
}

}  // namespace

Util::FileName CSetupEngine::FindManifest(const Util::FileName& folder)
{
    // An empty name means that no record lies below folder.
    std::vector<Util::FileName> found;
    CollectRecords(folder, found, true);
    return found.empty() ? Util::FileName() : found.front();
}

std::vector<Util::FileName> CSetupEngine::FindRecords(const Util::FileName& folder)
{
    std::vector<Util::FileName> found;
    CollectRecords(folder, found, false);
    return found;
}

bool CSetupEngine::CarryOutRecords(std::vector<Util::FileName> records, const std::function<void()>& afterItem)
{
    // The deepest first: a record's folder line then finds the folder emptied
    // of what the records below it listed.
    std::stable_sort(records.begin(), records.end(), [](const Util::FileName& a, const Util::FileName& b) {
        // Depth is the number of slashes: "/o/s/r" has 3 and goes before "/o/r" with 2. Records of
        // equal depth keep the order in which they were found.
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    std::vector<std::optional<std::vector<Util::String>>> listed;
    std::uint64_t total = 0;
    for (const Util::FileName& record : records) {
        // All lists are read before the first deletion, so the total is known from the start:
        // lists of 3 and 2 items make the first report 1 of 5. An unreadable record adds nothing.
        listed.push_back(ListedItems(record));
        total += listed.back() ? listed.back()->size() : 0;
    }
    // A record goes only once everything it lists is gone, so a run stopped
    // at any point leaves the next one every record it has not finished.
    std::uint64_t done = 0;
    bool complete = true;
    for (std::size_t at = 0; at < records.size(); ++at) {
        // The order of the tests matters: the record's own file is deleted only if its list was
        // read and each of its items was dealt with.
        const bool gone = listed[at] && RemoveListedItems(records[at], *listed[at], [&] {
                              Util::ReportProgress(++done, total);
                              afterItem();
                          }) && DeleteItem(records[at]);
        if (gone)
            RemoveEmptiedFolders(records[at]);
        // A record that fails stays for a later run and makes the result false, while the
        // remaining records are still carried out.
        complete = complete && gone;
    }
    return complete;
}
