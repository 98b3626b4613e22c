#pragma once

// The dialogs and main-window services a product window starts that live
// elsewhere: the connection and connector dialogs, the renaming and phantom
// dialogs, the store with its follow-up questions, and the main window's drag
// of a connector. Each is registered by the code that provides it. The program
// registers every one but the store (unregistered, the window runs the store
// dialog itself); one it left unregistered is a fault that
// UnregisteredProductWindowDialogs names, and does nothing.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/String.h"

class CCard;
class CCardContainer;
class CCardType;
class CConnection;
class CProduct;
class CProductType;
class QWidget;

// What the insert-source dialogs chose: the type (the generic source row for
// the template dialog), the system-remote key (12 for none), the name, and for
// the template dialog the number of connectors of each kind bit (0x1 << index)
// for outputs and for inputs.
struct InsertedSource {
    const CProductType* type = nullptr;
    int key = 12;
    Util::String name;
    int outputs[24] = {};
    int inputs[24] = {};
};

// What the card-and-connect dialog chose: the card type, its instance and the
// index, among the new card's connectors, of the one to connect to.
struct CardAndConnectChoice {
    const CCardType* card = nullptr;
    int instance = -1;
    int connector = -1;
};

// A new member is named in UnregisteredProductWindowDialogs too.
struct ProductWindowDialogs {
    // "Connection Properties" for the connector.
    std::function<void(QWidget* parent, CConnection& connection)> connectionProperties;
    // "Add Connector" (connection null) or "Edit Connector", with the
    // directions the user may choose.
    std::function<void(QWidget* parent, CProduct& product, CConnection* connection, std::uint64_t directions)>
        connector;
    std::function<void(QWidget* parent, CConnection& connection)> renameConnector;
    // The connection wizard for the product, run from its window.
    std::function<void(QWidget* parent, CProduct& product)> connectionWizard;
    // Renames the product's system source.
    std::function<void(QWidget* parent, CProduct& product)> renameProduct;
    // The phantom source dialog: false for Cancel, else the source row and
    // system key chosen.
    std::function<bool(QWidget* parent, CProduct& product, int& sourceRow, int& key)> createPhantom;
    // The store dialog: answers how many times its operation completed when it
    // ended with OK, else 0.
    std::function<int(QWidget* parent, CProduct& product)> store;
    // --- loudspeakers ---
    // "Add Connector" for a loudspeaker: an input connector.
    std::function<void(QWidget* parent, CProduct& speaker)> speakerConnector;
    // The "Speaker Properties" sheet: true when it ended with OK.
    std::function<bool(QWidget* parent, CProduct& speaker)> speakerProperties;
    // The loudspeaker style question for a type with variants: true for OK.
    std::function<bool(QWidget* parent, const Util::String& typeName)> dspStyleChoice;
    // --- cards ---
    // The "Add Card" dialog for a container: true when it ended with OK.
    std::function<bool(QWidget* parent, CCardContainer& container)> addCard;
    // The card's property sheet: true when it ended with OK.
    std::function<bool(QWidget* parent, CCard& card)> cardProperties;
    // The main window's drag of a connector, started by a press on it.
    std::function<void(QWidget* source, CConnection& connection)> beginConnectorDrag;
    // --- the Products page: each insert dialog answers the user's choice,
    // null (false) for Cancel; the page makes the product ---
    std::function<const CProductType*(QWidget* parent)> insertController;
    std::function<const CProductType*(QWidget* parent)> insertOtherProduct;
    // The amplifier chosen and whether to connect its inputs automatically.
    std::function<const CProductType*(QWidget* parent, bool& autoConnect)> insertAmplifier;
    // The insert-loudspeaker dialog preset to the position (10 for none) and
    // the type (null for none); on OK it inserts its loudspeakers and answers
    // true.
    std::function<bool(QWidget* parent, int position, const CProductType* type)> insertSpeaker;
    std::function<bool(QWidget* parent, InsertedSource& choice)> insertOrvaneSource;
    std::function<bool(QWidget* parent, InsertedSource& choice)> insertSource;
    // The phantom source dialog of the Insert menu: the source row and key.
    std::function<bool(QWidget* parent, int& sourceRow, int& key)> insertPhantom;
    // A card to add so that the connector can be linked to the product.
    std::function<bool(QWidget* parent, CProduct& product, CConnection& connection, const Util::String& text,
                       CardAndConnectChoice& choice)>
        insertCardAndConnect;
    // "Connection Properties" for a line between two connectors.
    std::function<void(QWidget* parent, CConnection& first, CConnection& second)> lineProperties;
    // The legend of the connection colours: a window the page shows and hides
    // (it lives until the user closes it).
    std::function<QWidget*(QWidget* parent)> makeLegend;
};

ProductWindowDialogs& GetProductWindowDialogs();
// The names of the dialogs that nobody registered, the optional store aside.
std::vector<const char*> UnregisteredProductWindowDialogs();
