/*
 * Fits the built-in cards that match the firmware generation while the object is constructed, and
 * on saved defaults sets the items that depend on its connections.
 */
#include "model/products/families/Sorvek.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"

CSorvek::CSorvek(const CProductType* type) : CMirtaFamily(type, "Sorvek")
{
    AddStandardCards();
}

const CCardType* const* CSorvek::GetAllowedCardTypes() const
{
    return SorvekCardTypes();
}

void CSorvek::AddStandardCards()
{
    using namespace CardRoles;
    AddCards({ComputerKalvo(), Power(), Analogue96Mirta()});
    if (IsSorvekV3())
        AddCards({TwoDigital70(), Digital5(), Single49b()});
    else
        AddCards({TwoDigital59(), IsSorvekV2() ? Digital66() : Digital65(), Digital5(), Single62()});
    AddCards({IsSorvekV2() || IsSorvekV3() ? TwoDigital68() : TwoDigital63()});
}

void CSorvek::ApplyDefaults(bool save, bool updateConnections)
{
    CProduct::ApplyDefaults(save, updateConnections);
    if (!save)
        return;
    CItem::CPushForceValid forceValid;
    ApplyInternalSourceItems();
    // Both card types are passed because AddStandardCards fits one or the other: TwoDigital68 on
    // V2 and V3, TwoDigital63 on the rest.
    ApplyKestraItems({CardRoles::TwoDigital63(), CardRoles::TwoDigital68()});
    ApplyDecidedAnalogueOutput();
}
