#include "model/products/Product.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Push.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/ModelDocument.h"
#include "model/products/DiagramView.h"
#include "model/products/DiagramWindows.h"
#include "model/products/ItemTreeView.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ProductWatch.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerWiring.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace {

// True while a controller takes the whole system with it, once every Falvo
// has let go of its tuner part: no product that goes then is one held.
bool wholeSystemGoing = false;

// A product leaves the system list. A whole system goes from its last product
// down, so the product is looked for from the end.
void LeaveSystemList(Util::Vector<CProduct*>& products, const CProduct* product)
{
    const auto at = std::find(products.rbegin(), products.rend(), product);
    if (at != products.rend())
        products.erase(std::next(at).base());
}

}  // namespace

CProduct::CProduct(const CProductType* type, std::size_t imageSize)
    : identity("product"), name(CProductType::GetName(type)), type(type), image(imageSize)
{
    Util::Check(type != nullptr);
    if (type) {
        connections.CopyFrom(type->GetConnections());
        for (CConnection* connection : connections)
            connection->SetProduct(this);
    }
    if (!IsSpeaker())
        SystemProducts().push_back(this);
    LoadDefinition();
}

void CProduct::LoadDefinition()
{
    CItem::CPushForceValid forceValid;
    const Util::String fileName = type ? Util::String(type->GetFileName()) : Util::String();
    if (fileName.empty())
        return;
    CItem* globalRoot = CItem::GetRoot();
    if (!globalRoot)
        globalRoot = CItem::CreateRoot("");
    try {
        // The loader puts the global root back as it was when the load fails.
        CItem::LoadDefinitionFile(this, "ovl\\" + fileName, globalRoot, &image);
    } catch (const Util::Exception& error) {
        rootItem = nullptr;
        Util::ReportError(error.what());
        return;
    }
    if (rootItem)
        GetItemTreeView().AddToItemTree(*rootItem);
}

CProduct::~CProduct()
{
    // Destroy has told the watches as the teardown began; a product deleted
    // without it (never by the model), or a watch made since, is told now.
    CProductWatch::TellGoing(*this);
    // A product deleted without its teardown still gives its connectors back.
    if (!tornDown) {
        for (CConnection* connection : connections)
            connection->SetProduct(nullptr);
        connections.DeleteAll();
        LeaveSystemList(SystemProducts(), this);
        if (rootItem)
            DeleteItemTree(rootItem);
    }
}

void CProduct::Destroy(CProduct* product)
{
    if (!product)
        return;
    // Deleted on every way out: a teardown that throws has already unlinked it.
    const auto remove = [](CProduct* gone) { delete gone; };
    const std::unique_ptr<CProduct, decltype(remove)> doomed(product, remove);
    product->TearDown();
}

void CProduct::TearDown()
{
    if (tornDown)
        return;
    tornDown = true;
    // What holds the product lets go of it while it is whole.
    CProductWatch::TellGoing(*this);
    IDiagramWindows& windows = GetDiagramWindows();
    IDiagramView& diagram = GetDiagramView();
    IMainWindow& mainWindow = GetMainWindow();
    IItemTreeView& tree = GetItemTreeView();
    IMainWindowPages& pages = GetMainWindowPages();
    SystemState& system = GetSystemState();

    // A Falvo whose tuner part this is lets go of it.
    if (!wholeSystemGoing)
        for (CProduct* product : Util::Vector<CProduct*>(system.products))
            if (product != this && product->GetTunerProduct() == this)
                product->SetTunerProduct(nullptr, false);

    // A failing window still lets the product leave the system; the failure
    // is passed on once it has.
    std::exception_ptr windowFailure;
    try {
        if (windows.HasProductWindow(*this))
            windows.DestroyProductWindow(*this);
    } catch (...) {
        windowFailure = std::current_exception();
    }
    connections.DisconnectAll();

    if (IsController()) {
        // The whole system goes with its controller: the links the user was
        // shown go with their products, not by a change of the wiring.
        ForgetSpeakerLinksShown();
        for (int key = 0; key < kSourceKeyCount; ++key)
            FreeSourceKey(key);
        // Every Falvo lets go of its tuner part first, so that no product is
        // held as it goes (a tuner part two Falvos held goes once).
        const Util::Push<bool> going(wholeSystemGoing, true);
        std::vector<CProduct*> tuners;
        for (CProduct* product : system.products)
            if (CProduct* tuner = product->GetTunerProduct()) {
                product->SetTunerProduct(nullptr, false);
                tuners.push_back(tuner);
            }
        std::sort(tuners.begin(), tuners.end());
        tuners.erase(std::unique(tuners.begin(), tuners.end()), tuners.end());
        for (CProduct* tuner : tuners)
            Destroy(tuner);
        for (auto& place : system.speakers) {
            for (CProduct*& speaker : place) {
                CProduct* doomed = speaker;
                speaker = nullptr;
                Destroy(doomed);
            }
        }
        while (system.products.size() > 1 && system.products.back() != this)
            Destroy(system.products.back());
    }

    if (!IsSpeaker())
        LeaveSystemList(system.products, this);

    ReleaseCardConnectors();
    for (CConnection* connection : connections)
        connection->SetProduct(nullptr);
    connections.DeleteAll();

    if (IsSpeaker())
        GetModelDocument().UpdateSystemFlags();

    const int key = GetSourceIndex();
    if (key != kNoSourceKey)
        FreeSourceKey(key);

    if (mainWindow.HasMainWindow()) {
        pages.RemovePagesOf(*this);
        if (rootItem)
            tree.RemoveFromItemTree(*rootItem);
        diagram.RedrawDiagram();
    }
    tasks.clear();

    if (rootItem) {
        DeleteItemTree(rootItem);
        rootItem = nullptr;
        if (mainWindow.HasMainWindow())
            tree.RefreshPropertyTree();
    }

    GetModelDocument().OnSystemChanged();
    if (windowFailure)
        std::rethrow_exception(windowFailure);
}

