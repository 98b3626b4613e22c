/*
 * Keeps a product's fitted cards and the product's own connector list in step. Adding a card
 * creates it, merges its connectors into that list at a chosen position and then reapplies the
 * jumpers; removing one takes the connectors out of the list before the card is deleted. The same
 * connector pointers therefore stand in both the card's list and the product's, and the card is
 * the one that deletes them unless ReleaseConnectors has emptied its list. The virtual methods let
 * containers with slots add their own rules around these steps.
 */
#include "model/system/CardContainer.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/ModelDocument.h"
#include "model/products/DiagramView.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <algorithm>

namespace {

bool IsFourOutputRole(const CCardType* type)
{
    return type == CardRoles::FourOut() || type == CardRoles::Single58();
}

// The order of the four-output cards' connectors: none of Front left, Front
// centre and Rear left first, then Front left, Front centre, Rear left.
int FourOutputSortKey(const CConnection* connection)
{
    const std::uint64_t mask = connection->GetChannelMask();
    auto carries = [mask](int position) { return (mask >> position) & 1 ? 1 : 0; };
    // The weights make the later position dominate: a mask of 0x80 gives 1, 0x01 gives 2, 0x81
    // gives 3 and 0x20 gives 4, so a connector with bit 5 follows those without it.
    return carries(7) + 2 * carries(0) + 4 * carries(5);
}

}  // namespace

CCardContainer::CCardContainer(CProduct* product) : product(product)
{
    if (!product)
        throw Util::Exception("A card container needs its product.");
    // The product finds its cards through this pointer; the destructor clears it only while it
    // still points here.
    product->cardContainer = this;
}

CCardContainer::~CCardContainer()
{
    // After the product's teardown the cards hold no connectors any more;
    // otherwise take them out of the product's list before they are deleted.
    for (CardInfo& info : cards) {
        for (CConnection* connection : info.card->GetConnections())
            product->GetConnections().Remove(connection);
        delete info.card;
    }
    cards.clear();
    if (product->cardContainer == this)
        product->cardContainer = nullptr;
}

CCard* CCardContainer::FindCardOfConnection(const CConnection* connection) const
{
    if (!connection)
        return nullptr;
    for (const CardInfo& info : cards) {
        const CConnections& own = info.card->GetConnections();
        if (std::find(own.begin(), own.end(), connection) != own.end())
            return info.card;
    }
    return nullptr;
}

void CCardContainer::RemoveAllCards()
{
    // The front is read afresh on each pass because one removal may take further cards with it. A
    // refused removal ends the loop, which would otherwise try the same card forever.
    while (!cards.empty())
        if (!RemoveCard(cards.front().card, false))
            break;
}

std::uint32_t CCardContainer::GetCardFlags(const CCardType* type) const
{
    return type ? type->GetFlags() : 0;
}

int CCardContainer::FindInsertionPoint(const CCard* card) const
{
    const CConnections& list = product->GetConnections();
    auto cardTypeAt = [&](std::size_t i) {
        const CCard* owner = FindCardOfConnection(list[i]);
        return owner ? owner->GetType() : nullptr;
    };
    // Keeps the connectors of these two card types adjacent, whichever card is fitted first: this
    // one goes before the first connector of the other type, and the other goes after the last of
    // this one. With this type's connectors at positions 2 and 3, the other's start at 4. Cards of
    // other types, or without a partner, go to the end.
    if (card->GetType() == CardRoles::Lw33()) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (cardTypeAt(i) == CardRoles::Single49())
                return static_cast<int>(i);
    } else if (card->GetType() == CardRoles::Single49()) {
        for (std::size_t i = list.size(); i-- > 0;)
            if (cardTypeAt(i) == CardRoles::Lw33())
                return static_cast<int>(i + 1);
    }
    return static_cast<int>(list.size());
}

