/*
 * Fits one fixed set of cards on construction and, on saved defaults, derives the analogue output
 * item and the tone menus from the connections.
 */
#include "model/products/families/Vexa.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/families/FirstLink.h"
#include "model/system/Connection.h"

CVexa::CVexa(const CProductType* type) : CMirtaFamily(type, "Vexa")
{
    AddStandardCards();
}

const CCardType* const* CVexa::GetAllowedCardTypes() const
{
    return VexaCardTypes();
}

void CVexa::AddStandardCards()
{
    using namespace CardRoles;
    AddCards({ComputerKalvo(), Power(), Clock74(), Digital75(), TwoDigital70(), Single76(), Digital5()});
}

void CVexa::ApplyDefaults(bool save, bool updateConnections)
{
    CProduct::ApplyDefaults(save, updateConnections);
    if (!save)
        return;
    CItem::CPushForceValid forceValid;
    ApplyInternalSourceItems();
    // Unlike the Mirta's, the first linked output decides whatever its kind.
    for (const CConnection* output : GetConnections()) {
        if (!output->IsOutput() || !output->IsConnected())
            continue;
        // A linked output for which no product is found counts as not analogue: both the item and
        // the tone menus get false, and the search still ends here. The empty value after the loop
        // is reached only when no output is connected, and the tone menus are then left alone.
        const CProduct* fed = FirstLinkedProduct(output);
        const bool analogueOutput = fed && (fed->IsAmplifier() || fed->IsSpeaker());
        SetAnalogueOutputItem(analogueOutput);
        UpdateToneMenus(analogueOutput);
        return;
    }
    SetAnalogueOutputItem(std::nullopt);
}
