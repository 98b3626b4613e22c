#include "catalogues/ProductRoles.h"

#include "catalogues/Catalogues.h"
#include "catalogues/ProductRows.h"

namespace {

const CProductType* Row(int position)
{
    const auto rows = ProductTypes();
    return position < static_cast<int>(rows.size()) - 1 ? rows[position] : nullptr;
}

const char* const kReservedIdentityTexts[] = {"product", "Kalvo series product"};

}  // namespace

namespace ProductRoles {

const CProductType* MirtaV6()
{
    return Row(ProductRow::MirtaV6);
}

const CProductType* SorvekV3()
{
    return Row(ProductRow::SorvekV3);
}

std::span<const char* const> ReservedIdentityTexts()
{
    return kReservedIdentityTexts;
}

}  // namespace ProductRoles
