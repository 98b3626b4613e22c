// The default insertion hooks and defaults of a product.

#include "foundation/Stream.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/DiagramWindows.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/system/BassConfig.h"
#include "model/system/CardContainer.h"
#include "model/products/SourceTable.h"
#include "model/system/Connection.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/Speaker.h"

#include <cstdlib>
#include <cstring>

namespace {

// The user's language is Japanese when the first of the locale variables that
// is set names it.
bool IsJapaneseUser()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with a non-empty value decides alone: with LC_ALL at "en_GB" the
        // answer is false even when LANG is "ja_JP". A variable set to an empty string is passed
        // over like an unset one.
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

}  // namespace

// Prepares the product's connectors, window and controller setting. The refusal comes before any
// of these exist, so a false leaves nothing here to undo.
bool CProduct::OnInsert()
{
    if (SystemProducts().size() > 1 && HasTypeFlag(TypeFlags::ControllerKinds) && !HasTypeFlag(TypeFlags::Source | TypeFlags::Amplifier)) {
        Util::ReportError("You cannot insert more than one controller into the system");
        return false;
    }
    // The connectors have to be in the list before AssignAutoNames runs over it, or they would
    // miss their names.
    AddDefaultCommsConnectors();
    connections.AssignAutoNames();
    GetModelDocument().SetModifiedFlag();

    IDiagramWindows& shell = GetDiagramWindows();
    shell.CreateProductWindow(*this, -1, -1);
    shell.ShowProductWindow(*this, !IsSubUnit());

    // The values follow the prompts after a fetch: 3 is "Not controller", 2 makes the product the
    // IR controller. A product that isn't the controller is forced to 3, while a controller is
    // changed only when it holds 3, so a 1 stays a 1.
    if (CItem* controller = GetItem("Controller")) {
        if (!IsController())
            controller->SetValue(3);
        else if (controller->GetValue() == 3)
            controller->SetValue(2);
    }
    return true;
}

void CProduct::AddDefaultCommsConnectors()
{
    if (!HasFixedConnectors() || IsHovanFamily() || IsNovraSeries())
        return;
    // An amplifier that isn't the controller gets no comms connectors, unless it is one of the two
    // kinds excepted here.
    if (IsAmplifier() && !IsController() && !IsDravik() && !IsIstrel())
        return;
    if (HasTypeFlag(TypeFlags::SubUnit) || IsSpeaker())
        return;
    // The single port is tested first, so it wins if a type answers yes to both questions. A type
    // that answers no to both gets two connectors.
    const int count = type->HasSingleCommsPort() ? 1 : type->HasNoCommsPort() ? 0 : 2;
    const CConnectionType comms(ConnectionKind::Comms, ConnectorFlag::Directions, "");
    for (int i = 0; i < count; ++i) {
        auto* connection = new CConnection(comms);
        connection->SetProduct(this);
        connections.push_back(connection);
    }
}

// Gives the product its source key, legend, name and bus address, then offers a fetch and fills in
// what the fetch did not bring. False means that no address was free or that the fetch replaced
// this product.
bool CProduct::OnInserted(int key, Util::String legend)
{
    // Cleared first because OfferFetch may set it, and the steps after the offer use it to tell
    // fetched settings from starting ones.
    fetched = false;
    IModelDocument& document = GetModelDocument();
    document.SetModifiedFlag();

    // A key that fails the check is treated like no key at all, so the product still gets a free
    // one below.
    if (!CheckSourceKey(key, true, "OnInserted"))
        key = kNoSourceKey;
    // A legend made for the free key replaces the caller's; the caller's stays when none can be
    // made. With no key free, the legend can still serve as the product's name, and the steps that
    // need a key are skipped.
    if (key == kNoSourceKey) {
        key = type->GetFreeSourceIndex();
        const Util::String candidate = MakeKeyLegend(key);
        if (!candidate.empty())
            legend = candidate;
        else if (!legend.empty() && key == kNoSourceKey)
            SetName(legend);
    }

    // Legends already in the system are written first and empty ones skipped. The new key's own
    // legend is written after them, so it has the last word for that key.
    if (GetFirstProduct())
        for (int other = 0; other < kSourceKeyCount; ++other)
            if (!SystemSources()[other].legend.empty())
                SetPexilKeyLegend(other, SystemSources()[other].legend);

    if (key != kNoSourceKey) {
        AssignKeyLegend(key);
        SetValueIfPresent(GetItem("Start source"), key);
        SetName(legend);
        SetPexilKeyLegend(key, legend);
        ForEachSystemProduct([key](CProduct& product) {
            if (product.HasSoftKeys())
                product.EnsureSoftKeySource(key);
        });
    }

    if (HasFixedConnectors() && !TakeBusAddresses())
        return false;
    if (key != kNoSourceKey)
        document.ApplyPexilKey(key);
    if (HasSoftKeys()) {
        // Every source in use, a phantom too: the other products' soft keys
        // offer them all, and so does this product's once read from a file.
        for (int other = 0; other < kSourceKeyCount; ++other)
            if (SystemSources()[static_cast<std::size_t>(other)].used)
                SetSoftKeySourceEnabled(other, true);
        ResetSoftKeys();
    }

    // This sweep comes before the fetch offer, so ApplyTunerRegion and ShowSourceAddresses, which
    // set items after it, save the revert values of those items themselves.
    SaveItemRevertValues();
    // The watch must be made before the offer, since the fetch can destroy this object. Once
    // IsGone answers true no member may be touched, not even to clear a flag.
    const CProductWatch watch(this);
    if (&Util::GetCurrentStream() != &Util::GetNullStream() && HasTypeFlag(TypeFlags::Comms))
        OfferFetch();
    // The fetch offered put the system back, this product with it as a new one.
    if (watch.IsGone())
        return false;
    // A fetched product keeps the region it came with; only one that starts from its definition
    // takes the region of the user's language.
    if (!fetched)
        ApplyTunerRegion();
    ShowSourceAddresses();
    // The facts of the system it joins (the loudspeakers, the controller)
    // are its too, before anything stores or saves it.
    document.UpdateSystemFlags();
    // A new controller holds the bass management its page shows from the
    // start, as the file read back will.
    if (!fetched && GetFirstProduct() == this)
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
            CBassConfig::Get(layout).WriteToProduct();

    RefreshWindow();
    return true;
}