void CCardContainer::SortFourOutputConnections()
{
    CConnections& list = product->GetConnections();
    // The matches are collected first, because moving them while walking the product's list would
    // disturb the walk.
    CConnections moved;
    for (CConnection* connection : list) {
        const CCard* owner = FindCardOfConnection(connection);
        if (owner && IsFourOutputRole(owner->GetType()))
            moved.push_back(connection);
    }
    // Kind decides first and the channel key second; the stable sort leaves connectors with equal
    // keys in their former order.
    std::stable_sort(moved.begin(), moved.end(), [](const CConnection* a, const CConnection* b) {
        if (a->GetKind() != b->GetKind())
            return a->GetKind() < b->GetKind();
        return FourOutputSortKey(a) < FourOutputSortKey(b);
    });
    for (CConnection* connection : moved) {
        list.Remove(connection);
        list.push_back(connection);
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Print(Util::String::Format("%% %s\n", connection->GetName().c_str()).c_str());
    }
}

bool CCardContainer::AddCard(const CCardType* type, int instance, CCard** out)
{
    if (out)
        *out = nullptr;
    if (!type)
        return false;
    auto* card = new CCard(this, type, std::max(instance, 0));
    // The card must be in the list before the four-output sort below, which finds each connector's
    // owner by searching the fitted cards. Slot 0 is only a starting value until a slotted
    // container records the real one.
    cards.push_back({card, 0});

    CConnections& list = product->GetConnections();
    const int at = FindInsertionPoint(card);
    CConnections own = card->GetConnections();
    for (std::size_t i = 0; i < own.size(); ++i) {
        // Adding i keeps the card's own connector order: with an insertion point of 4, three
        // connectors land at 4, 5 and 6.
        list.InsertAt(static_cast<std::size_t>(at) + i, own[i]);
        own[i]->SetProduct(product);
    }
    if (IsFourOutputRole(type))
        SortFourOutputConnections();

    product->RefreshWindow();
    GetModelDocument().OnSystemChanged();
    GetModelDocument().UpdateSystemFlags();
    if (out)
        *out = card;

    // Numbering "<AUTO>" labels may replace names the jumper table gives.
    list.AssignAutoNames();
    for (const CardInfo& info : cards)
        info.card->ApplyJumper(info.card->GetInstance());
    return true;
}

bool CCardContainer::CanAddCard(const CCardType* type, Util::String* message)
{
    auto refuse = [message](const Util::String& text) {
        if (message)
            *message = text;
        return false;
    };
    bool allowed = false;
    for (const CCardType* const* entry = GetAllowedCardTypes(); entry && *entry; ++entry)
        allowed = allowed || *entry == type;
    // The scan of the allowed list stops at its null end, so a null type is refused here before
    // the code below reads its limit.
    if (!type || !allowed)
        return refuse(Util::String::Format("The card cannot be placed in a %s", product->GetDefaultName().c_str()));
    if (CountCards(type) >= type->GetMaxPerProduct())
        return refuse(Util::String::Format("The maximum number of %s cards (%d) would be exceeded",
                                           type->GetCode().c_str(), type->GetMaxPerProduct()));
    // In this product the two types exclude each other. They are counted by code, so a fitted card
    // of another type with the same code blocks too. The empty text marks a refusal without a
    // reason for the user.
    if (product->IsTavin()) {
        const CCardType* dual = CardRoles::DualDigitalOut();
        const CCardType* slot11 = CardRoles::Slot11a();
        if ((type == dual && CountCardsWithCode(slot11->GetCode()) > 0) ||
            (type == slot11 && CountCardsWithCode(dual->GetCode()) > 0))
            return refuse({});
    }
    return true;
}

bool CCardContainer::CanRemoveCard(CCard* card)
{
    Util::String scratch;
    // Calls the overridable form, so a derived container's rules apply here as well.
    return CanRemoveCard(card, scratch);
}

bool CCardContainer::CanRemoveCard(CCard*, Util::String&)
{
    return true;
}

bool CCardContainer::RemoveCard(CCard* card, bool interactive)
{
    // Only pointers are compared, so a null card or one that is not fitted is refused without
    // being read.
    const auto entry = std::find_if(cards.begin(), cards.end(), [card](const CardInfo& info) { return info.card == card; });
    if (!card || entry == cards.end())
        return false;
    for (CConnection* connection : card->GetConnections()) {
        connection->SetProduct(nullptr);
        product->GetConnections().Remove(connection);
    }
    cards.erase(entry);
    IModelDocument& document = GetModelDocument();
    // At this notice the card has left both lists but still exists; it is deleted before the
    // system flags are worked out again.
    document.OnSystemChanged();
    if (interactive && GetUiThread().IsUiThread())
        product->RefreshWindow();
    delete card;
    document.UpdateSystemFlags();
    return true;
}