void CProduct::FreeSourceKey(int key)
{
    UpdateSourceItems(key, false);
}

void CProduct::AdoptItemType(CItemType* itemType)
{
    ownedItemTypes.emplace_back(itemType);
}

bool CProduct::HasWindow() const
{
    return GetDiagramWindows().HasProductWindow(*this);
}

void CProduct::RefreshWindow()
{
    if (!HasWindow())
        return;
    try {
        GetDiagramWindows().RefreshProductWindow(*this);
    } catch (...) {
        // A window that cannot measure itself keeps its size.
    }
}

void CProduct::RemoveConnection(CConnection* connection)
{
    auto found = std::find(connections.begin(), connections.end(), connection);
    if (found == connections.end())
        return;
    connections.erase(found);
    connection->SetProduct(nullptr);
    delete connection;
    RefreshWindow();
}

bool CProduct::IsController() const
{
    const auto& products = SystemProducts();
    return !products.empty() && products.front() == this;
}

int CProduct::GetSourceIndex() const
{
    const auto& sources = SystemSources();
    for (int key = 0; key < kSourceKeyCount; ++key)
        if (sources[key].used && sources[key].product == this)
            return key;
    return kNoSourceKey;
}

bool CProduct::IsSelectableSource() const
{
    return HasFixedConnectors() && (HasTypeFlag(TypeFlags::Comms) || (IsSource() && GetFirstProduct() != this));
}

bool CProduct::IsSameUnit(const CProduct* a, const CProduct* b)
{
    if (a == b)
        return true;
    return a && b && (a->GetTunerProduct() == b || b->GetTunerProduct() == a);
}

std::uint32_t CProduct::GetCommsTypeMask() const
{
    std::uint32_t mask = 1u << (type->GetCommsType() & 0x1F);
    if (mask == 8)
        mask = 0xA;
    if (IsFalvoFamily())
        mask |= 0x10;
    else if (type == ProductRoles::FalvoTuner())
        mask |= 0x100;
    return mask;
}

bool CProduct::GetFalvoInternalTunerType() const
{
    if (type->HasFlag(TypeFlags::Source) && !type->IsVexa() && !type->IsSorvek())
        return true;
    return type == ProductRoles::FalvoTuner();
}

int CountProductsOfType(const CProductType* type)
{
    const auto& products = SystemProducts();
    return static_cast<int>(std::count_if(products.begin(), products.end(),
                                          [&](const CProduct* p) { return p->GetProductType() == type; }));
}

CProduct* FindProductByType(const CProductType* type)
{
    const auto& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if ((*it)->GetProductType() == type)
            return *it;
    return nullptr;
}

int CountCommsProducts()
{
    const auto& products = SystemProducts();
    return static_cast<int>(
        std::count_if(products.begin(), products.end(), [](const CProduct* p) { return p->HasTypeFlag(TypeFlags::Comms); }));
}

CProduct* GetFirstProduct()
{
    const auto& products = SystemProducts();
    return products.empty() ? nullptr : products.front();
}

bool ControlsASystem(const CProductType& type)
{
    return type.HasFlag(TypeFlags::ControllerKinds) || type.IsKemro() || type.IsJultz();
}

CProduct* GetSystemController()
{
    CProduct* first = GetFirstProduct();
    const CProductType* type = first ? first->GetProductType() : nullptr;
    return type && ControlsASystem(*type) ? first : nullptr;
}
