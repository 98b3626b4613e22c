// The user's delete command.

#include "catalogues/Roles.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"

namespace {

// A mask with the single bit numbered IDNO set. AskRemembered takes it as its last argument.
constexpr unsigned kNeverRememberNo = 1u << WinUtil::IDNO;
// The second button is the default, so pressing Enter at once answers No and nothing is deleted.
constexpr unsigned kConfirmStyle = WinUtil::MB_YESNO | WinUtil::MB_ICONEXCLAMATION | WinUtil::MB_DEFBUTTON2;

// The table keeps null for empty places, so a single non-null entry is enough.
bool HasPlacedSpeakers()
{
    for (const auto& place : SpeakerTable())
        for (const CProduct* speaker : place)
            if (speaker)
                return true;
    return false;
}

// Looks at the first peer only. Null means either no link or a peer that belongs to no product,
// and callers treat both alike.
CProduct* FirstPeerOwner(const CConnection& connection)
{
    const CConnections& peers = connection.GetConnections();
    return peers.empty() ? nullptr : peers.front()->GetProduct();
}

}  // namespace

void CProduct::ConfirmDelete()
{
    IModelDocument& document = GetModelDocument();
    IModelPrompt& prompt = GetModelPrompt();
    document.SetModifiedFlag();
    CWaitCursor wait;

    if (IsController()) {
        // The question is asked only if something else would be lost. The controller itself and
        // its own tuner part do not count, while a placed speaker does.
        bool others = HasPlacedSpeakers();
        for (const CProduct* product : SystemProducts())
            if (product != this && product != GetTunerProduct())
                others = true;
        if (others &&
            prompt.AskRemembered("This product is a controller.\nIf you delete it, all products will be removed.\n"
                                 "Are you sure you wish to delete it?",
                                 "Confirm Delete Controller", kConfirmStyle, kNeverRememberNo) != WinUtil::IDYES)
            return;
        document.ResetRoomCorrection();
    } else if (IsAmplifier()) {
        for (const CConnection* connection : connections) {
            if (connection->IsComms() || !connection->IsConnected())
                continue;
            const CProduct* owner = FirstPeerOwner(*connection);
            if (!owner || !owner->IsSpeaker())
                continue;
            if (prompt.AskRemembered("This product is an amplifier.\nIf you delete it, the speakers connected to it "
                                     "will no longer be connected.\nAre you sure you wish to proceed?",
                                     "Confirm Delete Amplifier", kConfirmStyle, kNeverRememberNo) != WinUtil::IDYES)
                return;
            // One speaker is enough for the question, so an amplifier with several asks once.
            break;
        }
    } else {
        for (const CConnection* connection : connections) {
            if (connection->GetKind() != ConnectionKind::LaserdiscRF || !connection->IsOutput())
                continue;
            CProduct* demodulator = FirstPeerOwner(*connection);
            // Answering No keeps the demodulator but does not cancel the command; the product
            // itself is still removed below.
            if (demodulator && demodulator->GetDefaultName() == ProductRoles::LaserdiscDemodulator()->GetCode() &&
                prompt.Ask("Do you wish to remove the Quorvik Laserdisc Demodulator?", "Remove Quorvik",
                           WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION) == WinUtil::IDYES)
                Destroy(demodulator);
            // Only the first laserdisc RF output is looked at. Leaving here also means the list is
            // not walked further after a Destroy.
            break;
        }
    }

    // This has to stay the last step, because the product is destroyed inside the call and its
    // members must not be touched afterwards.
    Remove(this);
}

// Does the removal without asking, and ignores null. The order matters: links first, then the
// source key, then the object, since the first two steps still use the product.
void CProduct::Remove(CProduct* product)
{
    if (!product)
        return;
    // Another product's links go as the user's unlinks do, so that the source
    // inputs that relied on them are cleared.
    for (CConnection* connection : product->connections) {
        if (!connection->IsConnected())
            continue;
        // A controller's links are simply cut, without the pass through the source inputs that
        // other products' links get.
        if (product->IsController())
            connection->Disconnect();
        else
            ValidateSourceInputs(connection);
    }

    const int key = product->GetSourceIndex();
    if (key != kNoSourceKey) {
        // The key is settled while its product still exists; FreeSourceKey is called on the
        // product itself and so cannot come after Destroy.
        GetModelDocument().ApplyPexilKey(key);
        ClearSourceComms(key);
        product->FreeSourceKey(key);
    }
    Destroy(product);
}
