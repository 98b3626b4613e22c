// What the pages, editors and product operations ask of the document: the
// products brought up to date, the automatic comms wiring, a source key given
// up, and identifying the product on a port.

#include "document/ConfigDoc.h"

#include "comms/OrletFile.h"
#include "foundation/Exception.h"
#include "foundation/Push.h"
#include "model/items/Item.h"
#include "model/products/DynamicTypes.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindow.h"
#include "model/products/ItemTreeView.h"
#include "model/products/MainWindowPages.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/system/BassConfig.h"
#include "model/system/Connection.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerWiring.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The product's comms connectors, in connector order.
CConnections CommsConnectors(const CProduct& product)
{
    CConnections comms;
    for (CConnection* connector : product.GetConnections())
        if (connector->IsComms())
            comms.push_back(connector);
    return comms;
}

// One comms link of the bus between two products other than loudspeakers.
struct CommsLink {
    CConnection* from;
    CConnection* to;
};

std::vector<CommsLink> BusLinks(const Util::Vector<CProduct*>& products)
{
    std::vector<CommsLink> links;
    for (CProduct* product : products) {
        if (!product || product->IsSpeaker())
            continue;
        for (CConnection* connector : CommsConnectors(*product))
            for (CConnection* peer : connector->GetConnections()) {
                const bool listed = std::any_of(links.begin(), links.end(), [&](const CommsLink& link) {
                    return link.from == peer && link.to == connector;
                });
                if (!listed && peer->GetProduct() && !peer->GetProduct()->IsSpeaker())
                    links.push_back({connector, peer});
            }
    }
    return links;
}

// The bus runs from the controller's first comms connector through every
// product with two comms connectors in the order they joined the system, so
// a product inserted later links to the free end of the chain and the links
// already made stay. A product with a single comms port takes the first free
// connector: the chain's end, then the chain's further connectors; when none
// is left, the last of them takes the chain's end over, as the bus has always
// reached the newest such product.
void LinkBusProducts(const Util::Vector<CProduct*>& products, CConnection* chainEnd)
{
    const CProduct* controller = chainEnd->GetProduct();
    CConnections spare;
    for (CProduct* product : products) {
        if (!product || product == controller || product->IsSpeaker() || product->IsSlavePatchBox())
            continue;
        const CConnections comms = CommsConnectors(*product);
        if (comms.size() < 2)
            continue;
        if (comms[0]->IsCompatibleWith(chainEnd))
            comms[0]->Connect(chainEnd, false);
        chainEnd = comms[1];
        spare.insert(spare.end(), comms.begin() + 2, comms.end());
    }
    spare.insert(spare.begin(), chainEnd);

    CConnection* waiting = nullptr;
    for (CProduct* product : products) {
        if (!product || product == controller || product->IsSpeaker() ||
            !product->GetProductType()->HasSingleCommsPort())
            continue;
        CConnection* output = product->GetConnections().Find(
            ConnectionKind::Comms, static_cast<std::uint32_t>(ConnectorFlag::Output));
        if (!output || output == chainEnd)
            continue;
        const auto free = std::find_if(spare.begin(), spare.end(), [output](CConnection* connector) {
            return connector != output && output->IsCompatibleWith(connector);
        });
        if (free != spare.end())
            output->Connect(*free, false);
        waiting = free == spare.end() ? output : nullptr;
    }
    if (waiting) {
        if (chainEnd->IsConnected())
            chainEnd->Disconnect();
        waiting->Connect(chainEnd, false);
    }
}

