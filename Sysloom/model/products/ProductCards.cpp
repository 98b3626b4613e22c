#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"

bool CProduct::HasCardOfType(const CCardType* cardType) const
{
    return cardContainer && cardContainer->CountCards(cardType) > 0;
}

bool CProduct::FindCardOfConnection(const CConnection& connector, ConnectorCard& card) const
{
    const CCard* found = cardContainer ? cardContainer->FindCardOfConnection(&connector) : nullptr;
    if (!found)
        return false;
    card.card = found;
    card.type = found->GetType();
    card.name = found->GetName();
    card.instance = found->GetInstance();
    return true;
}

void CProduct::ReleaseCardConnectors()
{
    if (cardContainer)
        cardContainer->ReleaseConnectors();
}
