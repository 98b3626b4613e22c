// The card codes older writers used for two cards of the Mirta and Sorvek
// models, and the current cards that replace them. The README's document
// table lists them.

#include "document/OlderCardCodes.h"

#include "catalogues/Roles.h"
#include "model/products/ProductType.h"

std::array<OlderCardCode, 2> OlderCardCodes()
{
    return {{
        {"AI60", CardRoles::Analogue96Mirta(), {ProductRoles::MirtaV3()}, {ProductRoles::MirtaV5()}},
        {"DI50", CardRoles::Digital51(), {}, {ProductRoles::MirtaV6(), ProductRoles::SorvekV3()}},
    }};
}
