// The inputs the system sources use follow the links the user makes and
// breaks.

#include "catalogues/Roles.h"
#include "model/items/IntegerItem.h"
#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"
#include "model/products/ConnectionPaths.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/Product.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/SpeakerWiringLinks.h"

#include <algorithm>

namespace {

using namespace ConnectionKind;

// A path holds the connectors it leaves by, and a product lies on it when it owns one of them. The
// product at the far end is reached through PathEnd instead.
bool PassesThrough(const CConnections& path, const CProduct* product)
{
    return std::any_of(path.begin(), path.end(),
                       [product](const CConnection* connection) { return connection->GetProduct() == product; });
}

// The input at the end of a path.
CConnection* PathEnd(const CConnections& path)
{
    // The last entry is the connector on the near side of the final link, so the input wanted is
    // its peer. An empty path has no end and gives null, which callers must check.
    return path.empty() ? nullptr : path.back()->GetFirstPeer();
}

// Falvo and Grelt units take video through a Hovan-family product when a path
// runs that way: the input kind of such a path matches the Hovan output's.
const CConnections& ChooseFalvoVideoPath(const Util::Vector<CConnections>& paths)
{
    for (const CConnections& path : paths) {
        if (path.size() < 2)
            continue;
        // The peer of the last connector but one lies on the product just before the target. A
        // path of a single link has no such product in between and is skipped.
        const CConnection* viaHovan = path[path.size() - 2]->GetFirstPeer();
        const CConnection* end = PathEnd(path);
        if (viaHovan && end && viaHovan->GetProduct() && viaHovan->GetProduct()->IsHovanFamily() &&
            viaHovan->GetKind() == end->GetKind())
            return path;
    }
    // Falls back on the first path, so the list must not be empty.
    return paths.front();
}

const CConnections& ChooseHovanVideoPath(const Util::Vector<CConnections>& paths, std::uint32_t kind)
{
    for (const CConnections& path : paths) {
        const CConnection* end = PathEnd(path);
        // The paths were searched for video in general, so they may end on inputs of different
        // kinds. This picks the first that ends on exactly the kind being set.
        if (end && end->GetKind() == kind)
            return path;
    }
    return paths.front();
}

// Tells the user which of several routes was taken. It changes no input and the answer is not
// read, so the caller's choice stands whatever happens here.
void ReportMultipleRoutes(const CProduct& source, const CProduct& target, int key, std::uint32_t kind,
                          const CConnections& chosen)
{
    const Util::String kindName = CConnectionType::KindName(kind);
    Util::String text =
        &source == &target
            ? Util::String::Format("There is more than one internal %s connection path for the %s.\n",
                                   kindName.c_str(), source.GetDefaultName().c_str())
            : Util::String::Format("There is more than one %s connection path between the %s and the %s.\n",
                                   kindName.c_str(), source.GetDefaultName().c_str(),
                                   target.GetDefaultName().c_str());
    const CConnection* end = PathEnd(chosen);
    ConnectorCard card;
    // An end on this card is announced as "Auto" and not by its connector name, and the list of
    // modes is added to the text below.
    const bool demodulator =
        end && target.FindCardOfConnection(*end, card) && card.type == CardRoles::RfDemodulator();
    const Util::String choice = demodulator ? Util::String("Auto") : end ? end->GetFullName() : Util::String();
    text += Util::String::Format("The %s source input property for the %s will be set to %s.\nThis setting can be "
                                 "changed from the Sources page of the %s's properties dialog.",
                                 SystemSources()[key].legend.c_str(), target.GetDefaultName().c_str(),
                                 choice.c_str(), target.GetDefaultName().c_str());
    if (demodulator)
        text += "\nwhere you may choose one the inputs or between one of the following modes:\n\n"
                "    Auto (Tavin will select between AC-3 RF, O and D).\n"
                "    Digital/RF. Digital is used if no AC-3 RF present for the disc.\n"
                "    Optical/RF. Optical is used if no AC-3 RF present for the disc.";
    GetModelPrompt().AskRemembered(text, "Multiple Routes", WinUtil::MB_OK, 0);
}

// The key a Falvo's tuner part holds; 12 for every other product.
int TunerKeyOf(const CProduct& source)
{
    const CProduct* tuner = source.IsOfClass(ProductClass::Falvo) ? source.GetTunerProduct() : nullptr;
    return tuner ? tuner->GetSourceIndex() : kNoSourceKey;
}

// A Hovan controller's source inputs on the card of the connector being
// unlinked go back to undefined.
void ClearHovanCardInputs(const CConnection& connection)
{
    CProduct* controller = connection.GetProduct();
    ConnectorCard card;
    // The card lookup must succeed before card.type is read, hence its place in the condition.
    if (!controller || !controller->IsController() || !controller->IsHovanFamily() ||
        !controller->FindCardOfConnection(connection, card) || !card.type)
        return;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        if (!CProduct::GetPexilKeyProduct(key))
            continue;
        for (const CProduct::CardInputItems& items : controller->FindCardInputItems(key, connection, card)) {
            if (CIntegerItem* integer = items.number->AsInteger())
                integer->SetUndefined();
            items.cardNumber->SetValue(0);
            items.cardType->SetValue(0);
        }
    }
}

