// The source input items of a switching product: which kinds a model keeps,
// their defaults, and the diagram following them.

#include "model/items/IntegerItem.h"
#include "model/system/CardType.h"
#include "model/items/Item.h"
#include "model/products/ConnectionPaths.h"
#include "model/products/ModelPrompt.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/system/Connection.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"

#include <algorithm>

namespace {

using ConnectionKind::AudioMask;

// Breaks the links of the input: its whole multichannel group when linked as one.
void BreakSourceInputLinks(CConnection* input)
{
    if (input->IsActive()) {
        for (CConnection* member : input->GetMultichannelGroup())
            member->Disconnect();
    }
    // Runs in both cases: it is the only step for a single input, and it covers an active input
    // whose group list comes back empty.
    input->Disconnect();
}

// Takes the first match in connector order, even if the other product is wired to several inputs
// of the kind. Null means there is no direct link of that kind.
CConnection* FirstSourceInputLinkedTo(const CProduct& product, std::uint32_t kindMask, const CProduct* other)
{
    for (CConnection* connection : product.GetConnections())
        if (connection->IsInput() && (connection->GetKind() & kindMask) != 0 &&
            connection->IsConnectedToProduct(other))
            return connection;
    return nullptr;
}

// Unlike the search above it ignores kind and direction, so any link at all to the other product
// counts.
bool SourceLinksTo(const CProduct& product, const CProduct* other)
{
    const CConnections& connections = product.GetConnections();
    return std::any_of(connections.begin(), connections.end(),
                       [other](const CConnection* connection) { return connection->IsConnectedToProduct(other); });
}

// Only a Yes counts as consent. The mask is 0 here, so no answer is singled out for AskRemembered.
bool AskSourceInputQuestion(const Util::String& text, const char* caption)
{
    return GetModelPrompt().AskRemembered(text, caption, WinUtil::MB_YESNO, 0) == WinUtil::IDYES;
}

// KindDone lets the caller go on with the key's next kind; KeyDone ends the work on the key, and
// the source may then be null.
enum class SourceLink { KindDone, KeyDone };

// The kinds of the Hovan family's source inputs, with how many input names
// (zones) each has.
struct HovanInputKind {
    std::uint32_t kind;
    int zones;
};
// The zones add up to 3 + 3 + 1 + 3, so FindCardInputItems tries 10 input names for a key.
constexpr HovanInputKind kHovanInputKinds[] = {{AudioMask, 3},
                                               {ConnectionKind::SVideo, 3},
                                               {ConnectionKind::Component, 1},
                                               {ConnectionKind::Composite, 3}};

// Whether some key that has a product names the connector on its card in the
// system's first product's source items.
bool AnyKeyNamesCardInput(const CProduct& switcher, const CConnection& connector)
{
    ConnectorCard card;
    const CProduct* first = GetFirstProduct();
    // The items are read from the system's first product, although the connector belongs to
    // switcher, so the two may be different products. A connector that is on no card, or on a card
    // without a type, is named by no key.
    if (!first || !switcher.FindCardOfConnection(connector, card) || !card.type)
        return false;
    for (int key = 0; key < kSourceKeyCount; ++key)
        if (CProduct::GetPexilKeyProduct(key) && !first->FindCardInputItems(key, connector, card).empty())
            return true;
    return false;
}

}  // namespace

// Collects the item triples of a key that name this very connector. The number alone is not
// enough, since two cards can have connectors with equal numbers: the card's instance and type
// must match too. Several names may match, and each gives its own entry; the pointers are to items
// of the key's folder.
std::vector<CProduct::CardInputItems> CProduct::FindCardInputItems(int key, const CConnection& connector,
                                                                   const ConnectorCard& card) const
{
    std::vector<CardInputItems> found;
    CItem* folder = GetSourceFolder(key);
    if (!folder || !card.type)
        return found;
    for (const HovanInputKind& input : kHovanInputKinds) {
        for (int zone = 1; zone <= input.zones; ++zone) {
            const Util::String name = GetInputName(input.kind, zone);
            CItem* number = folder->Find(name + " input");
            CItem* cardNumber = folder->Find(name + " input card number");
            CItem* cardType = folder->Find(name + " input card type");
            // All three items must exist before their values are read, so a name with only part of
            // them is passed over.
            if (number && cardNumber && cardType && number->GetValue() == connector.GetConnectorNumber() &&
                cardNumber->GetValue() == card.instance && cardType->GetValue() == card.type->GetCardId())
                found.push_back({number, cardNumber, cardType});
        }
    }
    return found;
}