// Puts the product on the controller's system address and gives it a free product address, then
// tells the other products. It returns false, with an error reported, when no address is free.
bool CProduct::TakeBusAddresses()
{
    const CProduct* controller = GetFirstProduct();
    // The controller, or a product in a system without one, starts at system address 0. The others
    // copy the controller's, so a controller at 2 gives 2.
    SetSystemAddress(IsController() || !controller ? 0 : controller->GetSystemAddress());
    std::array<bool, 8> used{};
    const int address = FindFreeProductAddress(used, 0);
    // Zero is a valid address; only a negative result means that none was free.
    if (address < 0) {
        Util::ReportError("No comms address can be assigned to communicate with the product.\n"
                          "It would not be possible to control the product using the Pexil.");
        return false;
    }
    SetProductAddress(address);
    const int key = GetSourceIndex();
    if (key == kNoSourceKey)
        return true;
    // The other products record the new address under this key. With key 3 and address 5, their
    // folder for key 3 gets "Comms address" 5, saved as the revert value too. Products without
    // that folder or item are passed over, and this product's own folders are left to
    // ShowSourceAddresses.
    ForEachSystemProduct([&](CProduct& product) {
        CItem* folder = product.GetSourceFolder(key);
        if (CItem* item = &product != this && folder ? folder->Find("Comms address") : nullptr) {
            item->SetValue(address);
            item->SaveRevertValue();
        }
    });
    return true;
}

// Brings this product's source folders in line with the system's source table, key by key. It runs
// after the fetch offer, so it also corrects what a fetch brought.
void CProduct::ShowSourceAddresses()
{
    const auto& sources = SystemSources();
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // The holder is null for an unused key and also for a used key that has no product. The
        // branch below therefore passes on the used flag rather than assuming the key is free.
        CProduct* holder = sources[key].used ? sources[key].product : nullptr;
        if (!holder) {
            CItem* folder = GetSourceFolder(key);
            if ((IsKemro() || IsJultz()) && !IsController()) {
                UpdateSourceItems(key, sources[key].used);
            } else if (COptionalFolderItem* own = folder ? folder->AsOptionalFolder() : nullptr) {
                // The product's own folders show the system's sources, not
                // those its definition starts with: a folder left on for a
                // free key would make that key a phantom source once the
                // file is opened again or the product fetched.
                own->SetPresent(sources[key].used);
                own->SaveRevertValue();
            }
            continue;
        }
        UpdateSourceItems(key, true);
        CItem* folder = GetSourceFolder(key);
        CItem* commsType = folder ? folder->Find("Comms type") : nullptr;
        if (!commsType)
            continue;
        CItem* commsAddress = folder->Find("Comms address");
        const int address = holder->GetProductAddress();
        // A holder without an address comes first and gives 0 for both items. Otherwise a holder
        // in the same unit gives 10, and any other gives its type's comms type: type 3 at address
        // 4 is written as 3 and 4.
        commsType->SetValue(address < 0 ? 0 : IsSameUnit(holder, this) ? 10 : holder->type->GetCommsType());
        commsType->SaveRevertValue();
        if (commsAddress) {
            commsAddress->SetValue(address < 0 ? 0 : address);
            commsAddress->SaveRevertValue();
        }
    }
}

