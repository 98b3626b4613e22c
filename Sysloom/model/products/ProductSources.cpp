// Assigning, freeing, naming and copying the system sources, and keeping
// every product's "Sources" folders and soft keys in step with them.

#include "foundation/Stream.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"

namespace {

// Keeps the shared table of system sources and the products' items for each key in agreement.
// AssignKeyLegend moves a product from one key to another, ReadSourceLegends takes legends and use
// from a product's own settings, and CreatePhantomSource copies one key's settings to another. All
// three mark a key through UpdateSourceItems, which changes the table entry and then walks the
// system's products to update folders and soft keys. That call never records an owner, so
// AssignKeyLegend sets the product itself afterwards.
void ZeroAndKeep(CItem* item)
{
    if (!item)
        return;
    item->SetValue(0);
    item->SaveRevertValue();
}

}  // namespace

// A null result does not prove the key is free: ReadSourceLegends can mark a key used without
// recording a product for it.
CProduct* CProduct::GetPexilKeyProduct(int key)
{
    if (!CheckSourceKey(key, false, "GetPexilKeyProduct"))
        return nullptr;
    const SystemSource& source = SystemSources()[key];
    return source.used ? source.product : nullptr;
}

// Freeing a key also drops its product, while marking it used leaves the product pointer as it
// was.
void CProduct::UpdateSourceItems(int key, bool used)
{
    if (!CheckSourceKey(key, false, "UpdateSourceItems"))
        return;
    SystemSource& source = SystemSources()[key];
    source.used = used;
    if (!used) {
        source.product = nullptr;
        // The key's own legend survives being freed; the default stands in only when that legend
        // is empty.
        SetPexilKeyLegend(key, source.legend.empty() ? Util::String(DefaultSourceLegends[key]) : source.legend);
    }
    ForEachSystemProduct([&](CProduct& product) {
        CItem* folder = product.GetSourceFolder(key);
        // Nothing of a product with neither follows a key; most have neither,
        // and a save asks this of every product for each key of a controller.
        if (!folder && !product.HasSoftKeys())
            return;
        if (COptionalFolderItem* optional = folder ? folder->AsOptionalFolder() : nullptr)
            optional->SetPresent(used);
        if (product.IsKemro() || product.IsJultz()) {
            CItem* enabled = folder ? folder->Find("Enabled") : nullptr;
            // Compared as on or off, so an item holding 2 is left alone when the key is used, and
            // nothing is written when the state already agrees.
            if (enabled && (enabled->GetValue() != 0) != used)
                enabled->SetValue(used ? 1 : 0);
        } else if (product.HasSoftKeys()) {
            if (!used)
                product.RemoveSoftKeySources(key);
            product.SetSoftKeySourceEnabled(key, used);
        }
    });
}

// Works on the folders of all system products, not just the key's owner, and skips a folder that
// has no "Comms type".
void CProduct::ClearSourceComms(int key)
{
    if (!CheckSourceKey(key, false, "ClearSourceComms"))
        return;
    ForEachSystemProduct([key](CProduct& product) {
        CItem* folder = product.GetSourceFolder(key);
        if (!folder || !folder->Find("Comms type"))
            return;
        ZeroAndKeep(folder->Find("Comms type"));
        ZeroAndKeep(folder->Find("Comms address"));
    });
}