// Lists the kinds of input a source key keeps for a type. The order counts: UpdateConnections and
// TakeInternalSourceKeys go through the kinds as listed, and audio comes first wherever it occurs.
// The first test that holds decides, and a type that meets none gets an empty list, which leaves
// those loops with nothing to do.
std::vector<std::uint32_t> SourceInputKindsOf(const CProductType& type)
{
    using namespace ConnectionKind;
    if (type.IsFalvoFamily() || type.IsGreltFamily() || type.IsTavin() || type.IsKalvo())
        return {AudioMask, VideoMask};
    if (type.IsLurvoModel1() || type.IsLurvoModel2() || type.IsLurvoModel3() || type.IsMirta() || type.IsVexa() ||
        type.IsSorvek())
        return {AudioMask};
    if (type.IsCindro() || type.IsKemro() || type.IsJultz())
        return {HDMI};
    if (type.IsHovanFamily()) {
        switch (ProductRoles::HovanVideoInputsOf(&type)) {
        case HovanVideoInputs::ComponentSVideoComposite:
            return {AudioMask, Component, SVideo, Composite};
        case HovanVideoInputs::Component:
            return {AudioMask, Component};
        case HovanVideoInputs::None:
            break;
        }
        // Hovan types without video inputs end here and keep audio alone.
        return {AudioMask};
    }
    return {};
}

// A product without a type has no kinds, so the loops over the result need no test of their own.
std::vector<std::uint32_t> CProduct::SourceInputKinds() const
{
    return type ? SourceInputKindsOf(*type) : std::vector<std::uint32_t>{};
}

// Works in two parts. The first resets the input items of the keys assigned to this product; the
// second, for the Hovan class only, clears the "setting changed" items of every key that has a
// product, whichever product that is. A null sources skips both.
void CProduct::ApplySourceInputDefaults(CItem* sources)
{
    if (!sources)
        return;
    const auto& records = SystemSources();
    const std::vector<std::uint32_t> kinds = SourceInputKinds();
    for (int key = 0; key < kSourceKeyCount; ++key) {
        if (records[key].product != this)
            continue;
        // A Falvo's audio input is among its kinds, so the loop below sets it too.
        for (std::uint32_t kind : kinds) {
            const CConnectionType::InputInfo byDefault = GetDefaultInputInfo(kind);
            // An input number of -1 means the kind has no default, so the stored item and its card
            // items stay as they are.
            if (byDefault.inputNumber == -1)
                continue;
            if (CIntegerItem* item = GetInputLabel(key, kind))
                item->SetValue(byDefault.inputNumber);
            WriteDefaultInputCardItems(key, kind, byDefault);
        }
    }
    if (!IsHovanFamily() || !IsOfClass(ProductClass::Hovan) || !rootItem)
        return;
    CItem* buttons = rootItem->Find("Buttons\\Source info");
    for (int key = 0; key < kSourceKeyCount; ++key) {
        if (!records[key].product)
            continue;
        CItem* button = buttons ? buttons->GetFirstChild() : nullptr;
        // The buttons are matched to keys by position: key 0 is the first child, key 3 is reached
        // after three steps. If there are fewer buttons the pointer turns null and the key is
        // passed over.
        for (int i = 0; button && i < key; ++i)
            button = button->GetNextSibling();
        if (CItem* item = button ? button->Find("Enabled setting changed") : nullptr)
            item->SetValue(0);
        CItem* folder = GetSourceFolder(key);
        if (CItem* item = folder ? folder->Find("Main audio setting changed") : nullptr)
            item->SetValue(0);
    }
}

