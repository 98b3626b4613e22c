// Where the models that keep their stored system document without a type
// directory keep it, and how many bytes each place holds, its 4-byte length
// included. The table is the README's; the places lie clear of the settings
// areas and of the stored-type region (0x70000-0x7FFFF).

#include "foundation/Exception.h"
#include "model/products/MemoryAreas.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"

namespace {

struct PlaceRow {
    bool (*keeps)(const CProduct& product);
    StoredDocumentPlace place;
};

// Lurvo: the rest of flash segment 5 (0x14000-0x17FFF), after the settings.
constexpr StoredDocumentPlace kLurvoPlace{0, 0x14000, 0x4000};
// The 1 MiB flash's last 24 KiB (0xFA000-0xFFFFF), behind the settings at 0xF8000.
// A simulated product keeps it there too, so that what a store wrote is found.
constexpr StoredDocumentPlace kFlashEndPlace{0, 0xFA000, 0x6000};

const PlaceRow kPlaces[] = {
    {[](const CProduct& product) { return product.IsOfClass(ProductClass::Lurvo); }, kLurvoPlace},
    {[](const CProduct& product) { return product.IsFalvoFamily(); }, kFlashEndPlace},
    {[](const CProduct& product) { return product.IsGreltFamily(); }, kFlashEndPlace},
    // Read back only: these never store a copy of their own.
    {[](const CProduct& product) { return product.IsKemro(); }, kFlashEndPlace},
    {[](const CProduct& product) { return product.IsJultz(); }, kFlashEndPlace},
};

}  // namespace

std::optional<StoredDocumentPlace> FixedStoredDocumentPlace(const CProduct& product)
{
    for (const PlaceRow& row : kPlaces)
        if (row.keeps(product))
            return row.place;
    return std::nullopt;
}

void CheckStoredRecordFits(const CProduct& product, std::size_t recordSize, int capacity)
{
    if (recordSize > static_cast<std::size_t>(capacity))
        throw Util::Exception(
            Util::String::Format("The document is too large to be stored in the %s: it needs %zu bytes, and %d are free.",
                                 product.GetDefaultName().c_str(), recordSize, capacity)
                .c_str());
}