// Answers true only when a fetch was made and completed well enough to count. Nothing connected,
// another type connected or a No from the user all give false.
bool CProduct::OfferFetch()
{
    IModelDocument& document = GetModelDocument();
    IModelPrompt& prompt = GetModelPrompt();
    const Util::String port = document.GetCommPort();
    const CProductType* connected = document.IdentifyPort(port);
    if (!connected)
        return false;
    const Util::String ownName = GetDefaultName();
    // Types are compared by pointer. Only a controller warns about a mismatch; other products skip
    // the offer without a message.
    if (connected != type) {
        if (IsController())
            prompt.Ask(Util::String::Format("The product connected to %s is an Orvane %s.\nYou will not be able to "
                                            "store %s settings to it.",
                                            port.c_str(), connected->GetCode(), ownName.c_str()),
                       "Product Mismatch", WinUtil::MB_OK | WinUtil::MB_ICONEXCLAMATION);
        return false;
    }
    // The second button, No, is the default, so pressing Enter does not start a fetch.
    const int answer = prompt.Ask(
        Util::String::Format("If you have already set up the %s from the front panel\nyou may wish to fetch its "
                             "settings.\nDo you wish to fetch from the %s now?",
                             ownName.c_str(), ownName.c_str()),
        "Fetch from Product", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION | WinUtil::MB_DEFBUTTON2);
    if (answer != WinUtil::IDYES)
        return false;
    const CProductWatch watch(this);
    const FetchOutcome outcome = prompt.RunFetchDialog(*this, port);
    // A fetch that does not complete puts the system back, in new products.
    if (watch.IsGone())
        return false;
    // At least one completed fetch and a report level of at most 1 are needed: two completed at
    // level 1 count, two at level 2 do not.
    fetched = outcome.completed > 0 && outcome.worstReportLevel <= 1;
    return fetched;
}

void CProduct::ApplyTunerRegion()
{
    CItem* region = GetItem("Tuner region");
    if (!region || !IsJapaneseUser())
        return;
    // Saving the value as default and as revert value makes it the starting point, so reverting
    // the item keeps the region.
    region->SetValue(2);
    region->SaveDefault();
    region->SaveRevertValue();
}

// Works in both directions: with save the program's state is written into the items, without it
// the items drive the program. OnFetched uses the second.
void CProduct::ApplyDefaults(bool save, bool updateConnections)
{
    CItem::CPushForceValid forceValid;
    CWaitCursor wait;
    IDiagramView& diagram = GetDiagramView();
    IMainWindow& mainWindow = GetMainWindow();
    IMainWindowPages& pages = GetMainWindowPages();
    IModelApplication& application = GetModelApplication();

    if (save)
        SetValueIfPresent(GetItem("GUI-set"), 1);
    // A save writes the card items for any container; a load does so only when the slots are
    // numbered.
    if (cardContainer && (save || cardContainer->HasNumberedSlots()))
        cardContainer->WriteCardItems(save);

    if (GetItem()) {
        CItem* metric = GetItem("Metric measurement");
        // The imperial item is looked up only when there is no metric one, and it holds the
        // opposite: an imperial value of 1 switches the program to non-metric.
        CItem* imperial = metric ? nullptr : GetItem("Imperial measurement");
        if (save) {
            // Records whether a non-speaker product of the maker with comms type 3 is in the
            // system. CheckDvdPlayerPresent compares this item with the system after a fetch.
            bool dvdPresent = false;
            for (const CProduct* product : SystemProducts())
                if (!product->IsSpeaker() && product->HasTypeFlag(TypeFlags::MakersProduct) &&
                    product->type->GetCommsType() == 3)
                    dvdPresent = true;
            SetValueIfPresent(GetItem("Orvane DVD present"), dvdPresent ? 1 : 0);
            constexpr const char* kFollowsUnits =
                "The program sets this value from the units chosen in the View menu (Metric or Imperial).";
            SetDerivedValue(metric, application.UseMetricUnits() ? 1 : 0, kFollowsUnits);
            SetDerivedValue(imperial, application.UseMetricUnits() ? 0 : 1, kFollowsUnits);
        } else if (metric) {
            application.SetMetric(metric->GetValue() != 0);
        } else if (imperial) {
            application.SetMetric(imperial->GetValue() == 0);
        }
    }

    if (save && IsController())
        UpdateSpeakerSettings();
    if (save && GetSourcesItem())
        ApplySourceInputDefaults(GetSourcesItem());
    if (!save) {
        // The speakers have to be created from the controller's settings before their windows can
        // be placed, and placing needs an open diagram.
        if (IsController()) {
            CSpeaker::CreateSpeakersFromController(this);
            if (diagram.HasDiagram())
                diagram.PlaceSpeakerWindows();
        }
        if (updateConnections && GetSourcesItem())
            UpdateConnections();
        RefreshWindow();
    }
    pages.ExchangePageData(*this, save);
    ApplyPresetDefaults(save);
    if (HasSoftKeys() && mainWindow.HasMainWindow())
        pages.ExchangeSoftKeyPageData(*this, save);
}
