// The description of one product input that system sources store.

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <array>

namespace {

// Cards whose inputs the product treats as one: these ten ids, and 22 with 38.
constexpr std::array<int, 10> kEquivalentCards = {2, 24, 28, 33, 40, 42, 53, 59, 69, 70};

bool IsEquivalentCard(int cardId)
{
    return std::find(kEquivalentCards.begin(), kEquivalentCards.end(), cardId) != kEquivalentCards.end();
}

// -1 means unknown and agrees with anything. Agreement does not carry over: 2 and 3 each agree
// with -1 but not with each other, so equality built on it cannot serve as a key or for grouping.
bool Agree(int a, int b)
{
    return a == b || a == -1 || b == -1;
}

bool IsGroupInput(int cardId, int input, std::uint32_t kind, const CProduct* product)
{
    switch (cardId) {
    case 0:
        return input >= 16 && kind != ConnectionKind::Optical && kind != ConnectionKind::USBAudio;
    case 1: {
        const CProductType* type = GetProductTypeOf(product);
        const bool exempt = type && (type->Is(ProductRoles::MirtaV3()->GetCode()) || type->IsMirtaV5() ||
                                     type->IsMirtaV6() || type->IsSorvek());
        // A product without a type is not exempt, so its inputs 0 and 1 on this card count as
        // group inputs.
        return (input == 0 || input == 1) && !exempt;
    }
    case 4:
    case 69:
        return input >= 16;
    case 36:
        return input == 0 || input == 1;
    case 40:
        return input >= 8;
    case 42:
        return input >= 10;
    case 46:
        return input == 4;
    default:
        return false;
    }
}

}  // namespace

CConnectionType::InputInfo::InputInfo(std::uint32_t kind, int inputNumber, int cardId, int cardInstance,
                                      const CProduct* product)
    : kind(kind),
      inputNumber(inputNumber),
      cardId(cardId),
      cardInstance(cardInstance),
      group(IsGroupInput(cardId, inputNumber, kind, product))
{
}

CConnectionType::InputInfo::InputInfo(const CConnection& connection, int groupFlag)
    : name(connection.GetName()), kind(connection.GetKind())
{
    // -1 leaves the choice to the connection's state; any other flag decides it. This must come
    // before the input number, which depends on it.
    group = groupFlag == -1 ? connection.IsActive() : groupFlag != 0;
    ConnectorCard card;
    const CProduct* owner = connection.GetProduct();
    if (owner && owner->FindCardOfConnection(connection, card) && card.type) {
        cardId = card.type->GetCardId();
        // The instance is recorded only for card types that can occur more than once; otherwise -1
        // lets it agree with any instance.
        cardInstance = (card.type->GetFlags() & CardTypeFlags::MultiInstance) ? card.instance : -1;
    }
    inputNumber = group ? connection.GetType().GetGroupNumber() : connection.GetConnectorNumber();
}

// Name, kind and group are not compared. The input numbers must match first; then the cards must
// agree or be equivalent, and equivalent cards match whatever their instances.
bool CConnectionType::InputInfo::operator==(const InputInfo& other) const
{
    if (inputNumber != other.inputNumber)
        return false;
    if (Agree(cardId, other.cardId) && Agree(cardInstance, other.cardInstance))
        return true;
    if (IsEquivalentCard(cardId) && IsEquivalentCard(other.cardId))
        return true;
    return (cardId == 22 && other.cardId == 38) || (cardId == 38 && other.cardId == 22);
}
