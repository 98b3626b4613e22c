#pragma once

// CSetupEngine: setup's work without windows. It holds the setup program's
// settings (install folder, user, the four install choices, the mode, ...) and
// carries out reading the component manifests, installing the selected
// components, registering them and removing an installation. The application
// object derives from it; the wizard's progress pages call these operations on
// their worker thread. Questions go through the current report stream's Ask.

#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/RegistryKey.h"
#include "foundation/String.h"
#include "foundation/Version.h"
#include "foundation/XML.h"
#include "setup/engine/DownloadClient.h"
#include "setup/engine/InstallRecord.h"
#include "platform/InstallFolders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInstallInfo;

namespace Setup {
class DownloadHold;

inline constexpr const char* appPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr const char* uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* componentsKey = "SOFTWARE\\Orvane\\Components\\";
inline constexpr const char* uninstallEntryName = "Orvane Software";
inline constexpr const char* makerWord = "Orvane";
inline constexpr const char* setupAppPathName = "OrvaneSetup.exe";
inline constexpr const char* folderRemoverName = "Purgill";
inline constexpr const char* setupCopyName = "setup";
// The start-menu entry that removes the installation ("setup -u").
inline constexpr const char* removeEntryName = "Remove Orvane Software";
// The one main menu category of every entry of the installation, so that a
// menu without the installation's own folder shows them together rather than
// under "Other".
inline constexpr const char* menuCategory = "AudioVideo";
// The resource number of the Uninstall entry's template.
inline constexpr int uninstallTemplateResource = 242;

}  // namespace Setup

class CSetupEngine {
public:
    enum Mode : int { MODE_INSTALL = 0, MODE_REMOVE = 1, MODE_MAINTENANCE = 2, MODE_HIDDEN_CHECK = 3, MODE_CHECK_NOW = 4 };

    CSetupEngine();
    virtual ~CSetupEngine();
    CSetupEngine(const CSetupEngine&) = delete;
    CSetupEngine& operator=(const CSetupEngine&) = delete;

    // Application services.
    // A macro's name ("%USER%") and the text that stands for it.
    struct Macro {
        const char* name;
        Util::String value;
    };
    void ExpandMacros(Util::String& text) const;
    // ExpandMacros with every value XML-escaped, for texts that are parsed as
    // XML: each value reads back from them byte for byte. The macros of more
    // are expanded in the same pass, after the others.
    void ExpandMacrosForXml(Util::String& text, const std::vector<Macro>& more = {}) const;
    void ConnectInternet();
    void FindInstallation();
    // The folder an Uninstall entry names as the installation's, as it was
    // installed into (an entry of an earlier version is read too).
    static Util::String RegisteredFolder(const WinUtil::CRegistryKey& entry);
    int CountLocalComponents() const;
    int CountDownloadableComponents() const;
    static void RemoveEmptyFolders(const Util::FileName& folder);

    // Component manifests: small, whether local or downloaded; anything larger is not one.
    static constexpr Platform::FileKind kManifestFile{"component list", std::uint64_t(4) << 20};
    void LoadManifest(const Util::FileName& manifest, bool local);

    // The update check (the check page's operation, run on its worker): the
    // update area's "components.xml" (or the "-w" folder's) becomes the
    // downloadable tree. A failed download asks Retry or Cancel (Cancel
    // throws); without askToRetry it throws at once.
    void CheckForUpdates(bool askToRetry = true);
    // The first downloadable component (pre-order) whose manifest version is
    // greater than its installed version; null when there is none.
    CInstallInfo* FindNewerDownloadable() const;
    // The update server is asked the download size of a component of its
    // list only when a page shows it: the wizard's pages ask from a worker
    // (Setup::DownloadSizeAsker) the file at ServerPath; the installation
    // asks here, on its worker, for its "Downloading" line and the download's
    // limit. Each record is asked once; a cancel of the thread's token ends
    // the request with Util::CancelException and leaves the record unasked.
    Util::String ServerPath(const CInstallInfo& record) const;
    void AskDownloadSize(CInstallInfo& record);

