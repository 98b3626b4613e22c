#pragma once

// The insert dialogs as the product windows, the palettes and the application
// (for the model's questions) start them, and the registration of those that
// the Products page's Insert commands run: the dialogs answer the user's
// choice and the page makes what was chosen. After Cancel or Escape the system
// is left exactly as it was.

#include "foundation/String.h"

enum class InsertDialog;
class CCardContainer;
class CConnection;
class CProduct;
class CProductType;
class CSpeaker;
class CSpeakerType;
class QWidget;

// The loudspeaker dialog: position 0 to 9 or 10, type or null for the user's
// choice. The loudspeaker placed, null when none was.
CSpeaker* InsertSpeakerFromDialog(QWidget* parent, int position, const CSpeakerType* type);
// "Add Card" for the container (for a loudspeaker that the card must drive,
// with the prompt that says why): true when a card was fitted.
bool AddCardFromDialog(QWidget* parent, CCardContainer& container, const CSpeaker* speaker = nullptr,
                       const Util::String& prompt = {});
// --- the dialogs the model runs through its prompt ---
// The Hovan variant to insert, proposing the row asked for; null for Cancel.
const CProductType* ChooseHovanTypeFromDialog(QWidget* parent, const CProductType* requested);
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