// Gives this product the first used key that names its own internal input. Kinds form the outer
// loop, so a key found by the first kind wins over a lower key found by a later one. At most one
// key is taken, because the search returns at the first hit, also when the product already holds
// that key.
void CProduct::TakeInternalSourceKeys(const std::vector<std::uint32_t>& kinds)
{
    auto& records = SystemSources();
    for (std::uint32_t kind : kinds) {
        for (int key = 0; key < kSourceKeyCount; ++key) {
            if (!records[key].used || !GetInputSpec(key, kind).internal)
                continue;
            const CIntegerItem* audio = GetInputLabel(key, AudioMask);
            // Audio input 8 of a Falvo goes to its tuner part instead, and the search goes on, so
            // the Falvo can still take another key.
            if (IsFalvoFamily() && kind == AudioMask && audio && audio->GetValue() == 8 && GetTunerProduct()) {
                GetTunerProduct()->AssignKeyLegend(key);
                continue;
            }
            const int current = GetSourceIndex();
            if (current != key) {
                // Empties the old key's record first, so that the product does not stand at two
                // keys.
                if (current != kNoSourceKey)
                    records[current].product = nullptr;
                AssignKeyLegend(key);
            }
            return;
        }
    }
}

// Links the source to the switching product's input; KeyDone when the source
// could not be linked and is gone.
static SourceLink LinkSourceTo(CProduct& switcher, CProduct*& source, CConnection* want, bool group, std::uint32_t kind,
                           int key)
{
    // Stays empty for a single input, and can be empty for a group too; the code below allows for
    // both.
    const CConnections wantGroup = group ? want->GetMultichannelGroup() : CConnections{};
    for (CConnection* connection : source->GetConnections()) {
        if ((connection->GetKind() & kind) == 0)
            continue;
        if (group) {
            // A group counts as linked when its first connector is linked to the first of the
            // wanted group; the other members are not compared. Otherwise the two lists must match
            // as a whole before they are connected.
            const CConnections own = connection->GetMultichannelGroup();
            if (connection->IsActive() && !own.empty() && !wantGroup.empty() &&
                own.front()->IsConnectedTo(wantGroup.front()))
                return SourceLink::KindDone;
            if (ConnectionListsMatch(own, wantGroup, false, false)) {
                connection->Connect(want, true);
                return SourceLink::KindDone;
            }
            continue;
        }
        // An existing link ends the search before a new one is made, so repeated updates leave the
        // wiring unchanged.
        if (connection->IsConnectedTo(want))
            return SourceLink::KindDone;
        if (connection->IsCompatibleWith(want)) {
            if (Util::IsDebuggerAttached())
                Util::GetTraceStream().Print(Util::String::Format("UpdateConnections(%s): connecting %s to %s\n",
                                                                  switcher.GetDescription().c_str(),
                                                                  connection->GetFullName(true).c_str(),
                                                                  want->GetFullName(true).c_str())
                                                 .c_str());
            connection->Connect(want, false);
            return SourceLink::KindDone;
        }
    }

    // No connector fits. A source whose connectors are fixed keeps them as
    // they are (the user may add none to it, and a document keeps no other)
    // and keeps its key, without a link for the kind; any other is given new
    // outputs for the input.
    if (source->HasFixedConnectors())
        return SourceLink::KindDone;
    CConnections added;
    CConnections targets = wantGroup;
    // Falls back to the wanted input alone when there is no group to copy, so targets is never
    // empty and added.front() below is valid.
    if (!group || targets.empty()) {
        targets.clear();
        targets.push_back(want);
    }
    // Makes one output for each target, with the target's kind. They join the source's list only
    // now, after the loop over that list has ended, since adding to it there could invalidate the
    // iteration.
    for (const CConnection* target : targets) {
        const std::uint64_t flags = ConnectorFlag::Output | (group ? 0x2100000ull : 0x2000000ull);
        auto* output = new CConnection(CConnectionType(target->GetKind(), flags, "<AUTO>"));
        output->SetProduct(source);
        source->GetConnections().push_back(output);
        added.push_back(output);
    }
    // The new outputs go through the same tests as existing ones. For a group a single Connect on
    // the first output is used, with the group argument set.
    if (group ? ConnectionListsMatch(added, targets, false, false) : added.front()->IsCompatibleWith(want)) {
        added.front()->Connect(want, group);
        return SourceLink::KindDone;
    }
    // The fit failed, so the source gets back the connectors it had. The loop runs over the
    // separate list added, which the removals do not change.
    for (CConnection* output : added)
        source->RemoveConnection(output);
    source->RefreshWindow();
    // A source that is still linked to the switching product in some other way is kept, and its
    // remaining kinds are still handled.
    if (SourceLinksTo(*source, &switcher))
        return SourceLink::KindDone;
    // Deleting the controller would delete every product, the switching one
    // with it: such a source keeps its key as it is.
    if (source->IsController() || source == &switcher)
        return SourceLink::KeyDone;
    CProduct::Destroy(source);
    // source is a reference to the caller's pointer, so clearing it here keeps UpdateConnections
    // from holding a destroyed product.
    source = nullptr;
    CProduct::UpdateSourceItems(key, true);
    return SourceLink::KeyDone;
}

