// The cards that other cards need in a product with numbered slots: input
// cards need a host card, the slave analogue input cards the analogue input
// card they extend.

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/CardInsertable.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool IsAmong(const CCardType* type, std::initializer_list<const CCardType*> roles)
{
    return std::find(roles.begin(), roles.end(), type) != roles.end();
}

bool IsSlaveAnalogueInput(const CCardType* type)
{
    using namespace CardRoles;
    return IsAmong(type, {Analogue4(), Balanced46(), Phono()});
}

// Input cards that the older host cards serve.
bool IsHostAInput(const CCardType* type)
{
    using namespace CardRoles;
    return type == SixAnalogueIn() || IsSlaveAnalogueInput(type) ||
           IsAmong(type, {Digital51(), TwoDigital53(), TwoDigital59(), RfDemodulator()});
}

// Input cards that only the ten-connector host card serves.
bool IsHostBInput(const CCardType* type)
{
    using namespace CardRoles;
    return IsAmong(type, {Analogue96Tavin(), Digital5(), Digital65(), Digital66(), TwoDigital70()});
}

}  // namespace

Util::Vector<const CCardType*> CCardInsertable::GetRequiredCardTypes(const CCardType* type) const
{
    using namespace CardRoles;
    Util::Vector<const CCardType*> required;
    const CCardType* nineConnectorHost = MultiDigital40();
    const CCardType* tenConnectorHost = Digital42();
    if (IsHostAInput(type) && !FindAnyCard(Decrypting(), nineConnectorHost, tenConnectorHost)) {
        const CProductType* row = GetProduct()->GetProductType();
        const bool laterTavin = row == ProductRoles::TavinV6() || row == ProductRoles::TavinV8();
        required.push_back(laterTavin ? tenConnectorHost : nineConnectorHost);
    }
    if (IsHostBInput(type) && !FindCard(tenConnectorHost))
        required.push_back(tenConnectorHost);
    if (IsSlaveAnalogueInput(type))
        required.push_back(SixAnalogueIn());
    return required;
}