// Passing kNoSourceKey releases the product's present key without taking another. The result is
// false only for a rejected key or one that another product holds.
bool CProduct::AssignKeyLegend(int key)
{
    if (!CheckSourceKey(key, true, "AssignKeyLegend"))
        return false;
    // Read before the old key is released, because ClearSourceComms zeroes comms addresses on the
    // way.
    const int address = GetProductAddress();
    const int current = GetSourceIndex();
    if (key == current)
        return true;
    auto& sources = SystemSources();
    // A used key with no recorded product can still be taken. Refusal comes before any change, so
    // the product keeps its present key.
    if (key != kNoSourceKey && sources[key].used && sources[key].product && sources[key].product != this) {
        Util::ReportWarning(Util::String::Format("Could not assign Pexil legend %s to the %s.\nIt is already in use.",
                                                 sources[key].legend.c_str(), GetDefaultName().c_str())
                                .c_str());
        return false;
    }
    if (current != kNoSourceKey) {
        ClearSourceComms(current);
        UpdateSourceItems(current, false);
        // UpdateSourceItems has just put the key's own legend back, so the default must be set
        // after it or the old name would stay on the freed key.
        SetPexilKeyLegend(current, DefaultSourceLegends[current]);
    }
    if (key != kNoSourceKey) {
        UpdateSourceItems(key, true);
        sources[key].product = this;
        // Zero counts as an address to restore; a negative one is not written back.
        if (HasFixedConnectors() && address >= 0)
            SetProductAddress(address);
    }
    RefreshWindow();
    return true;
}

// An empty result means the settings give no answer, which differs from false, where an "Enabled"
// item exists and is off.
std::optional<bool> CProduct::IsSourceEnabledBySettings(int key) const
{
    // These keep the key's "Enabled" item in step with the key, and take the
    // key from it again as their settings settle.
    if (!IsKemro() && !IsJultz())
        return std::nullopt;
    CItem* folder = GetSourceFolder(key);
    const CItem* enabled = folder ? folder->Find("Enabled") : nullptr;
    return enabled ? std::optional<bool>(enabled->GetValue() != 0) : std::nullopt;
}

void CProduct::ReadSourceLegends()
{
    auto& sources = SystemSources();
    const bool softKeys = HasSoftKeys() && CountSoftKeyCells() > 0;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // This is only a starting value: an optional folder replaces it, and soft keys replace
        // that in turn.
        bool enabled = IsKalvo();
        CItem* folder = GetSourceFolder(key);
        if (COptionalFolderItem* optional = folder ? folder->AsOptionalFolder() : nullptr) {
            enabled = optional->GetValue() != 0;
            // A free key keeps the legend its folder holds too: freeing the
            // key writes the key's legend back into every product's folder.
            const Util::String legend = optional->GetName();
            // An enabled folder's legend is taken even when empty, whereas a free key ignores an
            // empty one.
            if (enabled || (!sources[key].used && !legend.empty()))
                sources[key].legend = Util::String(legend.substr(0, kLegendLength));
        }
        if (softKeys) {
            enabled = IsSoftKeySourceEnabled(key);
            // A key's label shows its legend without the blanks around it:
            // a legend it shows keeps its own.
            const Util::String label(GetSoftKeyLabel(key).substr(0, kLegendLength));
            if (enabled && Util::String(sources[key].legend).Trim() != Util::String(label).Trim())
                sources[key].legend = label;
        }
        // Keys found disabled are left as they stand; reading one product's settings never frees a
        // key.
        if (enabled)
            UpdateSourceItems(key, true);
    }
}

void CProduct::CreatePhantomSource(int sourceKey, int newKey)
{
    if (!CheckSourceKey(sourceKey, false, "CreatePhantomSource") ||
        !CheckSourceKey(newKey, false, "CreatePhantomSource") || sourceKey == newKey)
        return;
    const CProduct* controller = GetFirstProduct();
    const Util::String legend = controller ? controller->MakeKeyLegend(newKey) : DefaultSourceLegends[newKey];
    UpdateSourceItems(newKey, true);
    ForEachSystemProduct([&](CProduct& product) {
        CItem* from = product.GetSourceFolder(sourceKey);
        CItem* to = product.GetSourceFolder(newKey);
        if (!from || !to)
            return;
        for (CItem* item = from->GetFirstChild(); item; item = item->GetNextSibling()) {
            CItem* target = to->Find(item->GetName());
            if (!target)
                continue;
            // Items are matched by name and copied as text, except "Legend", which gets the new
            // key's legend so that the two keys don't share one.
            target->SetText(item->GetName() == "Legend" ? legend : item->GetText());
        }
    });
    ForEachSystemProduct([&](CProduct& product) {
        if (product.HasSoftKeys())
            product.EnsureSoftKeySource(newKey);
    });
}
