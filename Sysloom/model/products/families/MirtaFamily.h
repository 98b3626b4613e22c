#pragma once

// The card-holding controllers with a fixed set of built-in cards per model
// variant: the Mirta, the Sorvek and the Vexa. They keep user types and a
// stored system document, and their settings travel as user types; their own
// fetch and store only check that the serial cable is plugged into the right
// card. A change of variant replaces every card by the new variant's set.

#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"

#include <initializer_list>
#include <optional>

class CCard;

class CMirtaFamily : public CProduct, public CCardContainer, public CTypeable {
public:
    static constexpr std::size_t kImageSize = 1024;

    void SetType(const CProductType* newType) override;
    // Both refuse a link plugged into the DVD controller card, then take the
    // identity the link read.
    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;

protected:
    // modelName names the model in the serial-cable message. Each model's
    // constructor adds its built-in cards.
    CMirtaFamily(const CProductType* type, const char* modelName);
    ~CMirtaFamily() override = default;

    // Fits each card type in order.
    void AddCards(std::initializer_list<const CCardType*> types);
    // "Kestra (main)" and "Kestra (aux)" follow the two outputs of the first
    // fitted card of the types: a linked output decides the item and locks it,
    // an unlinked one leaves it to the user.
    void ApplyKestraItems(std::initializer_list<const CCardType*> digitalOutputCards);
    // Sets "Analogue output", when the product has it, as the linked
    // outputs decide it; none gives it back to the user.
    void SetAnalogueOutputItem(std::optional<bool> analogueOutput);
    // "Analogue output" of the Mirta and the Sorvek from the first linked
    // output that decides it: an analogue output decides by whether it feeds
    // an amplifier or a loudspeaker, a digital one only when it feeds a
    // loudspeaker (then 0); the others are passed over. The setup menus follow
    // the value. Nothing when no output decides.
    void ApplyDecidedAnalogueOutput();

private:
    const char* modelName;
};