void CCardContainer::ArrangeCards(const std::vector<const CCard*>& order)
{
    const auto listed = [&order](const CardInfo& info) {
        return std::find(order.begin(), order.end(), info.card) != order.end();
    };
    std::vector<CardInfo> named;
    for (const CardInfo& info : cards)
        if (listed(info))
            named.push_back(info);
    // The rank is the card's place in the order. For cards A, B, C, D and the order D, B, the
    // named cards B and D sort to D, B and fill the second and fourth places, giving A, D, C, B.
    const auto rank = [&order](const CardInfo& info) { return std::find(order.begin(), order.end(), info.card); };
    std::stable_sort(named.begin(), named.end(),
                     [&rank](const CardInfo& a, const CardInfo& b) { return rank(a) < rank(b); });
    auto next = named.begin();
    // Each place is tested before it is overwritten, so the number of places filled equals the
    // number of named cards. Cards in the order that are not fitted have no effect.
    for (CardInfo& info : cards)
        if (listed(info))
            info = *next++;
}

CCard* CCardContainer::FindCard(const CCardType* type, int instance) const
{
    for (const CardInfo& info : cards)
        if (info.card->GetType() == type && (instance == -1 || info.card->GetInstance() == instance))
            return info.card;
    return nullptr;
}

CCard* CCardContainer::FindAnyCard(const CCardType* type1, const CCardType* type2, const CCardType* type3,
                                   const CCardType* type4, const CCardType* type5) const
{
    for (const CCardType* type : {type1, type2, type3, type4, type5}) {
        if (!type)
            break;
        // The order of the types outranks the order of fitting: a type1 card wins even if a type2
        // card stands earlier in the list.
        if (CCard* card = FindCard(type))
            return card;
    }
    return nullptr;
}

int CCardContainer::CountCards(const CCardType* type) const
{
    return static_cast<int>(
        std::count_if(cards.begin(), cards.end(), [type](const CardInfo& info) { return info.card->GetType() == type; }));
}

int CCardContainer::CountCardsWithCode(const Util::String& code) const
{
    return static_cast<int>(std::count_if(cards.begin(), cards.end(), [&code](const CardInfo& info) {
        return info.card->GetType()->GetCode() == code;
    }));
}

CCard* CCardContainer::FindCardInSlot(int slot) const
{
    for (const CardInfo& info : cards)
        if (info.slot == slot)
            return info.card;
    return nullptr;
}

bool CCardContainer::CanAddCardFor(const CConnection* connection)
{
    if (!connection)
        return false;
    for (const CCardType* const* entry = GetAllowedCardTypes(); entry && *entry; ++entry) {
        // Uses the overridable check, so in a slotted product a type without room does not count.
        if (!CanAddCard(*entry))
            continue;
        for (const CConnection* connector : (*entry)->GetConnectors())
            if (connection->IsCompatibleWith(connector))
                return true;
    }
    return false;
}

void CCardContainer::RemoveRemovableCards()
{
    for (std::size_t i = 0; i < cards.size();) {
        // After a removal the next card has moved into this position, so the index advances only
        // past a card that stays.
        if (!IsBuiltIn(cards[i].card) && RemoveCard(cards[i].card, false))
            continue;
        ++i;
    }
}

void CCardContainer::InvalidateWindow() const
{
    if (GetDiagramView().HasDiagram())
        product->RefreshWindow();
}

bool CCardContainer::IsBuiltIn(const CCard* card) const
{
    const std::uint32_t flags = GetCardFlags(card->GetType());
    // Both bits must be set: 0x400020 counts as built in, while 0x20 or 0x400000 alone does not.
    return (flags & 0x20) && (flags & 0x400000);
}

void CCardContainer::ReleaseConnectors()
{
    // With its list emptied, a card's destructor has no connectors left to delete, which prevents
    // a second deletion after the product has deleted them.
    for (CardInfo& info : cards)
        info.card->GetConnections().clear();
}
