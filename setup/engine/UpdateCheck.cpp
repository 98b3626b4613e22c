/*
 * Checks the update server for installable components and answers questions about what it offers.
 * CheckForUpdates replaces the downloadable root and loads a manifest, either from a local folder
 * or from a temporary download that is deleted on the way out. FindNewerDownloadable then searches
 * that root, so its answer depends on the last check. Sizes are asked one record at a time and
 * kept in the record.
 */
#include "setup/engine/SetupEngine.h"

#include "foundation/Exception.h"
#include "foundation/MessageBoxTypes.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "foundation/Timing.h"
#include "setup/engine/DownloadHold.h"
#include "setup/engine/InstallInfo.h"

namespace {

constexpr const char* webManifestName = "components.xml";
constexpr std::uint64_t checkSpaceNeeded = 10000;

// Deletes the file when the scope ends, however it ends.
class DeleteManifestOnExit {
public:
    explicit DeleteManifestOnExit(const Util::FileName& file) : file(file) {}
    ~DeleteManifestOnExit() { file.Delete(); }
    DeleteManifestOnExit(const DeleteManifestOnExit&) = delete;
    DeleteManifestOnExit& operator=(const DeleteManifestOnExit&) = delete;

private:
    // A reference, not a copy, so the named file object must outlive the guard.
    const Util::FileName& file;
};

}  // namespace

void CSetupEngine::CheckForUpdates(bool askToRetry)
{
    ConnectInternet();
    Util::GetCurrentStream().PrintLine("Checking for installable components...");
    Setup::ReplaceDownloadableRoot("Remote Components");
    if (!localFolder.empty()) {
        LoadManifest(Util::FileName(localFolder, webManifestName), false);
    } else {
        const WinUtil::CFileName temporary =
            WinUtil::CFileName::GetTemporaryDirectory(checkSpaceNeeded, Setup::listDownloadExtension);
        if (temporary.empty())
            throw Util::Exception("Not enough space was found to create a temporary file.");
        // Declared before the hold, so it is destroyed after it: the hold ends first, then the
        // file is deleted, also when an exception leaves this block.
        DeleteManifestOnExit cleanup(temporary);
        // Held while this check uses it: what a killed check left is cleared.
        Setup::DownloadHold held;
        held.Take(temporary);
        Setup::DownloadLimits limits;
        limits.maxBytes = kManifestFile.maxBytes;
        const Util::String path = basePath + webManifestName;
        // A missing client counts as a failed download and takes the same path. Whatever a failed
        // attempt left is deleted before the next one starts.
        while (!downloadClient || !downloadClient->Download(updateHost, path, temporary, 0, limits)) {
            temporary.Delete();
            const unsigned style = WinUtil::MB_RETRYCANCEL | WinUtil::MB_ICONEXCLAMATION;
            const Util::String question = "Failed to access the Orvane web site update area.\n" +
                                          Setup::DownloadFailureAdvice(downloadClient);
            // Without askToRetry the first failure throws at once, with the text the user would
            // have been asked.
            if (!askToRetry || Util::GetCurrentStream().Ask(question.c_str(), "Download Error", style) != WinUtil::IDRETRY)
                throw Util::Exception(question.c_str());
        }
        held.Take(temporary);  // the download replaced the file held
        // No size is asked here: a page asks those it shows, as it shows them.
        LoadManifest(temporary, false);
    }
    Util::ReportProgress(40, 100);
    WinUtil::Delay(1000 * 1000);
}

// Returns the first match in walk order, not the one with the highest version, or null when there
// is none. The callback cannot stop the walk, so the test of newer keeps later matches from
// replacing the first. The pointer leads into the tree that CheckForUpdates replaces.
CInstallInfo* CSetupEngine::FindNewerDownloadable() const
{
    CInstallInfo* newer = nullptr;
    Setup::ForEachRecord(Setup::GetDownloadableRoot(), [&newer](CInstallInfo& record) {
        if (!newer && record.isComponent && record.version > record.installedVersion)
            newer = &record;
    });
    return newer;
}

Util::String CSetupEngine::ServerPath(const CInstallInfo& record) const
{
    // Joined without a separator, so basePath must bring its own.
    return basePath + Util::String(record.file);
}

void CSetupEngine::AskDownloadSize(CInstallInfo& record)
{
    if (record.downloadSizeAsked)
        return;
    const std::int64_t size = downloadClient ? downloadClient->GetFileSize(updateHost, ServerPath(record)) : -1;
    record.downloadSize = size;
    // Set for a failed answer too: with no client the size stays -1 and is not asked again.
    record.downloadSizeAsked = true;
}
