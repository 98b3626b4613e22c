#include "ui/productspage/insert/InsertDialogs.h"

#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/system/Card.h"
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

constexpr int kKindBits = 24;

// The controller's position for an amplifier connected to it.
constexpr int kControllerPosition = 10;

// The system-remote key index that stands for none.
constexpr int kNoKey = 12;

// The insertion step of a product made without it: the key and legend, then
// the connection wizard; a refused product goes again.
CProduct* FinishInsertion(CProduct* product, int key, const Util::String& legend)
{
    if (!product)
        return nullptr;
    if (!product->OnInserted(key, legend)) {
        CProduct::Destroy(product);
        GetModelShell().UpdatePaletteTabs();
        return nullptr;
    }
    if (!product->IsFetched())
        GetModelPrompt().RunConnectionWizard(*product, product->GetProductType()->GetSourceSlot());
    GetModelShell().UpdatePaletteTabs();
    GetModelDocument().OnSystemChanged();
    return product;
}

const CProductType* ChooseType(CInsertTypeDialog& dialog)
{
    return dialog.DoModal() == IDOK ? dialog.GetChosenType() : nullptr;
}

// The index of the connector in the card type's own set; -1 when absent.
int ConnectorIndex(const CCardType& type, const CConnection* connector)
{
    const CConnections& set = type.GetConnectors();
    for (int index = 0; index < set.GetCount(); ++index)
        if (set[static_cast<std::size_t>(index)] == connector)
            return index;
    return -1;
}

// "Create Phantom Source" proposing the key (12 for none).
bool ChoosePhantomKeysFrom(QWidget* parent, int proposedKey, int& sourceKey, int& phantomKey)
{
    CCreatePhantom dialog(proposedKey, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    sourceKey = dialog.GetSourceKey();
    phantomKey = dialog.GetPhantomKey();
    return true;
}

CProduct* CreateChosen(const CProductType* type)
{
    if (!type)
        return nullptr;
    CProduct* product = CProduct::Create(type, true, true);
    if (product)
        GetModelDocument().OnSystemChanged();
    return product;
}

}  // namespace

CProduct* InsertControllerFromDialog(QWidget* parent)
{
    CInsertControllerDialog dialog(parent);
    return CreateChosen(ChooseType(dialog));
}

CProduct* InsertOtherProductFromDialog(QWidget* parent)
{
    CInsertOtherDialog dialog(parent);
    return CreateChosen(ChooseType(dialog));
}

CProduct* InsertAmplifierFromDialog(QWidget* parent)
{
    CInsertAmplifierDialog dialog(nullptr, parent);
    if (dialog.DoModal() != IDOK || !dialog.GetChosenType())
        return nullptr;
    CWaitCursor wait;
    CProduct* amplifier = CreateChosen(dialog.GetChosenType());
    if (amplifier && dialog.GetAutoConnect())
        amplifier->AutoConnectAmplifier(kControllerPosition);
    return amplifier;
}

CProduct* InsertOrvaneSourceFromDialog(QWidget* parent)
{
    CInsertOrvaneSourceDialog dialog(parent);
    if (dialog.DoModal() != IDOK || !dialog.GetChosenType())
        return nullptr;
    return FinishInsertion(CProduct::Create(dialog.GetChosenType(), false, true), dialog.GetChosenKey(),
                           dialog.GetChosenLegend());
}

CProduct* CreateGenericSource(const int (&counts)[48], int key, const Util::String& legend)
{
    CProduct* product = CProduct::Create(CProductType::GetDefault(), false, true);
    if (!product)
        return nullptr;
    for (int bit = 0; bit < kKindBits; ++bit) {
        const std::uint32_t kind = 1u << bit;
        for (const bool input : {false, true}) {
            const int count = counts[2 * bit + (input ? 1 : 0)];
            std::uint64_t flags = input ? ConnectorFlag::Input : ConnectorFlag::Output;
            if (count == 3 && (kind == ConnectionKind::Analogue || kind == ConnectionKind::DigitalCoax))
                flags |= ConnectorFlag::MultichannelGroup;
            const Util::String code = CConnectionType::KindCode(kind);
            for (int number = 1; number <= count; ++number)
                product->AddConnection(kind, flags)
                    ->SetName(count > 1 ? Util::String::Format("%s%d", code.c_str(), number) : code);
        }
    }
    product->RefreshWindow();
    return FinishInsertion(product, key, legend);
}

