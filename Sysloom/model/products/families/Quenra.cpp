/*
 * Reads the settings image from offset 0xF8000 of area 0 after the base fetch, and prepares a
 * store to the same offset as a sequence for the caller to run.
 */
#include "model/products/families/Quenra.h"

#include "model/products/MemoryAreas.h"

namespace {

constexpr std::size_t kQuenraImageSize = 2560;
constexpr int kQuenraSettingsOffset = 0xF8000;

}  // namespace

CQuenra::CQuenra(const CProductType* type) : CProduct(type, kQuenraImageSize) {}

void CQuenra::Fetch(int share)
{
    CProduct::Fetch(share);
    FetchSettingsArea(*this, 0, kQuenraSettingsOffset, FetchesWithProgress());
}

CProduct::StoreWrites CQuenra::PrepareStore(int share)
{
    StoreSequence sequence;
    sequence.offset = kQuenraSettingsOffset;
    return PrepareStoreSequence(*this, sequence, share);
}
