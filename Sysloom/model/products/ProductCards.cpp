/*
 * Answers questions about a product's cards and moves card choices between connectors and the
 * per-key input items. The work is delegated to the card container, and a product without one
 * behaves as if it had no cards. For a key and a kind of signal, the container supplies a card
 * type item and a card number item, which are read into an InputInfo or written from a connection
 * or a default input. Either item may be absent, and the other is still handled.
 */
#include "catalogues/Roles.h"
#include "model/items/IntegerItem.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"

bool CProduct::HasCardOfType(const CCardType* cardType) const
{
    return cardContainer && cardContainer->CountCards(cardType) > 0;
}

// The output is filled only on success, so on false the caller's card keeps its earlier contents.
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

bool CProduct::GetVideoCardInputSpec(int key, std::uint32_t kindMask, CConnectionType::InputInfo& info) const
{
    // This answers for the video kind alone; for other kinds, and when the item or the card is
    // missing, info stays untouched.
    if (kindMask != ConnectionKind::VideoMask || !cardContainer)
        return false;
    CItem* folder = GetSourceFolder(key);
    CItem* item = folder ? folder->Find("RZ40 input") : nullptr;
    const CCard* card = cardContainer->FindCard(CardRoles::VideoInput());
    if (!item || !card)
        return false;
    info.cardId = card->GetCardId();
    info.cardInstance = card->GetInstance();
    info.kind = kindMask;
    info.inputNumber = item->GetValue();
    // Input 0 is the internal input and takes the default input's name. Other numbers are looked
    // up with the card, kind and number already set in info, so those must be filled first. If no
    // connector matches, the name stays as the caller passed it, and the result is still true.
    if (info.inputNumber == 0) {
        info.internal = true;
        info.name = GetDefaultInputInfo(kindMask).name;
    } else if (const CConnection* connection = FindConnection(info)) {
        info.name = connection->GetName();
    }
    return true;
}

void CProduct::ReadInputCardItems(int key, std::uint32_t kindMask, CConnectionType::InputInfo& info) const
{
    if (!cardContainer)
        return;
    if (const CIntegerItem* cardType = cardContainer->GetInputCardTypeItem(key, kindMask))
        info.cardId = cardType->GetValue();
    if (const CIntegerItem* cardNumber = cardContainer->GetInputCardNumberItem(key, kindMask))
        info.cardInstance = cardNumber->GetValue();
}

std::pair<int, int> CProduct::WriteInputCardItems(int key, std::uint32_t kindMask, const CConnection* connection)
{
    const CCard* card = cardContainer ? cardContainer->FindCardOfConnection(connection) : nullptr;
    // A connection on no card, or on a card with id -1, leaves both items as they were. Otherwise
    // the returned pair is the card's id and instance, even if the key has no items to store them.
    if (!card || card->GetCardId() == -1)
        return {-1, -1};
    if (CIntegerItem* cardType = cardContainer->GetInputCardTypeItem(key, kindMask))
        cardType->SetValue(card->GetCardId());
    if (CIntegerItem* cardNumber = cardContainer->GetInputCardNumberItem(key, kindMask))
        cardNumber->SetValue(card->GetInstance());
    return {card->GetCardId(), card->GetInstance()};
}

void CProduct::WriteDefaultInputCardItems(int key, std::uint32_t kindMask, const CConnectionType::InputInfo& input)
{
    if (!cardContainer)
        return;
    if (CIntegerItem* cardType = cardContainer->GetInputCardTypeItem(key, kindMask))
        cardType->SetValue(input.cardId);
    // An instance of -1 keeps the stored card number, while the card type is written whatever its
    // value.
    if (CIntegerItem* cardNumber = cardContainer->GetInputCardNumberItem(key, kindMask); cardNumber && input.cardInstance != -1)
        cardNumber->SetValue(input.cardInstance);
}
