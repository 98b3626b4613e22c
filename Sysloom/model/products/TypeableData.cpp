/*
 * Answers, from constants in the code, which model code a product's family uses and where its
 * stored-type region lies; product memory is not touched.
 */
#include "model/products/TypeableData.h"

#include "model/products/Product.h"

namespace TypeableData {

const char* ModelCode(const CProduct& product)
{
    if (!product.GetProductType())
        return nullptr;
    if (product.IsHovanFamily())
        return "HVN-UT";
    if (product.IsKalvo())
        return "9KL-UT";
    if (product.IsMirta())
        return "9MR-UT";
    if (product.IsVexa())
        return "VXA-UT";
    if (product.IsSorvek())
        return "9SV-UT";
    if (product.IsTavin())
        return "9TV-UT";
    return nullptr;
}

const StoredTypeRegion& RegionFor(bool hovanFamily)
{
    // Static, so the returned reference stays valid. The two differ only in the erase segment.
    static constexpr StoredTypeRegion hovan{0, 7, 0x70000, 0x80000};
    static constexpr StoredTypeRegion others{0, 10, 0x70000, 0x80000};
    return hovanFamily ? hovan : others;
}

}  // namespace TypeableData
