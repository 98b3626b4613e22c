// The default insertion hooks and defaults of a product.

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kControllerKinds = 0x20000 | 0x40000;

// The user's language is Japanese when the first of the locale variables that
// is set names it.
bool IsJapaneseUser()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return std::strncmp(value, "ja", 2) == 0;
    }
    return false;
}

void SetValueIfPresent(CItem* item, std::int32_t value)
{
    if (item)
        item->SetValue(value);
}

}  // namespace

bool CProduct::OnInsert()
{
    if (SystemProducts().size() > 1 && HasTypeFlag(kControllerKinds) && !HasTypeFlag(0x2000 | 0x1000000)) {
        Util::ReportError("You cannot insert more than one controller into the system");
        return false;
    }
    AddDefaultCommsConnectors();
    connections.AssignAutoNames();
    GetModelDocument().SetModifiedFlag();

    IModelShell& shell = GetModelShell();
    shell.CreateProductWindow(*this, -1, -1);
    shell.ShowProductWindow(*this, !IsSubUnit());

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
    if (IsAmplifier() && !IsController() && !IsDravik() && !IsIstrel())
        return;
    if (HasTypeFlag(0x8000000) || IsSpeaker())
        return;
    const int count = type->HasSingleCommsPort() ? 1 : type->HasNoCommsPort() ? 0 : 2;
    const CConnectionType comms(ConnectionKind::Comms, ConnectorFlag::Directions, "");
    for (int i = 0; i < count; ++i) {
        auto* connection = new CConnection(comms);
        connection->SetProduct(this);
        connections.push_back(connection);
    }
}

bool CProduct::OnInserted(int key, Util::String legend)
{
    fetched = false;
    IModelDocument& document = GetModelDocument();
    document.SetModifiedFlag();

    if (key == kNoSourceKey) {
        key = type->GetFreeSourceIndex();
        const Util::String candidate = MakeKeyLegend(key);
        if (!candidate.empty())
            legend = candidate;
        else if (!legend.empty() && key == kNoSourceKey)
            SetName(legend);
    }

    if (key != kNoSourceKey) {
        SystemSource& source = SystemSources()[key];
        source.used = true;
        source.product = this;
        SetValueIfPresent(GetItem("Start source"), key);
        SetName(legend);
        source.legend = Util::String(legend.substr(0, 5));
        document.ApplyPexilKey(key);
    }

    SaveItemRevertValues();
    if (&Util::GetCurrentStream() != &Util::GetNullStream() && HasTypeFlag(0x1000))
        OfferFetch();
    if (!fetched)
        ApplyTunerRegion();

    RefreshWindow();
    return true;
}

bool CProduct::OfferFetch()
{
    IModelDocument& document = GetModelDocument();
    IModelPrompt& prompt = GetModelPrompt();
    const Util::String port = document.GetCommPort();
    const CProductType* connected = document.IdentifyPort(port);
    if (!connected)
        return false;
    const Util::String ownName = GetDefaultName();
    if (connected != type) {
        if (IsController())
            prompt.Ask(Util::String::Format("The product connected to %s is a Orvane %s.\nYou will not be able to "
                                            "store %s settings to it.",
                                            port.c_str(), connected->GetCode(), ownName.c_str()),
                       "Product Mismatch", BoxStyle::Ok | BoxStyle::IconExclamation);
        return false;
    }
    const int answer = prompt.Ask(
        Util::String::Format("If you have already set up the %s from the front panel\nyou may wish to fetch its "
                             "settings.\nDo you wish to fetch from the %s now?",
                             ownName.c_str(), ownName.c_str()),
        "Fetch from Product", BoxStyle::YesNo | BoxStyle::IconQuestion | BoxStyle::DefaultSecond);
    if (answer != Answer::Yes)
        return false;
    const FetchOutcome outcome = prompt.RunFetchDialog(*this, port);
    fetched = outcome.completed > 0 && outcome.worstReportLevel <= 1;
    return fetched;
}

void CProduct::ApplyTunerRegion()
{
    CItem* region = GetItem("Tuner region");
    if (!region || !IsJapaneseUser())
        return;
    region->SetValue(2);
    region->SaveDefault();
    region->SaveRevertValue();
}

void CProduct::ApplyDefaults(bool save, bool /*updateConnections*/)
{
    CItem::CPushForceValid forceValid;
    CWaitCursor wait;
    IModelShell& shell = GetModelShell();

    if (save)
        SetValueIfPresent(GetItem("GUI-set"), 1);

    if (GetItem()) {
        CItem* metric = GetItem("Metric measurement");
        CItem* imperial = metric ? nullptr : GetItem("Imperial measurement");
        if (save) {
            bool dvdPresent = false;
            for (const CProduct* product : SystemProducts())
                if (!product->IsSpeaker() && product->HasTypeFlag(0x10000) &&
                    product->type->GetCommsType() == 3)
                    dvdPresent = true;
            SetValueIfPresent(GetItem("Orvane DVD present"), dvdPresent ? 1 : 0);
            SetValueIfPresent(metric, shell.UseMetricUnits() ? 1 : 0);
            SetValueIfPresent(imperial, shell.UseMetricUnits() ? 0 : 1);
        } else if (metric) {
            shell.SetMetric(metric->GetValue() != 0);
        } else if (imperial) {
            shell.SetMetric(imperial->GetValue() == 0);
        }
    }

    if (!save) {
        if (IsController() && shell.HasDiagram())
            shell.PlaceSpeakerWindows();
        RefreshWindow();
    }
    shell.ExchangePageData(*this, save);
}
