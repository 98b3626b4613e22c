#pragma once

// The insert dialogs as the Products page, the palettes, the product windows
// and the application (for the model's questions) start them. Each Insert...
// function runs its dialog and, after OK, does what the insertion asks; after
// Cancel or Escape the system is left exactly as it was.

#include "foundation/String.h"

enum class InsertDialog;
class CCardContainer;
class CConnection;
class CProduct;
class CProductType;
class CSpeaker;
class CSpeakerType;
class QWidget;

// Insert > Controller... and Insert > Other Product...: the chosen row,
// created interactively with its pages. Null after Cancel or when refused.
CProduct* InsertControllerFromDialog(QWidget* parent);
CProduct* InsertOtherProductFromDialog(QWidget* parent);
// Insert > Amplifier...: the chosen amplifier, connected to the controller
// when the user asked for it.
CProduct* InsertAmplifierFromDialog(QWidget* parent);
// Insert > Orvane Source...: the chosen source with the key and legend chosen.
CProduct* InsertOrvaneSourceFromDialog(QWidget* parent);
// Insert > Other Source...: a source of another make with the connectors the
// dialog's counts give.
CProduct* InsertGenericSourceFromDialog(QWidget* parent);
// A source of the generic row with the connectors of the counts (by kind bit
// index: [2k] outputs, [2k + 1] inputs of kind 1 << k); null when its
// insertion refused the key or legend (nothing is left behind).
CProduct* CreateGenericSource(const int (&counts)[48], int key, const Util::String& legend);
// The loudspeaker dialog: position 0 to 9 or 10, type or null for the user's
// choice. The loudspeaker placed, null when none was.
CSpeaker* InsertSpeakerFromDialog(QWidget* parent, int position, const CSpeakerType* type);
// "Add Card" for the container (for a loudspeaker that the card must drive,
// with the prompt that says why): true when a card was fitted.
bool AddCardFromDialog(QWidget* parent, CCardContainer& container, const CSpeaker* speaker = nullptr,
                       const Util::String& prompt = {});
// A connection dropped on a card-holding product that none of its cards can
// make: fits the card the user picks and links its connector to the dropped
// one; a card that cannot make the link after all is taken out again. True
// when linked.
bool InsertCardAndConnect(QWidget* parent, CCardContainer& container, CConnection& dropped,
                          const Util::String& prompt = {});

// --- the dialogs the model runs through its prompt ---
// The Hovan variant to insert; null for Cancel.
const CProductType* ChooseHovanTypeFromDialog(QWidget* parent);
// The configuration dialog of a just-inserted product.
void RunInsertConfigurationDialog(QWidget* parent, InsertDialog dialog, CProduct& product);
// Whether loudspeakers of the type have a Tessaro connection.
bool AskTessaroVariant(QWidget* parent, const Util::String& typeName);
// The amplifier for a loudspeaker: false for Cancel.
bool ChooseAmplifierFromDialog(QWidget* parent, const CProduct* forProduct, const CProductType*& type,
                               bool& autoConnect);
// "Speaker Comms Connections": OK carries out the choice.
void RunAddPatchDialog(QWidget* parent);
// "Create Phantom Source" proposing the product's key: false for Cancel.
bool ChoosePhantomKeys(QWidget* parent, CProduct& product, int& sourceKey, int& phantomKey);

// Registers the dialogs a product window starts ("Add Card", "Create Phantom
// Source", the Tessaro question) and those of the Products page's Insert
// commands and card-and-connect drop; called once at start-up.
void RegisterInsertDialogs();