// An input number of -1 stands for no input. One kind with a number is enough for the source to
// count as still fed.
bool HasAnyInput(const CProduct& product, int key)
{
    for (std::uint32_t kind : product.SourceInputKinds())
        if (product.GetInputSpec(key, kind).inputNumber != -1)
            return true;
    return false;
}

}  // namespace

int GetAudioApplication(const CProduct* falvo)
{
    const CItem* item = falvo ? ControllerSetting(*falvo, "Audio\\Application") : nullptr;
    return item ? item->GetValue() : 0;
}

// Refuses a Falvo whose audio application is not 4. A missing setting reads as 0 and is therefore
// refused too, while null and other products are not.
bool IsRefusedFalvo(const CProduct* controller)
{
    return controller && controller->IsOfClass(ProductClass::Falvo) && GetAudioApplication(controller) != 4;
}

// Goes through the sources and the products that can select them, and sets the inputs which the
// present wiring gives. It relies on the link being in place already, because the inputs come from
// the paths found.
void CConnection::ChooseSourceInput()
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    for (int key = 0; key < kSourceKeyCount; ++key) {
        CProduct* source = CProduct::GetPexilKeyProduct(key);
        if (!source)
            continue;
        for (auto it = products.rbegin(); it != products.rend(); ++it) {
            CProduct* target = *it;
            if (target->IsSpeaker() || !target->GetSourcesItem())
                continue;
            for (std::uint32_t kind : target->SourceInputKinds()) {
                // Kinds this connector does not carry are left alone. Scart is let through for all
                // kinds, since it can be linked to connectors of several others.
                if (!(GetKind() & kind) && GetKind() != Scart)
                    continue;
                // The search covers the whole audio or video family and not just this kind, so
                // that a route may change kind on its way through a product.
                Util::Vector<CConnections> paths =
                    source->GetConnectionPaths(target, (kind & AudioMask) ? AudioMask : VideoMask);
                // Paths that avoid this connector's product are dropped, so inputs that do not
                // depend on it keep what the user has set.
                std::erase_if(paths, [this](const CConnections& path) { return !PassesThrough(path, product); });
                if (paths.empty())
                    continue;
                const bool video = (kind & VideoMask) != 0;
                // This points into paths, which must not be altered until the input has been set.
                const CConnections* chosen = &paths.front();
                if (paths.size() > 1) {
                    if (video && (target->IsFalvoFamily() || target->IsGreltFamily()))
                        chosen = &ChooseFalvoVideoPath(paths);
                    else if (video && target->IsHovanFamily())
                        chosen = &ChooseHovanVideoPath(paths, kind);
                    else
                        ReportMultipleRoutes(*source, *target, key, kind, *chosen);
                }
                DumpConnectionPaths(*chosen);
                CConnection* input = PathEnd(*chosen);
                if (!input)
                    continue;
                target->SetInput(key, kind, input);
                const int tunerKey = TunerKeyOf(*source);
                // A Falvo's tuner has a source key of its own but uses the same audio lead, so its
                // input is set along with the main one.
                if ((kind & AudioMask) && tunerKey != kNoSourceKey)
                    target->SetInput(tunerKey, AudioMask, input);
            }
        }
    }
}