    // Installing.
    void InstallAll();
    void InstallComponent(CInstallInfo& record);
    void CopyTree(const Util::FileName& source, const Util::FileName& destination, CInstallRecord& record);
    bool RemoveManifestFiles(const Util::FileName& record);
    // The first installation record below folder (CInstallRecord::IsRecord),
    // or an empty name; never through a link.
    static Util::FileName FindManifest(const Util::FileName& folder);
    // Every installation record below folder.
    static std::vector<Util::FileName> FindRecords(const Util::FileName& folder);
    // Deletes what each record lists, then the record once all it lists is
    // gone, reporting progress; afterItem follows each item. True when every
    // record went.
    bool CarryOutRecords(std::vector<Util::FileName> records, const std::function<void()>& afterItem);

    // Registration.
    void WriteRegistry(const Util::XMLElement& element, WinUtil::CRegistryKey& key);
    void PostInstall(CInstallInfo& record);
    void WriteUninstallEntry();
    void PurgeUninstallEntries();
    WinUtil::CFileName GetStartMenuFolder(bool allUsers) const;
    static WinUtil::CFileName GetProgramFilesFolder(bool common);
    // The folder a new installation goes to unless the user picks another.
    static Util::FileName GetDefaultInstallFolder();
    static WinUtil::CFileName GetAssociatedProgram(const Util::String& extension);

    // Removal.
    void Uninstall();
    // What a removal stopped part-way leaves to the user.
    Util::String StoppedRemovalText() const;

    // Whether folder may receive an installation (or be emptied by removal):
    // never "/", the home folder, an install-folder root or the temporary folder.
    static bool IsUsableInstallFolder(const Util::FileName& folder);
    // Why a folder as the user gave it cannot be written into the
    // installation's records and read back byte for byte, as a clause that
    // follows "cannot be used as an installation folder:"; empty when it can.
    static Util::String InstallFolderNameFault(const Util::String& typed);
    // The longest installation folder: room is left below it for the paths of
    // the files installed there within the system's limit (PATH_MAX).
    static constexpr std::size_t mostInstallFolderBytes = 1024;
    // The all-users or the current user's folders.
    static Platform::InstallFolders InstallFoldersFor(bool forAllUsers);

    // The fields of the setup program.
    int allUsers = 0;
    Util::String startMenuName = "Orvane";
    bool createStartMenuEntries = true;
    bool registerPrograms = true;
    bool writeUninstallEntry = true;
    bool writeRegistryBlocks = true;
    int mode = MODE_INSTALL;
    Util::String user;
    Util::String company;
    bool startAtOnce = false;
    WinUtil::CFileName installFolder;
    WinUtil::CFileName ownProgram;
    bool restartNeeded = false;
    WinUtil::CFileName localFolder;
    WinUtil::CFileName manifest;
    bool checkWeb = true;
    Util::String licenceText;

