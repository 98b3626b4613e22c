#pragma once

// The cards of a product with 28 numbered slots (0 to 27), where a card may
// take several adjacent slots on two layers. Each model places the cards its
// own way (AllocateSlots) from the slot map, the fit test and the two
// placement walks here; this class decides by a trial placement whether a
// card still fits, records each card's top slot, adds and removes the cards
// that others depend on, and numbers the instances of auto-numbered cards.

#include "model/system/CardContainer.h"

#include <array>

class CCardInsertable : public CCardContainer {
public:
    static constexpr int kSlotCount = 28;
    // A placed card stands at its top slot t and takes t - width + 1 to t.
    using SlotMap = std::array<CCard*, kSlotCount>;

    // A working list of cards during a placement.
    class Set : public Util::Vector<CCard*> {
    public:
        // The index of the first card of the type; -1 when none.
        int FindCardOfType(const CCardType* type) const;
        void RemoveCardOfType(const CCardType* type);
        // The larger of the total widths of the first-layer and the
        // second-layer cards.
        int GetMaxGroupWidth() const;
    };

    using CCardContainer::CCardContainer;
    using CCardContainer::CanRemoveCard;

    bool AddCard(const CCardType* type, int instance, CCard** out = nullptr) override;
    bool CanAddCard(const CCardType* type, Util::String* message = nullptr) override;
    bool CanRemoveCard(CCard* card, Util::String& message) override;
    bool RemoveCard(CCard* card, bool interactive) override;
    bool HasNumberedSlots() const override { return true; }
    // Places the cards again in their new order.
    void ArrangeCards(const std::vector<const CCard*>& order) override;

    // Fills an empty slot map with every fitted card; false when they do not all fit.
    virtual bool AllocateSlots(SlotMap& map) = 0;
    // Some allowed type could be added.
    virtual bool CanAddAnyCard();
    // The card types a card of the type needs beside it, from the cards fitted now.
    virtual Util::Vector<const CCardType*> GetRequiredCardTypes(const CCardType* type) const;

    // Whether the card fits with its top slot at top beside the cards in the map.
    bool FitsAt(const SlotMap& map, int top, const CCard* card) const;
    // Place cards of the set (first-layer cards first, then second-layer ones)
    // at the lowest, respectively highest, top slot between low and high that
    // fits; placed cards leave the set, the cards left did not fit.
    void PlaceCardsUp(SlotMap& map, Set& set, int low, int high) const;
    void PlaceCardsDown(SlotMap& map, Set& set, int high, int low) const;
    // The fitted cards with some flag of include (-1: every card) and none of
    // exclude, by sort key, cards with equal keys in container order.
    Set GetCardsByFlags(std::int64_t include, std::uint32_t exclude) const;
    // The card's recorded top slot; -1 when it is not fitted here.
    int GetSlotOf(const CCard* card) const;
    // The slots the card takes as the user counts them: "5" for a card one
    // slot wide, else the range ending at its top slot, "5-6".
    Util::String DescribeSlotsOf(const CCard& card) const;
    // Traces the recorded slots while a debugger is attached.
    void DumpSlots() const;
    // Auto-numbered cards get the instances 0, 1, ... of their type in container order.
    void RenumberInstances();

private:
    // Records each card's top slot in the map.
    void RecordSlots(const SlotMap& map);
    // Chooses the instance of a new card (-1: ask or pick); -1 when cancelled.
    int ChooseInstance(const CCardType* type, int instance);
    // Some fitted card needs a card of the type; the first such card.
    CCard* FindDependentCard(const CCardType* type) const;
    void ShowNewCardConnections(const CCard* card) const;
};
