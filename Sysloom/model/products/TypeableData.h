#pragma once

// Invented maker data of the stored-type region: the six-character model code
// each family's firmware expects in the type directory, and where the region
// lies in flash (the erase segment that holds it and its extent in area 0).

#include <cstdint>

class CProduct;

namespace TypeableData {

// The code of the product's model family; null for a model outside the six
// families (Kalvo, Mirta, Vexa, Sorvek, Tavin, Hovan family).
const char* ModelCode(const CProduct& product);

struct StoredTypeRegion {
    int area;
    int segment;
    std::uint32_t begin;  // the type directory's address
    std::uint32_t end;    // one past the region's last byte
};
// The Hovan family's region, or the other families' (also without a product).
const StoredTypeRegion& RegionFor(bool hovanFamily);

}  // namespace TypeableData