// Clears the inputs that use a link, warns about sources left without one, and then breaks the
// link itself. Almost everything here reads the peers, so it must run while the link still exists.
void ValidateSourceInputs(CConnection* connection)
{
    if (!connection)
        return;
    // The call may name either end. For an output the input is taken from its first peer, and an
    // output without links leaves nothing to clear.
    CConnection* input = connection->IsInput() ? connection : connection->GetFirstPeer();
    CProduct* target = input ? input->GetProduct() : nullptr;
    IModelPrompt& prompt = GetModelPrompt();

    if (target) {
        for (std::uint32_t kind : target->SourceInputKinds()) {
            for (int key = 0; key < kSourceKeyCount; ++key) {
                if (target->FindInputConnection(key, kind) != input)
                    continue;
                // This must come before HasAnyInput, or the input just lost would still count as
                // valid and the user would not be asked.
                target->SetInput(key, kind, nullptr);
                const SystemSource& record = SystemSources()[key];
                // The question is put only for a source that is in use, has no product behind it
                // and has no input of another kind left on this target.
                if (!record.used || record.product || HasAnyInput(*target, key))
                    continue;
                const Util::String text =
                    Util::String::Format("The %s %s source no longer has a valid input.\nDo you wish to disable it?",
                                         target->GetDefaultName().c_str(), record.legend.c_str());
                if (prompt.AskRemembered(text, "Disable Source", WinUtil::MB_YESNO, 0) == WinUtil::IDYES)
                    CProduct::UpdateSourceItems(key, false);
            }
        }
    }

    CProduct* owner = connection->GetProduct();
    const CConnection* peer = connection->GetFirstPeer();
    // Breaking one link of a multichannel connection breaks the others of its group, but only when
    // both ends belong to a group.
    if (connection->IsMultichannelLink() && connection->IsInMultichannelGroup() && peer &&
        peer->IsInMultichannelGroup()) {
        for (CConnection* member : connection->GetMultichannelGroup()) {
            // The connection itself is kept for the end, because the steps below still need its
            // peers.
            if (member == connection)
                continue;
            member->SetMultichannelLink(false);
            member->Disconnect();
        }
        if (owner && (owner->IsFalvoFamily() || owner->IsGreltFamily()))
            SetProductItem(owner, "Audio\\Multichannel internal decode", 0);
    }

    GetModelDocument().SetModifiedFlag();

    if (target && target->GetSourcesItem()) {
        const CConnectionType::InputInfo own(*input, -1);
        // A second pass compares the stored input details and not the connector found for them,
        // which clears entries that describe this input but were not matched above.
        for (std::uint32_t kind : target->SourceInputKinds())
            for (int key = 0; key < kSourceKeyCount; ++key)
                if (target->GetInputSpec(key, kind) == own)
                    target->SetInput(key, kind, nullptr);
    }

    IDiagramView& shell = GetDiagramView();
    for (CConnection* other : connection->GetConnections()) {
        CProduct* otherOwner = other->GetProduct();
        if (shell.HasDiagram() && otherOwner && otherOwner->HasWindow() && owner) {
            // The link is marked for redrawing while both ends are still known; after Disconnect
            // the peer list could no longer supply the far end.
            shell.InvalidateConnection(*owner, *connection);
            shell.InvalidateConnection(*otherOwner, *other);
        }
    }
    ClearHovanCardInputs(*connection);

    if (connection->GetKind() == HDMI) {
        // The connector's own product is preferred, and the far end is looked at only if the near
        // one is not of the family. The class test below is narrower than the family test, so some
        // family members keep their setting.
        CProduct* falvo = owner && owner->IsFalvoFamily() ? owner : nullptr;
        if (!falvo && peer && peer->GetProduct() && peer->GetProduct()->IsFalvoFamily())
            falvo = peer->GetProduct();
        if (falvo && falvo->IsOfClass(ProductClass::Falvo))
            SetProductItem(falvo, "Video\\HDMI switch", 0);
    }

    // Comes after all the steps that read the peers. The window is refreshed afterwards so that it
    // shows the product without the link.
    connection->Disconnect();
    if (owner)
        owner->RefreshWindow();
}
