/*
 * Moves a source product from one key to another, or to none, and then brings the rest of the
 * system into line with it. ChangeSourceKey puts its questions and checks the legend before it
 * alters anything, so a refusal at that stage leaves the system as it was. After that it assigns
 * the key, updates the start source, soft keys and inputs, deals with the key given up, and ends
 * with a general refresh and validation.
 */
#include "ui/properties/SourceKeyChange.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/DynamicTypes.h"
#include "model/items/IntegerItem.h"
#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/properties/LabelEdit.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <array>

using namespace MFCUtil;

namespace {

// The position is the place in the shown order and the value is the key index, so index 8 comes
// third, before index 2. Each index from 0 to 11 must appear exactly once.
constexpr std::array<int, kSourceKeyCount> kShownOrder{0, 1, 8, 2, 6, 4, 3, 7, 5, 9, 10, 11};
constexpr std::uint64_t kOutputFlag = 0x2000000;
constexpr std::uint32_t kCommsKind = 512;
constexpr int kInternalTunerInput = 8;

// Giving up the key of a source whose outputs are wired: the products it
// feeds can no longer name it.
bool ConfirmKeyRemoval(const CProduct& product)
{
    // The question is put at the first wired output that is not of the comms kind, and that one
    // answer covers all the outputs. A product without such an output gives up its key unasked.
    for (const CConnection* connection : product.GetConnections()) {
        if (!connection->HasFlags(kOutputFlag) || connection->GetKind() == kCommsKind || !connection->IsConnected())
            continue;
        const Util::String text = Util::String::Format(
            "Without an Pexil key assignment, any Orvane products to which the %s\nis connected (directly or "
            "indirectly) will no longer be able to reference the source.",
            product.GetDefaultName().c_str());
        return MessageBoxNoRemind(text.c_str(), "No Pexil Key Assignment", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    }
    return true;
}

bool ConfirmKeyInUse(int key)
{
    const Util::String text = Util::String::Format(
        "%s is already in use, although not by a physical source.\nDo you wish to use this Pexil+ key anyway?",
        GetPexilKeyLegend(key).c_str());
    return MessageBoxNoRemind(text.c_str(), "Pexil+ Key in Use", MB_YESNO, 1u << IDNO) == IDYES;
}

// Every product stops taking the key given up from the source on its inputs.
void DisconnectInputsOf(int key, const CProduct& source)
{
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        CProduct* product = *at;
        if (product->IsSpeaker())
            continue;
        for (std::uint32_t kind : product->SourceInputKinds()) {
            // The input found for the key may be wired to some other product, so it is
            // disconnected only when it leads to this source.
            CConnection* input = product->FindInputConnection(key, kind);
            if (input && input->IsConnectedToProduct(&source))
                input->Disconnect();
        }
    }
}

}  // namespace

bool AcceptSourceLegend(int key, const Util::String& legend, QWidget* parent)
{
    if (legend.empty()) {
        ShowMessageBox(QStringLiteral("You must provide a non-empty legend if an Pexil setting is used."),
                       QStringLiteral("Pexil Legend"), MB_OK | MB_ICONEXCLAMATION, parent);
        return false;
    }
    if (!CLabelEdit::IsValidLegend(legend)) {
        ShowMessageBox(QStringLiteral("The legend may not exceed 5 characters in length, and must contain only "
                                      "alphanumeric, space, hyphen (-) and period characters."),
                       QStringLiteral("Pexil Legend"), MB_OK | MB_ICONEXCLAMATION, parent);
        return false;
    }
    return IsSourceNameUnique(key, legend);
}

int ShownKeyNumber(int key)
{
    // An index outside the table gives 0 instead of reading past its end.
    return key >= 0 && key < kSourceKeyCount ? SourceKeyNumbers[key] : 0;
}

const int* KeysInShownOrder()
{
    return kShownOrder.data();
}

bool ChangeSourceKey(CProduct& product, int newKey, const Util::String& legend, bool checkLegend)
{
    const int oldKey = product.GetSourceIndex();
    // Choosing the key already held succeeds before any question, and the legend is not looked at
    // even when checkLegend is set.
    if (newKey == oldKey)
        return true;
    if (newKey == kNoSourceKey) {
        if (!ConfirmKeyRemoval(product))
            return false;
    } else {
        // A key in use counts as taken unless the product found for it is this one.
        const bool takenByOther = IsSourceInUse(newKey) && CProduct::GetPexilKeyProduct(newKey) != &product;
        if (takenByOther && !ConfirmKeyInUse(newKey))
            return false;
        // The legend is checked before anything changes, so that a refused
        // legend leaves the key where it was.
        if (checkLegend && !AcceptSourceLegend(newKey, legend))
            return false;
        // This is the first change made. No step from here on can refuse, so a new question or
        // check belongs above this point.
        if (takenByOther)
            CProduct::UpdateSourceItems(newKey, false);
    }

    // The old holder and the start source's value are read before the key is assigned, so that the
    // later steps work from the state before the move.
    const CProduct* oldHolder = oldKey != kNoSourceKey ? CProduct::GetPexilKeyProduct(oldKey) : nullptr;
    CItem* startSource = product.GetItem("Start source");
    const int startValue = startSource ? startSource->GetValue() : kNoSourceKey;
    product.AssignKeyLegend(newKey);
    if (newKey != kNoSourceKey) {
        // The start source follows only if it named the old key: on a move from key 3 to key 5 a
        // stored 3 becomes 5, while a stored 2 stays.
        if (startSource && startValue == oldKey)
            startSource->SetValue(newKey);
        const Util::Vector<CProduct*> products = SystemProducts();
        for (auto at = products.rbegin(); at != products.rend(); ++at)
            if (auto* softKeys = dynamic_cast<CSoftButtons*>(*at); softKeys && !(*at)->IsSpeaker())
                softKeys->EnsureSourceKey(newKey);
        // These are the outputs that ConfirmKeyRemoval counts as well: wired and not of the comms
        // kind.
        for (CConnection* connection : product.GetConnections())
            if (connection->HasFlags(kOutputFlag) && connection->IsConnected() &&
                connection->GetKind() != kCommsKind)
                connection->ChooseSourceInput();
        if (product.GetProductType() == ProductRoles::FalvoTuner())
            if (CProduct* host = product.GetTunerHost())
                if (CIntegerItem* input = host->GetInputLabel(newKey, ConnectionKind::AudioMask))
                    input->SetValue(kInternalTunerInput);
    }
    // Inputs are disconnected only when the product ends up with no key. A move to another key
    // skips that, but the old key is applied again in both cases.
    if (oldKey != kNoSourceKey) {
        if (newKey == kNoSourceKey && oldHolder)
            DisconnectInputsOf(oldKey, *oldHolder);
        GetModelDocument().ApplyPexilKey(oldKey);
    }
    product.RefreshWindow();
    ValidateAllItems();
    GetModelDocument().OnSystemChanged();
    return true;
}