// Makes the diagram follow the source items. Legends are read and internal keys taken first,
// because the loop relies on both. Each used key then gets a source product if it lacks one, takes
// over its legend as name, and is followed kind by kind through FollowSourceInput, which may ask
// the user or link through LinkSourceTo.
void CProduct::UpdateConnections()
{
    ReadSourceLegends();
    const std::vector<std::uint32_t> kinds = SourceInputKinds();
    TakeInternalSourceKeys(kinds);

    auto& records = SystemSources();
    // Keys whose audio input is a multichannel group go first, so groups are matched with
    // connectors before single inputs are linked.
    for (bool groupPass : {true, false}) {
        for (int key = 0; key < kSourceKeyCount; ++key) {
            if (!records[key].used || GetInputSpec(key, AudioMask).group != groupPass)
                continue;
            // Kept as a copy from before any product is created or given the key below, and then
            // used to name the source.
            const Util::String legend = GetSourceLegend(key);
            CProduct* source = records[key].product;
            if (IsFalvoFamily()) {
                // Audio input 8 of a Falvo is its built-in tuner: the source
                // there is the Falvo's tuner part.
                const CIntegerItem* audio = GetInputLabel(key, AudioMask);
                if (audio && audio->GetValue() == 8) {
                    if (!source && (source = Create(CProductType::Find(ProductRoles::FalvoTuner()->GetShortCode()),
                                                    false, true)))
                        source->AssignKeyLegend(key);
                    // A product already at the key becomes the tuner part only if it has the
                    // tuner's type; any other keeps its place as an ordinary source.
                    if (source && source->GetProductType() == ProductRoles::FalvoTuner()) {
                        SetTunerProduct(source, false);
                        source->SetSubUnit(true);
                    }
                }
            }
            if (!source) {
                // A placeholder of the default type is made when the key names an input connector
                // that is still free. Missing or linked inputs are passed over, and the first free
                // one ends the search even if Create returns null.
                for (std::uint32_t kind : kinds) {
                    const CConnection* input = FindInputConnection(key, kind);
                    if (!input || input->IsConnected())
                        continue;
                    source = Create(CProductType::GetDefault(), false, true);
                    if (source)
                        source->AssignKeyLegend(key);
                    break;
                }
                if (!source) {
                    // Without a source there is nothing to link, so only the key's items are
                    // updated.
                    UpdateSourceItems(key, true);
                    continue;
                }
            }
            // An empty legend leaves the source's name alone.
            if (!legend.empty())
                source->SetName(legend);
            // The product's own key and built-in parts such as the tuner need no link in the
            // diagram.
            if (source == this || source->IsSubUnit())
                continue;
            for (std::uint32_t kind : kinds) {
                // After KeyDone the source may have been destroyed and set to null, so no further
                // kind may be tried with it.
                if (FollowSourceInput(key, kind, source) == SourceFollow::KeyDone)
                    break;
            }
        }
    }
}

