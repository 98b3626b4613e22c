#pragma once

// The dialogs and main-window services a product window starts that live
// elsewhere: the connection and connector dialogs, the renaming and phantom
// dialogs, the store with its follow-up questions, and the main window's drag
// of a connector. Each is registered by the code that provides it; one left
// unregistered does nothing (the store runs the store dialog).

#include <cstdint>
#include <functional>

#include "foundation/String.h"

class CCard;
class CCardContainer;
class CConnection;
class CProduct;
class QWidget;

struct ProductWindowDialogs {
    // "Connection Properties" for the connector.
    std::function<void(QWidget* parent, CConnection& connection)> connectionProperties;
    // "Add Connector" (connection null) or "Edit Connector", with the
    // directions the user may choose.
    std::function<void(QWidget* parent, CProduct& product, CConnection* connection, std::uint64_t directions)>
        connector;
    std::function<void(QWidget* parent, CConnection& connection)> renameConnector;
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
};

ProductWindowDialogs& GetProductWindowDialogs();
