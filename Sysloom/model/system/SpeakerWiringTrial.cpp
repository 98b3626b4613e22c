#include "model/system/SpeakerWiringTrial.h"

#include "model/products/ModelDocument.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <utility>

namespace SpeakerTrial {

// Answers as the shell it stands for and shows nothing.
class QuietShell : public CHeadlessShell {
public:
    explicit QuietShell(IModelShell& real) : real(real) {}
    bool HasProductWindow(const CProduct& product) const override { return real.HasProductWindow(product); }
    bool HasMainWindow() const override { return real.HasMainWindow(); }
    int GetPageCount() const override { return real.GetPageCount(); }
    bool HasDiagram() const override { return real.HasDiagram(); }
    bool GetViewOption(ViewOption option) const override { return real.GetViewOption(option); }
    bool UseMetricUnits() const override { return real.UseMetricUnits(); }
    bool IsDeveloperMode() const override { return real.IsDeveloperMode(); }
    bool IsUiThread() const override { return real.IsUiThread(); }
    // Work handed over from within a trial still goes to the window's thread.
    void RunOnUiThread(const std::function<void()>& work) override { real.RunOnUiThread(work); }

private:
    IModelShell& real;
};

// Answers as the document it stands for and records nothing.
class QuietDocument : public CHeadlessDocument {
public:
    explicit QuietDocument(IModelDocument& real) : real(real) {}
    bool IsUpdateInProgress() const override { return real.IsUpdateInProgress(); }
    Util::String GetControllerTypeName() const override { return real.GetControllerTypeName(); }
    Util::String GetCommPort() const override { return real.GetCommPort(); }

private:
    IModelDocument& real;
};

}  // namespace SpeakerTrial

namespace {

// Every link of the system from each of its ends, sorted, each once.
using LinkSet = std::vector<std::pair<const CConnection*, const CConnection*>>;

// A link between two listed products is entered twice, as (a, b) from one end and (b, a) from the
// other. Null is accepted because the loudspeaker table is passed on entry by entry, unchecked.
void AddLinks(const CProduct* product, LinkSet& links)
{
    if (!product)
        return;
    for (const CConnection* connector : product->GetConnections())
        for (const CConnection* peer : connector->GetConnections())
            links.emplace_back(connector, peer);
}

LinkSet SystemLinks()
{
    LinkSet links;
    for (const CProduct* product : SystemProducts())
        AddLinks(product, links);
    for (const auto& place : SpeakerTable())
        for (const CProduct* speaker : place)
            AddLinks(speaker, links);
    // Sorting makes two snapshots comparable whatever order the links were laid in. It also brings
    // equal pairs together, which unique needs, since a loudspeaker may be met both in the product
    // list and in the table.
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

// Trials nest on each thread apart, as their stand-ins do.
thread_local int depth = 0;

}  // namespace

struct CTrialWiringScope::Saved {
    Saved() : shell(GetModelShell()), document(GetModelDocument()), quietShell(shell), quietDocument(document) {}
    IModelShell& shell;
    IModelDocument& document;
    SpeakerTrial::QuietShell quietShell;
    SpeakerTrial::QuietDocument quietDocument;
    LinkSet links;
    IModelShell* replacedShell = nullptr;
    IModelDocument* replacedDocument = nullptr;
};

CTrialWiringScope::CTrialWiringScope()
{
    if (depth++ > 0)
        return;
    saved = std::make_unique<Saved>();
    saved->links = SystemLinks();
    saved->replacedShell = SetModelShellForThisThread(&saved->quietShell);
    saved->replacedDocument = SetModelDocumentForThisThread(&saved->quietDocument);
}

CTrialWiringScope::~CTrialWiringScope()
{
    --depth;
    // Only the outermost trial has something to undo, so scopes must end in reverse order and on
    // the thread that began them.
    if (!saved)
        return;
    SetModelShellForThisThread(saved->replacedShell);
    SetModelDocumentForThisThread(saved->replacedDocument);
    // A trial that put each link back as it was leaves the diagram and the modified mark alone.
    if (SystemLinks() != saved->links) {
        saved->shell.RedrawDiagram();
        saved->document.SetModifiedFlag(true);
    }
}

CProductLinksKept::CProductLinksKept()
{
    for (const CProduct* product : SystemProducts())
        for (CConnection* connector : product->GetConnections())
            for (CConnection* peer : connector->GetConnections())
                if (peer->GetProduct() && !peer->GetProduct()->IsSpeaker() && connector < peer)
                    links.emplace_back(connector, peer);
}

// The links are held as plain addresses, so their connectors must still exist at this call. Links
// still standing are skipped, and links added since are left in place.
void CProductLinksKept::RestoreMissing() const
{
    for (const auto& [connector, peer] : links)
        if (!connector->IsConnectedTo(peer))
            connector->Connect(peer, false);
}
