/*
 * Fetches the download sizes of components in the background and writes them into their records.
 * Want and WantSelected register records through Wait, which groups them by server path so that
 * one question serves all that share it; the asker's answers are posted to this object's thread,
 * where Answer fills in the records and then calls the owner's callback. The records are held by
 * pointer, so Stop has to be called before any that still wait are destroyed.
 */
#include "setup/wizard/DownloadSizeRequests.h"

#include "setup/app/SetupApp.h"
#include "setup/engine/DownloadSizeAsker.h"
#include "setup/engine/InstallInfo.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Setup {

CDownloadSizeRequests::CDownloadSizeRequests(std::function<void()> answered) : answered(std::move(answered)) {}

CDownloadSizeRequests::~CDownloadSizeRequests()
{
    Stop();
}

// Gives nothing when there is no question to put: the size is settled already or is taken from an
// earlier answer. Otherwise the record joins those waiting, and the result tells whether the path
// was waiting before.
std::optional<CDownloadSizeRequests::Waiting> CDownloadSizeRequests::Wait(CInstallInfo& record)
{
    // Local components, and those of a "-w" folder, have their sizes already.
    if (record.downloadSizeAsked || !record.isComponent)
        return std::nullopt;
    CSetupApp& app = CSetupApp::Get();
    if (!app.downloadClient) {
        app.AskDownloadSize(record);  // no server to ask: not known, at once
        return std::nullopt;
    }
    Util::String path = app.ServerPath(record);
    if (const auto answered = answers.find(path); answered != answers.end()) {
        record.downloadSize = answered->second;
        record.downloadSizeAsked = true;
        return std::nullopt;
    }
    std::vector<CInstallInfo*>& records = waiting[path];
    // Has to be read before the record is added, as the list is never empty afterwards.
    const bool before = !records.empty();
    if (std::find(records.begin(), records.end(), &record) == records.end())
        records.push_back(&record);
    return Waiting{std::move(path), before};
}

DownloadSizeAsker& CDownloadSizeRequests::Asker()
{
    if (!asker) {
        CSetupApp& app = CSetupApp::Get();
        asker = std::make_unique<DownloadSizeAsker>(
            *app.downloadClient, app.updateHost, [this](const Util::String& asked, std::int64_t size) {
                // The queued call runs Answer in this object's thread, so the maps need no lock;
                // Qt drops the call if the object is gone by then.
                QMetaObject::invokeMethod(this, [this, asked, size] { Answer(asked, size); }, Qt::QueuedConnection);
            });
    }
    return *asker;
}

void CDownloadSizeRequests::Want(CInstallInfo& record, bool first)
{
    // A path already waiting is asked for again only when it is to come first.
    if (const std::optional<Waiting> wait = Wait(record); wait && (first || !wait->before))
        Asker().Ask(wait->path, first);
}

void CDownloadSizeRequests::WantSelected(CInstallInfo& root)
{
    std::vector<Util::String> paths;
    ForEachRecord(root, [&](CInstallInfo& record) {
        if (!record.isComponent || !record.selected)
            return;
        if (std::optional<Waiting> wait = Wait(record); wait && !wait->before)
            paths.push_back(std::move(wait->path));
    });
    // All new paths go in one call, and no asker is created when there are none.
    if (!paths.empty())
        Asker().Ask(paths);
}

void CDownloadSizeRequests::Stop()
{
    asker.reset();
    // An answer already on its way finds nothing waiting for it, and the
    // page is not told of answers it no longer shows.
    waiting.clear();
    answers.clear();
    // Also silences a notice that is already queued, which tests this flag when it runs.
    toldDue = false;
}

void CDownloadSizeRequests::Answer(const Util::String& path, std::int64_t size)
{
    const auto found = waiting.find(path);
    if (found == waiting.end())
        return;
    for (CInstallInfo* record : found->second) {
        record->downloadSize = size;
        record->downloadSizeAsked = true;
    }
    waiting.erase(found);
    // Kept so that a later record with the same path is filled in by Wait without another request.
    answers.emplace(path, size);
    // Answers that came together are told once, after the last of them.
    if (toldDue)
        return;
    // With three answers queued, the first posts the notice behind the other two, so answered()
    // runs once, when all three are stored.
    toldDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!toldDue)
                return;
            // Cleared before the callback, so that an answer handled from then on posts a notice
            // of its own.
            toldDue = false;
            answered();
        },
        Qt::QueuedConnection);
}

}  // namespace Setup
