// The maker's products, in palette order.

#include "catalogues/CatalogueData.h"

namespace {

const ProductRowSpec kProducts[] = {
    {"Other...", "User", 0x2000, 0, {}, 12, "Non-Orvane source", "", 0},
};

}  // namespace

std::span<const ProductRowSpec> ProductTypeRows()
{
    return kProducts;
}
