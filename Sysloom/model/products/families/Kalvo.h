#pragma once

// The Kalvo DVD players: modular controllers built from cards, keeping user
// types and a stored system document. CKalvo holds the rules every Kalvo
// shares (the serial-cable check, the settings that follow the fitted cards
// and the video loop-back); CKalvo_3 is the plain Kalvo with 28 numbered card
// slots, CKalvo_4 the variants with a fixed card set.

#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"
#include "model/system/CardInsertable.h"

class CKalvo : public CProduct, public CTypeable {
public:
    static constexpr std::size_t kImageSize = 1024;

    // The output of the Kalvo's video switch card that already loops back,
    // for the kind, to its video input card; null when none does.
    static CConnection* FindCardInput(const CProduct* product, std::uint32_t kind);

    void ApplyDefaults(bool save, bool updateConnections) override;
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;
    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override
    {
        Fetch(share);
        return {};
    }
    void OfferVideoLoopback(CConnection& linked) override;

protected:
    explicit CKalvo(const CProductType* type);

private:
    void ApplyDigitalOutputItems();
    void ApplyAnalogueOutputItem();
};

class CKalvo_3 : public CKalvo, public CCardInsertable {
public:
    explicit CKalvo_3(const CProductType* type);

    bool OnInserted(int key, Util::String legend) override;

    void AddStandardCards() override;
    bool AddCard(const CCardType* type, int instance, CCard** out = nullptr) override;
    bool CanAddCard(const CCardType* type, Util::String* message = nullptr) override;
    const CCardType* const* GetAllowedCardTypes() const override;
    bool AllocateSlots(SlotMap& map) override;
    Util::Vector<const CCardType*> GetRequiredCardTypes(const CCardType* type) const override;

    // After a fetch the card set starts anew from the cards that stay.
    void RemoveFetchRemovableCards();
};

class CKalvo_4 : public CKalvo, public CCardContainer {
public:
    explicit CKalvo_4(const CProductType* type);

    void SetType(const CProductType* newType) override;

    void AddStandardCards() override;
    const CCardType* const* GetAllowedCardTypes() const override;

private:
    // The two analogue output cards' connectors go to the end of the
    // product's list, analogue ones first.
    void MoveOutputCardConnectors();
};