    // Where the update area is, and the seams to the network and other programs.
    Util::String updateHost;
    Util::String basePath = "download/";
    Setup::IDownloadClient* downloadClient = nullptr;
    Setup::IProgramStarter* programStarter = nullptr;
    // The version setup's own copy is compared with (the running program's by default).
    Util::Version ownVersion;
    // What the last removal leaves on the computer: the install folder's
    // entries that stay after the folder remover has run, or the folder itself
    // when no folder remover runs. Empty when everything goes.
    std::vector<Util::String> leftBehind;
    // Whether the last removal took every file that setup's records list:
    // what stays then is not the software.
    bool softwareRemoved = false;
    // Whether the last removal found no installation record in the folder
    // (and no earlier removal had carried them out): it removed no file there.
    bool recordMissing = false;
    // The folders outside the install folder that the last removal kept because
    // other programs keep files in them, and setup's note that names them for
    // a later removal with the folders that hold it (see CreatedFolders.h).
    // Empty when none stays.
    std::vector<Util::String> keptForOthers;
    std::vector<Util::String> setupNoteKept;
    // Whether the last installation run began to write a component into the
    // installation: a run that failed before it did changed nothing.
    bool installationChanged = false;

private:
    // A desktop entry in the start-menu folder, showing the icon named; false
    // when there is none.
    bool CreateStartMenuShortcut(const Util::String& name, const Util::String& target,
                                 const Util::String& workingFolder, const Util::String& description,
                                 const std::string& icon, const char* arguments = nullptr,
                                 const std::vector<std::string>& mimeTypes = {}) const;
    // Whether a stored path is the install folder or lies below it.
    bool MatchesInstallFolder(const Util::String& text) const;
    void ReplaceMacros(Util::String& text, bool escape, const std::vector<Macro>& more = {}) const;
    Util::FileName TargetFolder(const CInstallInfo& record) const;
    void FetchDownload(CInstallInfo& record, const Util::FileName& temporary);
    void InstallFiles(CInstallInfo& record, const Util::FileName& source, CInstallRecord& list);
    void InstallFromArchive(CInstallInfo& record, const Util::FileName& source, CInstallRecord& list);
    void ReplaceOwnProgramLater(const Util::FileName& replacement);
    // Deletes the items a record lists (setup's own program when it ends);
    // itemDone follows each. True when every one went.
    bool RemoveListedItems(const Util::FileName& record, const std::vector<Util::String>& items,
                           const std::function<void()>& itemDone);
    // Setup's own new programs, held from their staging until setup ends.
    std::vector<std::unique_ptr<Setup::DownloadHold>> stagedPrograms;
    // A new empty file beside target, named as a partial file
    // (Platform::CreateMarkedTemporary); empty on failure.
    static Util::FileName StageBeside(const Util::FileName& target);
    void WriteSystemEntries();
    void RemoveSystemEntries();
    void RemoveEmptyKeys();
    void CopyOwnProgram();
    bool IsOwnProgram(const Util::FileName& file) const;
    bool IsInsideInstallFolder(const Util::FileName& item) const;
    void ClearLegacyFolder();
    void WriteStartMenu(const CInstallInfo& record, const Util::XMLElement& block);
    // True when the folder remover was started.
    bool StartFolderRemover();
    void ReportWhatStays(bool removerStarted);
    void ReportFoldersKeptForOthers();
    // Whether the Uninstall entry names the install folder as the installation's.
    bool IsRegisteredInstallFolder() const;
    // Whether the removal under way has left setup's own program to go when
    // setup ends: a stop is no longer taken then.
    bool ownDeletionWaits = false;
    // The desktop's ties, the system's entries and the files of the
    // installation (Uninstall without the registry).
    void RemoveInstallation(bool usable, bool earlierStopped, const std::function<void()>& stopWhenAsked);
    // The value of the Uninstall entry that a removal under way sets.
    static constexpr const char* removalBegunValue = "RemovalBegun";
    // Marks the registered installation's removal as begun; true (and said)
    // when an earlier removal had marked it and was stopped before its end.
    bool MarkRemovalBegun();
    // The folder the install folder leads to when it is a link to a folder;
    // otherwise the install folder itself.
    Util::FileName InstallFolderReached() const;
    // After item went: the folders above it, below the install folder, that
    // are left empty.
    void RemoveEmptiedFolders(const Util::FileName& item) const;
    // The install folder, when it is empty; a link named as the install folder
    // goes with the folder it leads to.
    void RemoveInstallFolderIfEmpty() const;
    // App Paths entries and document types that lead into the install folder.
    void RemoveRegistryEntries();
    // The maker's Uninstall entries.
    void RemoveUninstallEntries();
};

namespace Setup {
// The maker's web site, in the Uninstall entry's links.
inline constexpr const char* makerWebSite = "https://www.orvane.example";
}  // namespace Setup
