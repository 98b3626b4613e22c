/*
 * Runs the insert dialogs modally and turns their outcome into plain results: a pointer, a flag or
 * values written to the caller's variables. Each dialog is a local object, so its choices are read
 * after DoModal and before the function returns. RegisterInsertDialogs puts functions that run
 * them into the shared ProductWindowDialogs table, through which other windows can start them
 * without knowing the dialog classes. Some dialogs make the change themselves, while others only
 * report what was chosen.
 */
#include "ui/productspage/insert/InsertDialogs.h"

#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/insert/ConfigurationDialogs.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertSourceDialog.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/insert/PatchPhantomDialogs.h"
#include "ui/productspage/insert/TypeChooserDialogs.h"
#include "uiframework/core/StandardIds.h"

using namespace MFCUtil;

namespace {

// Connection kinds are counted by bit number, 0 to 23. The input and output arrays of
// InsertedSource must hold at least that many entries.
constexpr int kKindBits = 24;

// The system-remote key index that stands for none.
constexpr int kNoKey = 12;

// Null stands for Cancel and for OK without a type alike. The dialog is passed in, not made here,
// so that the caller can still read its other choices afterwards.
const CProductType* ChooseType(CInsertTypeDialog& dialog)
{
    return dialog.DoModal() == IDOK ? dialog.GetChosenType() : nullptr;
}

// The index of the connector in the card type's own set; -1 when absent.
int ConnectorIndex(const CCardType& type, const CConnection* connector)
{
    // Compares addresses, not contents, so the connector must come from this very type's set; an
    // equal connector of another card gives -1. The third connector of the set gives 2.
    const CConnections& set = type.GetConnectors();
    for (int index = 0; index < set.GetCount(); ++index)
        if (set[static_cast<std::size_t>(index)] == connector)
            return index;
    return -1;
}

// "Create Phantom Source" proposing the key (12 for none).
bool ChoosePhantomKeysFrom(QWidget* parent, int proposedKey, int& sourceKey, int& phantomKey)
{
    // Both keys are left as they were unless the user confirms.
    CCreatePhantom dialog(proposedKey, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    sourceKey = dialog.GetSourceKey();
    phantomKey = dialog.GetPhantomKey();
    return true;
}

}  // namespace

// The loudspeaker is placed by Insert after the dialog has closed, not while it is open. Null
// therefore means either Cancel or that Insert placed nothing.
CSpeaker* InsertSpeakerFromDialog(QWidget* parent, int position, const CSpeakerType* type)
{
    CInsertSpeakerDialog dialog(position, type, parent);
    return dialog.DoModal() == IDOK ? dialog.Insert() : nullptr;
}

bool AddCardFromDialog(QWidget* parent, CCardContainer& container, const CSpeaker* speaker,
                       const Util::String& prompt)
{
    // Taken before the dialog runs, because its OnOK fits the card before DoModal returns. IDOK
    // alone does not prove success: going from 2 cards to 3 gives true, while a refused card
    // leaves 2 and gives false.
    const int before = container.GetCardCount();
    CInsertCardDialog dialog(container, speaker, prompt, parent);
    return dialog.DoModal() == IDOK && container.GetCardCount() > before;
}

const CProductType* ChooseHovanTypeFromDialog(QWidget* parent, const CProductType* requested)
{
    CInsertHovanDialog dialog(parent, requested);
    return dialog.DoModal() == IDOK ? dialog.GetChosenType() : nullptr;
}

// The results of DoModal are dropped, so the caller cannot tell OK from Cancel, and whatever a
// dialog sets it has to apply itself. A value without a case does nothing.
void RunInsertConfigurationDialog(QWidget* parent, InsertDialog which, CProduct& product)
{
    switch (which) {
    case InsertDialog::Kalvo:
        // A product without a card container gets no dialog.
        if (CCardContainer* cards = product.GetCardContainer()) {
            CInsertKalvoDialog dialog(*cards, parent);
            dialog.DoModal();
        }
        break;
    // The braces limit each dialog to its own case; without them the later labels would jump past
    // its construction, which does not compile.
    case InsertDialog::Tavin: {
        CInsertTavinDialog dialog(parent);
        dialog.DoModal();
        break;
    }
    case InsertDialog::Falvo: {
        CInsertFalvoDialog dialog(product, parent);
        dialog.DoModal();
        break;
    }
    case InsertDialog::Istrel: {
        CInsertIstrelDialog dialog(product, parent);
        dialog.DoModal();
        break;
    }
    case InsertDialog::HovanUSB: {
        CInsertHovanUSBDialog dialog(product, parent);
        dialog.DoModal();
        break;
    }
    }
}

bool AskTessaroVariant(QWidget* parent, const Util::String& typeName)
{
    // Any end other than OK, Escape included, counts as a no.
    CInsertDSPStyleChoiceDialog dialog(parent, typeName);
    return dialog.DoModal() == IDOK;
}

// On Cancel neither type nor autoConnect is written, so the caller's earlier values stay.
bool ChooseAmplifierFromDialog(QWidget* parent, const CProduct* forProduct, const CProductType*& type,
                               bool& autoConnect)
{
    CInsertAmplifierDialog dialog(forProduct, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    type = dialog.GetChosenType();
    autoConnect = dialog.GetAutoConnect();
    return true;
}

void RunAddPatchDialog(QWidget* parent)
{
    CAddPatchDialog dialog(parent);
    dialog.DoModal();
}

bool ChoosePhantomKeys(QWidget* parent, CProduct& product, int& sourceKey, int& phantomKey)
{
    return ChoosePhantomKeysFrom(parent, product.GetSourceIndex(), sourceKey, phantomKey);
}

namespace {

// The dialogs of the Products page's Insert commands and of a connection
// dropped on a card holder: each answers the user's choice and the page makes
// the product or fits the card.
void RegisterInsertCommandDialogs(ProductWindowDialogs& dialogs)
{
    // The functions stored here capture nothing, so they can stay in the table for as long as the
    // program runs. The parent window comes in with each call.
    dialogs.insertController = [](QWidget* parent) {
        CInsertControllerDialog dialog(parent);
        return ChooseType(dialog);
    };
    dialogs.insertOtherProduct = [](QWidget* parent) {
        CInsertOtherDialog dialog(parent);
        return ChooseType(dialog);
    };
    // No product is given, unlike in ChooseAmplifierFromDialog. Here autoConnect is written on
    // Cancel too, as false.
    dialogs.insertAmplifier = [](QWidget* parent, bool& autoConnect) {
        CInsertAmplifierDialog dialog(nullptr, parent);
        const CProductType* type = ChooseType(dialog);
        autoConnect = type && dialog.GetAutoConnect();
        return type;
    };
    dialogs.insertSpeaker = [](QWidget* parent, int position, const CProductType* type) {
        // The cast is not checked, so the caller may pass only a loudspeaker type or null; null
        // stays null. The loudspeaker is already placed when this returns, and only success is
        // reported.
        return InsertSpeakerFromDialog(parent, position, static_cast<const CSpeakerType*>(type)) != nullptr;
    };
    // OK without a type counts as Cancel. Only type, key and name are filled in; the connection
    // counts stay as the caller left them.
    dialogs.insertOrvaneSource = [](QWidget* parent, InsertedSource& choice) {
        CInsertOrvaneSourceDialog dialog(parent);
        if (dialog.DoModal() != IDOK || !dialog.GetChosenType())
            return false;
        choice.type = dialog.GetChosenType();
        choice.key = dialog.GetChosenKey();
        choice.name = dialog.GetChosenLegend();
        return true;
    };
    dialogs.insertSource = [](QWidget* parent, InsertedSource& choice) {
        CInsertSourceDialog dialog(parent);
        if (dialog.DoModal() != IDOK)
            return false;
        choice.type = dialog.GetChosenTemplate();
        choice.key = dialog.GetChosenKey();
        choice.name = dialog.GetChosenLegend();
        // Copies the connection counts kind by kind, the flag selecting inputs. Two outputs and
        // one input of kind 3 give outputs[3] = 2 and inputs[3] = 1.
        for (int bit = 0; bit < kKindBits; ++bit) {
            choice.outputs[bit] = dialog.GetConnectionList().GetCount(bit, false);
            choice.inputs[bit] = dialog.GetConnectionList().GetCount(bit, true);
        }
        return true;
    };
    // There is no product to take a key from, so none is proposed. The value returned in sourceRow
    // is the dialog's source key.
    dialogs.insertPhantom = [](QWidget* parent, int& sourceRow, int& key) {
        return ChoosePhantomKeysFrom(parent, kNoKey, sourceRow, key);
    };
    // Succeeds only with a card type and one of its connectors; a product that holds no cards is
    // refused before a dialog is made. The choice is valid only when this returns true, since its
    // fields are already written when the last check fails.
    dialogs.insertCardAndConnect = [](QWidget* parent, CProduct& product, CConnection& connection,
                                      const Util::String& text, CardAndConnectChoice& choice) {
        CCardContainer* cards = product.GetCardContainer();
        if (!cards)
            return false;
        CInsertCardAndConnectDialog dialog(*cards, connection, text, parent);
        if (dialog.DoModal() != IDOK || !dialog.GetChosenType() || !dialog.GetChosenConnector())
            return false;
        choice.card = dialog.GetChosenType();
        choice.instance = dialog.GetChosenJumper();
        // The connector is passed on as its position in the type's set, not as a pointer.
        choice.connector = ConnectorIndex(*choice.card, dialog.GetChosenConnector());
        return choice.connector >= 0;
    };
}

}  // namespace

// Assigns each slot of the shared table outright, so a second call would only replace the
// functions with the same ones. It has to run before a window uses one of these slots.
void RegisterInsertDialogs()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    // The wrapper supplies the default arguments, a null loudspeaker and an empty prompt, which a
    // plain function pointer would not carry.
    dialogs.addCard = [](QWidget* parent, CCardContainer& container) {
        return AddCardFromDialog(parent, container);
    };
    dialogs.createPhantom = [](QWidget* parent, CProduct& product, int& sourceKey, int& phantomKey) {
        return ChoosePhantomKeys(parent, product, sourceKey, phantomKey);
    };
    dialogs.dspStyleChoice = [](QWidget* parent, const Util::String& typeName) {
        return AskTessaroVariant(parent, typeName);
    };
    RegisterInsertCommandDialogs(dialogs);
}
