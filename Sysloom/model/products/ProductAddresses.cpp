// Product and system addresses on the comms bus: a product's own "Product
// address" item, or the "Comms type" and "Comms address" items that the
// switching products keep in the folder of the key the product occupies.

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"

namespace {

constexpr int kHighestProductAddress = 8;
// "Comms type" of a key occupied by the switching product's own unit.
constexpr int kSameUnitCommsType = 10;

// The value is set before the revert value is saved, so the new value becomes the revert point. A
// null item is skipped, so callers can pass the result of Find unchecked.
void SetAndKeep(CItem* item, int value)
{
    if (!item)
        return;
    item->SetValue(value);
    item->SaveRevertValue();
}

}  // namespace

// The host is found from the other side, by asking the system's products which one has this object
// as its tuner. Null means this is no tuner, or no product claims it.
CProduct* CProduct::GetTunerHost() const
{
    if (type != ProductRoles::FalvoTuner())
        return nullptr;
    for (CProduct* product : SystemProducts())
        if (product->GetTunerProduct() == this)
            return product;
    return nullptr;
}

int CProduct::GetProductAddress() const
{
    const CProduct* product = this;
    while (const CProduct* host = product->GetTunerHost())
        product = host;
    if (CItem* item = product->GetItem("Product address"))
        return item->GetValue();
    const int key = product->GetSourceIndex();
    if (key == kNoSourceKey)
        return -1;
    int address = -1;
    bool found = false;
    ForEachSystemProduct([&](CProduct& other) {
        // The callback cannot end the walk, so after a match the remaining products get a null
        // folder and the first address stands. A comms type of 0 does not count: with type 0,
        // address 3 in one product and type 2, address 5 in the next, the result is 5.
        CItem* folder = found ? nullptr : other.GetSourceFolder(key);
        CItem* commsType = folder ? folder->Find("Comms type") : nullptr;
        CItem* commsAddress = folder ? folder->Find("Comms address") : nullptr;
        if (commsType && commsAddress && commsType->GetValue() != 0) {
            address = commsAddress->GetValue();
            found = true;
        }
    });
    return address;
}

void CProduct::SetProductAddress(int address)
{
    // Outside 0 to 8 the call returns before any item, or the tuner, is touched.
    if (address < 0 || address > kHighestProductAddress)
        return;
    if (CItem* item = GetItem("Product address"))
        item->SetValue(address);
    const int key = GetSourceIndex();
    if (key != kNoSourceKey) {
        UpdateSourceItems(key, true);
        ForEachSystemProduct([&](CProduct& other) {
            CItem* folder = other.GetSourceFolder(key);
            if (!folder || !folder->Find("Comms type"))
                return;
            SetAndKeep(folder->Find("Comms type"), IsSameUnit(&other, this) ? kSameUnitCommsType : type->GetCommsType());
            SetAndKeep(folder->Find("Comms address"), address);
        });
    }
    if (CProduct* tuner = GetTunerProduct())
        tuner->SetProductAddress(address);
}

int CProduct::FindFreeProductAddress(std::array<bool, 8>& used, std::uint32_t commsMask) const
{
    // A mask of 0 stands for this product's own comms types.
    if (commsMask == 0)
        commsMask = GetCommsTypeMask();
    used.fill(false);
    for (const SystemSource& source : SystemSources()) {
        const CProduct* other = source.used ? source.product : nullptr;
        // Only sources that share a comms type bit compete for an address; other parts of the same
        // unit do not block one.
        if (!other || !other->HasFixedConnectors() || IsSameUnit(other, this) ||
            (other->GetCommsTypeMask() & commsMask) == 0)
            continue;
        const int address = other->GetProductAddress();
        // The range test keeps the array index in bounds, as GetProductAddress can return -1.
        if (address >= 0 && address < static_cast<int>(used.size()))
            used[address] = true;
    }
    // With 0, 1 and 3 taken the result is 2; with all eight taken it is -1. The caller also gets
    // the filled table.
    for (std::size_t address = 0; address < used.size(); ++address)
        if (!used[address])
            return static_cast<int>(address);
    return -1;
}

int CProduct::GetSystemAddress() const
{
    const CProduct* product = this;
    if (type == ProductRoles::FalvoTuner()) {
        product = GetTunerHost();
        if (!product)
            return -1;
    }
    if (CItem* item = product->GetItem("System address"))
        return item->GetValue();
    // Without an item of its own, the product reports the first product's system address.
    // SetSystemAddress has no such fallback and then changes nothing.
    const CProduct* controller = GetFirstProduct();
    CItem* item = controller ? controller->GetItem("System address") : nullptr;
    return item ? item->GetValue() : -1;
}

void CProduct::SetSystemAddress(int value)
{
    CProduct* product = this;
    if (type == ProductRoles::FalvoTuner()) {
        product = GetTunerHost();
        if (!product)
            return;
    }
    if (CItem* item = product->GetItem("System address"))
        item->SetValue(value);
}
