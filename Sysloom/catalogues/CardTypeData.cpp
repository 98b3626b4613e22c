// The maker's card modules and the card lists of the card-holding products.

#include "catalogues/CatalogueData.h"

std::span<const CardRowSpec> CardTypeRows()
{
    return {};
}

std::span<const int> CardListEntries(int)
{
    return {};
}
