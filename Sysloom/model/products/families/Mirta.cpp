/*
 * Chooses the built-in cards of a Mirta from its row and sets the items that depend on them. The
 * constructor fits the cards; ApplyDefaults later looks among them for the digital output card and
 * lets the linked outputs decide the items.
 */
#include "model/products/families/Mirta.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"

namespace {

// A Mirta variant that has its own code: its row, or a row reported by that
// code.
bool IsMirtaVariant(const CProductType* row, const char* code)
{
    return row && (row->Is(code) || CProductType::CodesMatch(code, row->GetCode()));
}

}  // namespace

CMirta::CMirta(const CProductType* type) : CMirtaFamily(type, "Mirta")
{
    AddStandardCards();
}

const CCardType* const* CMirta::GetAllowedCardTypes() const
{
    return MirtaCardTypes();
}

void CMirta::AddStandardCards()
{
    using namespace CardRoles;
    const CProductType* row = GetProductType();
    // These two cards come with every variant; one branch below adds the rest. Rows that no test
    // names fall to the last branch.
    AddCards({ComputerKalvo(), Power()});
    if (IsMirtaV6()) {
        AddCards({Controller60(), Decoder61(), Analogue96Mirta(), TwoDigital70(), Digital5(), Single49b(),
                  TwoDigital68()});
    } else if (IsMirtaV5()) {
        AddCards({Controller60(), Decoder61(), Analogue96Mirta(), TwoDigital59(), Digital5(), Digital66(), Single62(),
                  TwoDigital68()});
    } else if (row == ProductRoles::MirtaV3()) {
        AddCards({Controller60(), Decoder61(), Analogue96Mirta(), TwoDigital59(), Digital51(), Single62(),
                  TwoDigital63()});
    } else if (IsMirtaVariant(row, ProductRoles::MirtaIP)) {
        AddCards({Controller60(), Decoder61(), SixAnalogueIn(), TwoDigital53(), Phono(), Single62(), TwoDigital63()});
    } else if (IsMirtaVariant(row, ProductRoles::MirtaIDot2)) {
        AddCards({Controller60(), Decoder61(), SixAnalogueIn(), TwoDigital53(), Single62(), TwoDigital63()});
    } else if (IsMirtaVariant(row, ProductRoles::MirtaDot2)) {
        AddCards({Controller60(), Decoder61(), Single62(), TwoDigital63()});
    } else {
        AddCards({DvdController38(), DvdDecoder(), Decoder41()});
        // Cards are fitted in call order, so these two come before the last pair.
        if (row == ProductRoles::MirtaI())
            AddCards({SixAnalogueIn(), TwoDigital53()});
        AddCards({Single49(), TwoDigital54()});
    }
}

void CMirta::ApplyDefaults(bool save, bool updateConnections)
{
    // Without save, only the shared defaults are applied.
    CProduct::ApplyDefaults(save, updateConnections);
    if (!save)
        return;
    CItem::CPushForceValid forceValid;
    ApplyInternalSourceItems();
    using namespace CardRoles;
    // Each variant's set holds exactly one of these three types, for example TwoDigital68 for V5
    // and V6, so their order here does not matter.
    ApplyKestraItems({TwoDigital68(), TwoDigital63(), TwoDigital54()});
    ApplyDecidedAnalogueOutput();
}
