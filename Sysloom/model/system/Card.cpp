/*
 * Ties a fitted card to its type, its container and its own copies of the type's connectors. The
 * constructor copies the connectors before applying the jumper, because the jumper works on those
 * copies. Product and flag questions go through the container when there is one.
 */
#include "model/system/Card.h"

#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

CCard::CCard(CCardContainer* container, const CCardType* type, int instance)
    : type(type), container(container)
{
    connections.CopyFrom(type->GetConnectors());
    // An instance outside 0 to 7 is refused, leaving the instance at 0 and the connectors as
    // copied.
    ApplyJumper(instance);
}

CCard::~CCard()
{
    CWatch<CCard>::TellGoing(*this);
    connections.DeleteAll();
}

CProduct* CCard::GetProduct() const
{
    return container ? container->GetProduct() : nullptr;
}

Util::String CCard::GetName() const
{
    if (HasTypeFlag(CardTypeFlags::MultiInstance))
        return Util::String::Format("%s#%d", type->GetCode().c_str(), instance + 1);
    return type->GetCode();
}

int CCard::GetCardId() const
{
    return type->GetCardId();
}

Util::String CCard::GetCodeOf(const CCard* card)
{
    return card ? card->type->GetCode() : Util::String("<NULL>");
}

bool CCard::HasTypeFlag(std::uint32_t mask) const
{
    // The container answers first because a model may override the flags a type has in its
    // product.
    const std::uint32_t flags = container ? container->GetCardFlags(type) : type->GetFlags();
    return (flags & mask) != 0;
}

bool CCard::ApplyJumper(int setting)
{
    // A setting from a document or a product is checked before anything is
    // stored, so a bad one can never become the card's name or address.
    if (setting < 0 || setting > 7)
        return false;
    instance = setting;
    // Comms connectors keep their masks; the others start empty for the jumper table.
    for (CConnection* connection : connections)
        if (!connection->IsComms())
            connection->SetChannelMask(0);
    return AssignJumperOutputs(setting);
}

bool CCard::InTavin() const
{
    return container && container->GetProduct()->IsTavin();
}

bool CCard::ContainerHolds(const CCardType* other) const
{
    return container && container->CountCards(other) > 0;
}