CProduct* InsertGenericSourceFromDialog(QWidget* parent)
{
    CInsertSourceDialog dialog(parent);
    if (dialog.DoModal() != IDOK)
        return nullptr;
    int counts[48] = {};
    for (int bit = 0; bit < kKindBits; ++bit)
        for (const bool input : {false, true})
            counts[2 * bit + (input ? 1 : 0)] = dialog.GetConnectionList().GetCount(bit, input);
    return CreateGenericSource(counts, dialog.GetChosenKey(), dialog.GetChosenLegend());
}

CSpeaker* InsertSpeakerFromDialog(QWidget* parent, int position, const CSpeakerType* type)
{
    CInsertSpeakerDialog dialog(position, type, parent);
    return dialog.DoModal() == IDOK ? dialog.Insert() : nullptr;
}

bool AddCardFromDialog(QWidget* parent, CCardContainer& container, const CSpeaker* speaker,
                       const Util::String& prompt)
{
    const int before = container.GetCardCount();
    CInsertCardDialog dialog(container, speaker, prompt, parent);
    return dialog.DoModal() == IDOK && container.GetCardCount() > before;
}

bool InsertCardAndConnect(QWidget* parent, CCardContainer& container, CConnection& dropped,
                          const Util::String& prompt)
{
    CInsertCardAndConnectDialog dialog(container, dropped, prompt, parent);
    if (dialog.DoModal() != IDOK || !dialog.GetChosenType() || !dialog.GetChosenConnector())
        return false;
    const CCardType* type = dialog.GetChosenType();
    const int index = ConnectorIndex(*type, dialog.GetChosenConnector());
    CCard* card = nullptr;
    if (!container.AddCard(type, dialog.GetChosenJumper(), &card) || !card)
        return false;
    CConnection* own = index >= 0 && index < static_cast<int>(card->GetConnections().size())
                           ? card->GetConnections()[static_cast<std::size_t>(index)]
                           : nullptr;
    if (own && own->ConnectInteractive(&dropped, -1, false) == 1 && own->IsConnectedTo(&dropped)) {
        container.InvalidateWindow();
        GetModelDocument().OnSystemChanged();
        return true;
    }
    container.RemoveCard(card, true);
    container.InvalidateWindow();
    return false;
}

const CProductType* ChooseHovanTypeFromDialog(QWidget* parent)
{
    CInsertHovanDialog dialog(parent);
    return dialog.DoModal() == IDOK ? dialog.GetChosenType() : nullptr;
}

void RunInsertConfigurationDialog(QWidget* parent, InsertDialog which, CProduct& product)
{
    switch (which) {
    case InsertDialog::Kalvo:
        if (CCardContainer* cards = product.GetCardContainer()) {
            CInsertKalvoDialog dialog(*cards, parent);
            dialog.DoModal();
        }
        break;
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
    CInsertDSPStyleChoiceDialog dialog(parent, typeName);
    return dialog.DoModal() == IDOK;
}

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
    dialogs.insertController = [](QWidget* parent) {
        CInsertControllerDialog dialog(parent);
        return ChooseType(dialog);
    };
    dialogs.insertOtherProduct = [](QWidget* parent) {
        CInsertOtherDialog dialog(parent);
        return ChooseType(dialog);
    };
    dialogs.insertAmplifier = [](QWidget* parent, bool& autoConnect) {
        CInsertAmplifierDialog dialog(nullptr, parent);
        const CProductType* type = ChooseType(dialog);
        autoConnect = type && dialog.GetAutoConnect();
        return type;
    };
    dialogs.insertSpeaker = [](QWidget* parent, int position, const CProductType* type) {
        return InsertSpeakerFromDialog(parent, position, static_cast<const CSpeakerType*>(type)) != nullptr;
    };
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
        for (int bit = 0; bit < kKindBits; ++bit) {
            choice.outputs[bit] = dialog.GetConnectionList().GetCount(bit, false);
            choice.inputs[bit] = dialog.GetConnectionList().GetCount(bit, true);
        }
        return true;
    };
    dialogs.insertPhantom = [](QWidget* parent, int& sourceRow, int& key) {
        return ChoosePhantomKeysFrom(parent, kNoKey, sourceRow, key);
    };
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
        choice.connector = ConnectorIndex(*choice.card, dialog.GetChosenConnector());
        return choice.connector >= 0;
    };
}

}  // namespace

void RegisterInsertDialogs()
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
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
