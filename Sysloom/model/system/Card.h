#pragma once

// A card fitted in a product (or made briefly to answer a question about its
// type): its own copies of the type's connectors, and its instance, which is
// also its jumper setting. The jumper decides which loudspeaker channels each
// output feeds and, on some cards, what the outputs are called.

#include "foundation/String.h"
#include "model/products/DropObject.h"
#include "model/system/Connections.h"

#include <cstdint>

class CCardContainer;
class CCardType;
class CProduct;

class CCard : public CDropObject {
public:
    // Copies the type's connectors and applies the instance as the jumper.
    CCard(CCardContainer* container, const CCardType* type, int instance);
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;
    // Tells the card's watches, then deletes its connectors, breaking their
    // links.
    ~CCard() override;

    // The code, followed by "#" and instance + 1 for a multi-instance type.
    virtual Util::String GetName() const;

    const CCardType* GetType() const { return type; }
    int GetInstance() const { return instance; }
    // The product the card is fitted in; null for a card made to answer a
    // question.
    CProduct* GetProduct() const;
    int GetCardId() const;
    const CConnections& GetConnections() const { return connections; }
    CConnections& GetConnections() { return connections; }

    // The code of the card's type; "<NULL>" for no card.
    static Util::String GetCodeOf(const CCard* card);
    // Some bit of the mask is among the flags the card's type has in its product.
    bool HasTypeFlag(std::uint32_t mask) const;

    // Sets the jumper (0 to 7): stores it as the instance and gives the
    // outputs their channels and names. False for a setting the type does not
    // list; a setting outside 0 to 7 is refused and changes nothing.
    bool ApplyJumper(int setting);

private:
    // The jumper table: sets the outputs' channels and names for the setting
    // (0 to 7, the masks already cleared) and answers whether a row applies.
    bool AssignJumperOutputs(int setting);
    bool InTavin() const;
    bool ContainerHolds(const CCardType* type) const;

    CConnections connections;
    const CCardType* type;
    CCardContainer* container;
    int instance = 0;
};