// Compares the input the key names (want) with the input the source is linked to (cur) and settles
// the difference. Without want the user may drop the old link; without cur a link is made unasked,
// unless the signal already arrives by another route; with both the user decides on the move. The
// source pointer can be null afterwards, but only together with KeyDone.
CProduct::SourceFollow CProduct::FollowSourceInput(int key, std::uint32_t kind, CProduct*& source)
{
    const CConnectionType::InputInfo spec = GetInputSpec(key, kind);
    CConnection* want = FindConnection(spec);
    // A source wired to several inputs of one kind (a player's analogue and
    // digital outputs) is where the key wants it when one of them is the
    // input the key names: no front-panel change to follow, no link to move.
    CConnection* cur = want && want->IsConnectedToProduct(source) ? want : FirstSourceInputLinkedTo(*this, kind, source);
    const Util::String& legend = SystemSources()[key].legend;
    // Also true when both are null: the key names no input and the source is linked to none.
    if (want == cur) {
        const bool audio = (kind & AudioMask) != 0;
        // An audio link to the internal input settles the whole key, so its later kinds are not
        // followed.
        return want && spec.internal && audio ? SourceFollow::KeyDone : SourceFollow::KindDone;
    }
    // cur cannot be null here, because equal pointers, two nulls included, have returned above.
    if (!want) {
        // The input was switched off from the front panel.
        const CConnection* peer = cur->GetConnections().empty() ? nullptr : cur->GetConnections().front();
        if (IsNovraSeries() || !peer)
            return SourceFollow::KindDone;
        const Util::String text = Util::String::Format(
            "It appears that the %s [%s] inputs have been changed from the front panel.\nDo you wish to remove the "
            "connection from %s %s to %s?",
            GetDefaultName().c_str(), legend.c_str(),
            peer->GetProduct() ? peer->GetProduct()->GetDefaultName().c_str() : "", peer->GetFullName().c_str(),
            cur->GetFullName().c_str());
        // Answering No leaves the link in place, and the next kind is followed either way.
        if (AskSourceInputQuestion(text, "Remove Connection"))
            BreakSourceInputLinks(cur);
        return SourceFollow::KindDone;
    }
    const Util::Vector<CProduct*>& products = SystemProducts();
    CProduct* first = products.empty() ? nullptr : products.front();
    // The system's first product is not linked as an audio source of this one.
    if (source == first && (want->GetKind() & AudioMask) != 0)
        return SourceFollow::KindDone;
    // If the source already reaches the first product by some path of this kind, its signal has a
    // route and no link to this product is added.
    if (first && first != this && first != source && !source->GetConnectionPaths(first, kind).empty())
        return SourceFollow::KindDone;
    if (!cur) {
        // With no direct link, the source may still reach the wanted input through other products.
        // A path whose last link ends at that input counts as being connected.
        const Util::Vector<CConnections> paths = source->GetConnectionPaths(this, kind);
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Print("Updateconnections: ");
        for (const CConnections& path : paths) {
            DumpConnectionPaths(path);
            const CConnections& peers = path.back()->GetConnections();
            if (!peers.empty() && peers.front() == want)
                return SourceFollow::KindDone;
        }
    } else {
        // A Hovan input on a card that another key names was wired so on purpose.
        if (IsHovanFamily() && AnyKeyNamesCardInput(*this, *cur))
            return SourceFollow::KindDone;
        const CConnection* peer = cur->GetConnections().empty() ? nullptr : cur->GetConnections().front();
        if (IsNovraSeries() || !peer)
            return SourceFollow::KindDone;
        // For a group the question names the multichannel label, since one connector's name would
        // not describe the whole move.
        const Util::String target =
            spec.group ? want->GetType().GetMultichannelLabel() : want->GetFullName();
        const Util::String text = Util::String::Format(
            "It appears that the %s [%s] inputs have been changed from the front panel.\nDo you wish to modify the "
            "connection from %s %s to %s so that it is connected to %s instead?",
            GetDefaultName().c_str(), legend.c_str(),
            peer->GetProduct() ? peer->GetProduct()->GetDefaultName().c_str() : "", peer->GetFullName().c_str(),
            cur->GetFullName().c_str(), target.c_str());
        if (!AskSourceInputQuestion(text, "Modify Connection"))
            return SourceFollow::KindDone;
        // The old link is cut before the new one is sought, so the output it used is no longer
        // tied to cur when LinkSourceTo goes through the source's connectors.
        BreakSourceInputLinks(cur);
    }
    return LinkSourceTo(*this, source, want, spec.group, kind, key) == SourceLink::KeyDone ? SourceFollow::KeyDone
                                                                                       : SourceFollow::KindDone;
}

// Writes 1 or 0 to each key's "Internal" item from the audio input the key uses. Keys without a
// folder or without that item are passed over.
void CProduct::ApplyInternalSourceItems()
{
    for (int key = 0; key < kSourceKeyCount; ++key) {
        CItem* folder = GetSourceFolder(key);
        CItem* internal = folder ? folder->Find("Internal") : nullptr;
        if (!internal)
            continue;
        const bool used = SystemSources()[static_cast<std::size_t>(key)].used;
        // An unused key gets 0 without its input being looked up, since the test of used comes
        // first.
        SetDerivedValue(internal, used && GetInputSpecFlag(key, ConnectionKind::AudioMask) ? 1 : 0,
                        "The program sets this value from whether the source uses the product's own input.");
    }
}