// Tells the user of every link the rewiring took from where it was.
void ReportMovedBusLinks(const std::vector<CommsLink>& before)
{
    Util::String text;
    const auto newPeers = [](const CConnection* connector, const CConnection* old) {
        Util::String names;
        for (const CConnection* peer : connector->GetConnections())
            if (peer != old && peer->GetProduct())
                names += Util::String::Format("; the %s is now linked to the %s",
                                              connector->GetProduct()->GetDefaultName().c_str(),
                                              peer->GetProduct()->GetDefaultName().c_str());
        return names;
    };
    for (const CommsLink& link : before) {
        if (link.from->IsConnectedTo(link.to))
            continue;
        text += Util::String::Format("The comms link between the %s and the %s was taken away%s%s.\n",
                                     link.from->GetProduct()->GetDefaultName().c_str(),
                                     link.to->GetProduct()->GetDefaultName().c_str(),
                                     newPeers(link.from, link.to).c_str(), newPeers(link.to, link.from).c_str());
    }
    if (!text.empty())
        Util::ReportWarning(text.c_str());
}

}  // namespace

void CConfigDoc::UpdateProducts(bool fromLoudspeakers, bool flag)
{
    CItem::CPushForceValid forceValidOff;
    if (fromLoudspeakers) {
        UpdateSpeakerSettings();
    } else {
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
            CBassConfig::Get(layout).ReadFromProduct();
        for (auto& place : SpeakerTable())
            for (CProduct* speaker : place)
                if (speaker)
                    speaker->ApplyDefaults(false, true);
    }
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        if (!*at || (*at)->IsSpeaker())
            continue;
        (*at)->ApplyDefaults(fromLoudspeakers, flag);
        // Setup menus that follow the analogue output and the Tessaro link read
        // their analogue output settings again after their defaults.
        if ((*at)->HasTypeFlag2(TypeFlags2::TessaroLink))
            (*at)->GetAnalogueOutputSettings();
    }
    // What describes the system follows the loudspeakers as they stand now:
    // a type changed since the last of its events reaches a save and a store.
    if (fromLoudspeakers)
        UpdateSystemFlags();
    // The defaults and the system may have moved a value out of the choices
    // it now has: the pages, a store and a save all take it settled.
    ValidateAllItems();
    IDiagramView& shell = GetDiagramView();
    if (!fromLoudspeakers && shell.HasDiagram())
        shell.PlaceSpeakerWindows();
}

void CConfigDoc::OnSystemChanged()
{
    ++changesNoted;
    settledChanges.reset();
    if (!autoWiringRunning)
        ClearAutoWiring();
}

bool CConfigDoc::AutoWire()
{
    if (autoWiringDone || autoWiringRunning)
        return false;
    // The first wiring after an open lays what no file holds: the document
    // opened stays the one last opened.
    const OpenedKept opened(*this, settleOpenedValues);
    struct Running {
        bool& flag;
        explicit Running(bool& flag) : flag(flag) { flag = true; }
        ~Running() { flag = false; }
    } running(autoWiringRunning);

    IDiagramView& diagram = GetDiagramView();
    // The wiring takes links away and makes them again, mostly as they were:
    // the diagram repaints what it changed once it is done.
    struct HeldRepaints {
        IDiagramView& diagram;
        explicit HeldRepaints(IDiagramView& diagram) : diagram(diagram) { diagram.HoldRepaints(true); }
        ~HeldRepaints() { diagram.HoldRepaints(false); }
    } held(diagram);
    ConnectCommsBus();
    IMainWindow& mainWindow = GetMainWindow();
    IMainWindowPages& pages = GetMainWindowPages();
    if (CProduct* controller = GetFirstProduct()) {
        RewireAllSpeakers();
        diagram.RedrawDiagram();
        controller->RefreshWindow();
    }
    UpdateInsertableSpeakerTypes();
    if (mainWindow.HasMainWindow())
        pages.UpdatePaletteTabs();
    autoWiringDone = true;
    return true;
}

