#pragma once

// The cards of a product that holds them: every model class with cards derives
// from CProduct and from this (CProduct first). The container keeps the fitted
// cards, puts each card's connectors into the product's connector list where
// the diagram and the connection rules expect them, decides whether a card
// may be added, mirrors the cards into the product's "Cards" items and asks a
// connected product which cards it holds.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <utility>
#include <vector>

class CCard;
class CCardType;
class CConnection;
class CIntegerItem;
class CProduct;

class CCardContainer {
public:
    struct CardInfo {
        CCard* card = nullptr;  // owned
        int slot = 0;           // the top slot in a product with numbered slots
    };
    // A card a product reported: its type and instance.
    using FoundCards = std::vector<std::pair<const CCardType*, int>>;

    // Registers itself with the product, which must outlive it.
    explicit CCardContainer(CProduct* product);
    CCardContainer(const CCardContainer&) = delete;
    CCardContainer& operator=(const CCardContainer&) = delete;
    virtual ~CCardContainer();

    // The fitted card whose own connectors hold the connection; null when none.
    virtual CCard* FindCardOfConnection(const CConnection* connection) const;
    // Each model adds its built-in cards.
    virtual void AddStandardCards() = 0;
    virtual void RemoveAllCards();
    // Fits a card of the type (instance -1: 0 here, chosen by slotted
    // containers) and stores it through out when given.
    virtual bool AddCard(const CCardType* type, int instance, CCard** out = nullptr);
    // Whether a card of the type may be added; the reason when not (empty
    // for a refusal the user is not told about).
    virtual bool CanAddCard(const CCardType* type, Util::String* message = nullptr);
    bool CanRemoveCard(CCard* card);
    virtual bool CanRemoveCard(CCard* card, Util::String& message);
    // Takes the card out and deletes it; interactive for the user's own removal.
    virtual bool RemoveCard(CCard* card, bool interactive);
    // The model's card list, null-terminated.
    virtual const CCardType* const* GetAllowedCardTypes() const = 0;
    // The flag word a card type has in this product: every rule that reads the
    // placement flags of a fitted card reads them here.
    virtual std::uint32_t GetCardFlags(const CCardType* type) const;
    virtual bool HasNumberedSlots() const { return false; }

    CProduct* GetProduct() const { return product; }
    const Util::Vector<CardInfo>& GetCards() const { return cards; }
    int GetCardCount() const { return static_cast<int>(cards.size()); }
    CCard* GetCard(int index) const { return cards[static_cast<std::size_t>(index)].card; }

    // The first card of the type with the instance (-1: any).
    CCard* FindCard(const CCardType* type, int instance = -1) const;
    // The first card of type1, else of type2 ...; the search stops at a null type.
    CCard* FindAnyCard(const CCardType* type1, const CCardType* type2, const CCardType* type3 = nullptr,
                       const CCardType* type4 = nullptr, const CCardType* type5 = nullptr) const;
    int CountCards(const CCardType* type) const;
    int CountCardsWithCode(const Util::String& code) const;
    CCard* FindCardInSlot(int slot) const;
    // Some allowed type could be added and has a connector the connection could link to.
    bool CanAddCardFor(const CConnection* connection);
    // Puts the named cards in the order given, among the places they hold; the
    // others keep theirs, as they were made. The order is the one the "Cards"
    // items list.
    virtual void ArrangeCards(const std::vector<const CCard*>& order);
    // Removes every card but the built-in ones.
    void RemoveRemovableCards();

    // Asks the connected product for its cards (on an operation's worker
    // thread), then replaces the removable cards on the user-interface thread.
    // Link failures and a cancel throw and leave the cards as they were.
    void DetectCards();
    // The exchange alone: the cards the product reports that the model knows.
    FoundCards ReadCardList() const;
    // Removes the removable cards and adds the found ones that are not fitted.
    void ReplaceCards(const FoundCards& found);

    // Writes the cards into the "Cards" items and the presence items; without
    // write only redraws the product's window.
    void WriteCardItems(bool write);
    // The card number and card type items of a source key's input for the kinds.
    CIntegerItem* GetInputCardNumberItem(int key, std::uint32_t kindMask) const;
    CIntegerItem* GetInputCardTypeItem(int key, std::uint32_t kindMask) const;

    // Redraws the product's window on the diagram.
    void InvalidateWindow() const;

    // Empties every card's connector list; the connectors stay the product's
    // (the product's teardown deletes them).
    void ReleaseConnectors();

protected:
    // A built-in card, which no detection or removal of removable cards takes out.
    bool IsBuiltIn(const CCard* card) const;
    // Where the new card's connectors go in the product's list.
    int FindInsertionPoint(const CCard* card) const;
    // The four-output and id-58 cards' connectors, moved to the end in order.
    void SortFourOutputConnections();

    Util::Vector<CardInfo> cards;

private:
    CProduct* product;
};