void CConfigDoc::SettleProductValues()
{
    // Nothing changed since the last settling: nothing is walked either.
    if (settledChanges == CurrentChanges() || settlingProducts || !GetFirstProduct())
        return;
    const Util::Push<bool> settling(settlingProducts, true);
    // What the settling made itself (a tuner its owner's defaults make, the
    // values it wrote) is settled with the rest. A settling that fails counts
    // as done too: its failure is told once, and the next change tries again.
    struct Settled {
        CConfigDoc& doc;
        ~Settled() { doc.settledChanges = doc.CurrentChanges(); }
    } settled{*this};
    MakeUsedUserPresets();
    // The values the first settling after an open makes are the document's.
    const OpenedKept opened(*this, settleOpenedValues);
    // Paths, not items: the settling may make a preset's folder again.
    std::set<std::string> unchanged;
    if (settleOpenedValues)
        for (CItem* item = CItem::GetRoot(); item; item = item->Next())
            if (!item->IsModified())
                unchanged.insert(item->GetPath().c_str());
    UpdateProducts(true, true);
    // A page's data the settling took may have set a user preset in use: it
    // is made, and settled, now rather than at the next change.
    if (MakeUsedUserPresets())
        UpdateProducts(true, true);
    if (std::exchange(settleOpenedValues, false))
        for (CItem* item = CItem::GetRoot(); item; item = item->Next())
            if (unchanged.count(item->GetPath().c_str()))
                item->SaveRevertValue();
}

bool CConfigDoc::MakeUsedUserPresets()
{
    IItemTreeView& tree = GetItemTreeView();
    const bool shown = GetMainWindow().HasMainWindow();
    bool madeAny = false;
    for (CProduct* product : SystemProducts()) {
        auto* presets = dynamic_cast<CPresetProduct*>(product);
        if (!presets)
            continue;
        // The list may show the folder that is replaced: it lets go first.
        const auto letGo = [&tree, shown] {
            if (shown)
                tree.ShowFolder(nullptr);
        };
        if (!presets->MakeUsedUserPresets(letGo))
            continue;
        madeAny = true;
        if (shown)
            tree.RefreshPropertyTree();
    }
    return madeAny;
}

void CConfigDoc::ConnectCommsBus()
{
    const Util::Vector<CProduct*> products = SystemProducts();
    CProduct* controller = GetFirstProduct();
    const std::vector<CommsLink> before = BusLinks(products);
    for (CProduct* product : products) {
        if (!product || product == controller || product->IsSpeaker())
            continue;
        for (CConnection* connector : product->GetConnections()) {
            if (!connector->IsComms() || !connector->IsConnected())
                continue;
            const CProduct* peer = connector->GetConnections().front()->GetProduct();
            if (!peer || !peer->IsSpeaker())
                connector->Disconnect();
        }
    }

    const CConnections controllerComms = controller ? CommsConnectors(*controller) : CConnections();
    if (!controllerComms.empty())
        LinkBusProducts(products, controllerComms.front());
    ReportMovedBusLinks(before);
}

void CConfigDoc::ApplyPexilKey(int key)
{
    if (key < 0 || key >= kSourceKeyCount)
        return;
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        CProduct* product = *at;
        if (!product || product->IsSpeaker() || !product->GetSourcesItem())
            continue;
        for (std::uint32_t kind : product->SourceInputKinds())
            product->SetInput(key, kind, nullptr);
    }
}

const CProductType* CConfigDoc::IdentifyPort(const Util::String& port)
{
    if (MFCUtil::COrletFile::IsSimulated())
        return nullptr;
    try {
        MFCUtil::COrletFile link;
        link.Open(port.c_str(), false, false);
        const Util::ProductID identity = link.GetProductID();
        link.Close(true);
        return FindProductTypeByIdentity(identity);
    } catch (const Util::Exception&) {
        return nullptr;
    }
}

Util::String CConfigDoc::GetControllerTypeName() const
{
    const CProduct* controller = GetFirstProduct();
    return CProductType::GetName(controller ? controller->GetProductType() : nullptr);
}

void CConfigDoc::WarnMissingRoomCorrectionData()
{
    GetModelRoomCorrection().WarnMissingData();
}

void CConfigDoc::ConnectToProduct(CProduct*, const Util::String&, bool)
{
    throw Util::Exception("No product was detected.");
}
