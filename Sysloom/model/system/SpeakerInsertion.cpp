// Inserting loudspeakers with their mirror partners, giving a placed one
// another type, whether one may be removed, the links a loudspeaker needs,
// and keeping or making the loudspeakers a fetched controller describes.

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/PresetProduct.h"
#include "model/system/BassConfig.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/ControllerSpeakerSettings.h"
#include "model/system/FalvoSpeakerKinds.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiringLinks.h"
#include "model/system/SpeakerPositions.h"


namespace {

constexpr std::uint32_t kInputFlag = 0x1000000;
constexpr std::uint32_t kOutputFlag = 0x2000000;

CProduct* TheController()
{
    return GetFirstProduct();
}

// Null-tolerant: no controller or no card container counts as having no slots.
bool HoldsSlottedCards(const CProduct* controller)
{
    const CCardContainer* cards = controller ? controller->GetCardContainer() : nullptr;
    return cards && cards->HasNumberedSlots();
}

bool CanTakeSlavePatchCard(const CProduct* controller)
{
    const CCardContainer* cards = controller ? controller->GetCardContainer() : nullptr;
    if (!cards)
        return false;
    // The list ends with a null entry and may itself be null. Types are compared by address, so
    // the role must be the same object as the list's entry.
    for (const CCardType* const* type = cards->GetAllowedCardTypes(); type && *type; ++type)
        if (*type == CardRoles::SlavePatch())
            return true;
    return false;
}

// Loudspeakers whose revalidation the controller's presets depend on.
void UpdatePresetItemsFor(const CSpeaker& speaker)
{
    // Applies the same condition as OnInserted. It is needed for loudspeakers inserted without
    // questions, because OnInserted does not run for them.
    if (!speaker.IsSurround() && !(speaker.IsLoudspeaker() && speaker.GetPosition() == CSpeakerType::FrontCentre))
        return;
    if (auto* presets = dynamic_cast<CPresetProduct*>(TheController()))
        presets->UpdateSpeakerDependentItems();
}

// A setting of the controller where its settings folder or its root holds it.
int ReadControllerValue(const char* path)
{
    // Returns -1 when there is no controller or it lacks the setting, so callers can tell that
    // from a stored 0.
    const CProduct* controller = TheController();
    const CItem* item = controller ? ControllerSetting(*controller, path) : nullptr;
    return item ? item->GetValue() : -1;
}

}  // namespace

// The type change reaches the loudspeaker's connectors, which only a friend
// may replace.
class SpeakerTypeChange {
public:
    // Changes a loudspeaker and then its mirror partner by calling itself. Take a left and a right
    // of type A going to B: the left is changed, the call for the right changes that one and turns
    // back to the left, which already has B and returns at once. The right's former type was A, so
    // the outer call runs OnInserted, once for the pair.
    static CConnections& Apply(CSpeaker* speaker, const CSpeakerType* type)
    {
        CConnections& connections = speaker->GetConnections();
        if (type == speaker->GetSpeakerType())
            return connections;
        // A loudspeaker that stops being a DSP type cannot stay master. The state is cleared
        // before the type changes; OnInserted later determines the master again.
        if (CSpeaker::GetMasterSpeaker() == speaker && !type->IsDSP()) {
            GetSystemState().masterSpeaker = nullptr;
            GetSystemState().masterSpeakerKnown = false;
        }
        // Each connector is detached from the loudspeaker before it is deleted, and its entry is
        // dropped straight after. Pointers to the old connectors are invalid from here on.
        while (!connections.empty()) {
            CConnection* connection = connections.back();
            connection->SetProduct(nullptr);
            delete connection;
            connections.pop_back();
        }
        speaker->SetType(type);
        speaker->SetName(CProductType::GetName(type));
        connections.CopyFrom(type->GetConnections());
        // The connectors were copied from the type, so they must be given this loudspeaker as
        // owner; walks along the wiring find the product through the connector.
        for (CConnection* connection : connections)
            connection->SetProduct(speaker);

        const int mirror = GetMirrorPosition(speaker->GetPosition());
        CSpeaker* partner = nullptr;
        // The new type, not the old one, decides whether the partner is sought among subwoofers or
        // loudspeakers.
        if (mirror != CSpeakerType::NoPosition)
            partner = type->IsSubwoofer() ? CSpeaker::GetSubwooferAt(mirror) : CSpeaker::GetSpeakerAt(mirror);
        if (partner) {
            const CProductType* former = partner->GetProductType();
            Apply(partner, type);
            // In the inner call the first loudspeaker already has the new type, so this test keeps
            // OnInserted from running a second time for the pair.
            if (former != type)
                speaker->OnInserted(kNoSourceKey, {});
        } else {
            speaker->OnInserted(kNoSourceKey, {});
        }
        connections.AssignAutoNames();
        return connections;
    }
};

// Places a loudspeaker and, if wanted, its mirror partner. The flag ask governs both the variant
// question and the OnInserted follow-up, so without it the caller must see to dependent settings.
// Null is returned for a null type, a position outside 0 to kSpeakerPositionCount - 1, or a
// refused insertion.
CSpeaker* InsertSpeaker(const CSpeakerType* type, int position, bool mirror, bool ask)
{
    CWaitCursor wait;
    if (!type || position < 0 || position >= kSpeakerPositionCount)
        return nullptr;
    if ((type->GetFlags2() & SpeakerTypeFlags2::TessaroChoice) && ask) {
        const bool tessaro = GetModelPrompt().ChooseTessaroVariant(CProductType::GetName(type));
        // The type is looked up again by its code with the chosen variant; a code without that
        // variant ends the insertion before anything is created.
        type = CSpeakerType::Find(type->GetCode(), !tessaro);
        if (!type)
            return nullptr;
    }
    CSpeaker* speaker = CSpeaker::CreateAt(type, position);
    if (!speaker)
        return nullptr;
    if (!speaker->OnInsert()) {
        CProduct::Destroy(speaker);
        return nullptr;
    }
    const int mirrorPosition = GetMirrorPosition(position);
    // A mirror place that is taken already holds the partner.
    if (mirror && mirrorPosition != CSpeakerType::NoPosition) {
        // A null partner is no failure and the insertion goes on. Only a created partner that
        // refuses OnInsert gives up the first loudspeaker too.
        if (CSpeaker* partner = CSpeaker::CreateAt(type, mirrorPosition); partner && !partner->OnInsert()) {
            CProduct::Destroy(speaker);
            return nullptr;
        }
    }
    // Runs after the partner is placed, because OnInserted looks it up and copies the settings to
    // it.
    if (ask)
        speaker->OnInserted(kNoSourceKey, {});

    GetModelDocument().UpdateSystemFlags();
    IMainWindowPages& shell = GetMainWindowPages();
    // The count is taken before AddTasks, so pages are sorted and redrawn only if it added some.
    const int pages = shell.GetPageCount();
    speaker->AddTasks();
    if (shell.GetPageCount() > pages) {
        shell.SortPages();
        shell.ShowCurrentPage();
    }
    return speaker;
}

// Returns the loudspeaker's own connector list, refilled in place when the type differs.
// References to the list stay good, but pointers to its former connectors do not.
CConnections& ChangeSpeakerType(CSpeaker* speaker, const CSpeakerType* type)
{
    return SpeakerTypeChange::Apply(speaker, type);
}

// Removal is judged for the pair as a whole. The message may be null and is written only on
// refusal.
bool CSpeaker::CanRemove(Util::String* message) const
{
    auto refuse = [message](const char* text) {
        if (message)
            *message = text;
        return false;
    };
    const CSpeaker* partner = GetPartner();
    int digital = 0;
    int others = 0;
    // The partner is left out along with this loudspeaker, as though both were already gone.
    // Analogue loudspeakers count on neither side.
    ForEachSpeaker([&](CSpeaker& other) {
        if (&other == this || &other == partner || other.IsAnalogue())
            return;
        if (other.IsDigitallyFedLoudspeaker() || other.GetSpeakerType()->IsDigitalSubwoofer())
            ++digital;
        else
            ++others;
    });
    if (others > 0 && digital == 0)
        return refuse("It is not possible to remove this DSP speaker because digital subwoofer(s) are present.\n"
                      "At least one DSP speaker must be present in a system containing digital subwoofers.");

    auto occupied = [](int place) { return GetSpeakerAt(place) || GetSubwooferAt(place); };
    // Places must be emptied in order: heights before sides, sides before rears, and the rest
    // before the front pair. Looking up the left one stands for its pair.
    switch (position) {
    case CSpeakerType::FrontCentre:
        if (IsLoudspeaker() && GetSubwooferAt(0) && GetSubwooferAt(2) && GetSubwooferAt(6))
            return refuse("You must first remove the centre or side subwoofers.");
        if (occupied(CSpeakerType::RearCentre))
            return refuse("You must first remove the speaker at the rear centre position.");
        break;
    case CSpeakerType::FrontRight:
    case CSpeakerType::FrontLeft:
        // A count of 2 is the front pair alone and passes; 3 refuses.
        if (CountSpeakers() > 2)
            return refuse("You must first remove all other speakers.");
        break;
    case CSpeakerType::RearRight:
    case CSpeakerType::RearLeft:
        if (GetSpeakerAt(CSpeakerType::SideLeft))
            return refuse("You must first remove the side speakers.");
        // The rear pair must also pass the height test, so it shares the side pair's check.
        [[fallthrough]];
    case CSpeakerType::SideRight:
    case CSpeakerType::SideLeft:
        if (GetSpeakerAt(CSpeakerType::LeftHeight))
            return refuse("You must first remove the height speakers.");
        break;
    default:
        break;
    }
    return true;
}

// Follows the wiring upstream, from loudspeaker to loudspeaker and through at most one amplifier,
// until something decides. False comes from an unsuitable type on the way or from a slave patch
// card as the source. An unconnected loudspeaker input gives true, so the result does not prove
// that a link exists.
bool CSpeaker::IsConnectedToController(int depth) const
{
    const CSpeaker* speaker = this;
    for (;;) {
        ++depth;
        const CSpeakerType* type = speaker->GetSpeakerType();
        // A type that is not analogue passes if it is high-res by itself, or if it is upgradable
        // and this loudspeaker is marked capable, as OnInserted does for it and its partner.
        if (!type->IsAnalogue() && !type->HasFlag(SpeakerTypeFlags::HighResAlways) && !(type->HasFlag(SpeakerTypeFlags::HighResUpgradable) && speaker->IsHighResCapable()))
            return false;
        const CConnectionType nonComms(ConnectionKind::AnyButCommsMask, ConnectorFlag::Input, "");
        const CConnection* input = speaker->GetConnections().FindMatching(nonComms);
        if (!input || !input->IsConnected())
            return true;
        const CConnection* peer = input->GetConnections().front();
        CProduct* feeder = peer->GetProduct();
        if (auto* next = dynamic_cast<CSpeaker*>(feeder)) {
            // Started with depth 0, the walk examines three loudspeakers; if the third is fed by
            // yet another one, it stops with true. This also ends a chain that loops back on
            // itself.
            if (depth > 2)
                return true;
            speaker = next;
            continue;
        }
        if (feeder && feeder->IsAmplifier()) {
            const std::uint64_t channelBits =
                ConnectorFlag::SpeakerChannels | (ConnectorFlag::SpeakerChannels << ConnectorFlag::SubwooferShift);
            // The same channel flags exist twice, once for loudspeakers and once shifted for
            // subwoofers; either set marks an amplifier output as bound to a channel.
            const bool channels = (peer->GetType().GetFlags() & channelBits) != 0;
            if (!channels) {
                if (feeder->IsController())
                    return true;
                // An output without channel flags leads back through the input it names as its
                // feed. One with channel flags needs an input matching its own type instead. If
                // that input is unconnected, the first case gives false and the second true.
                const CConnection* paired = peer->GetFeedingInput();
                if (!paired || !paired->IsConnected())
                    return false;
                peer = paired->GetConnections().front();
            } else {
                CConnectionType pattern = nonComms;
                pattern.Intersect(peer->GetType());
                const CConnection* amplifierInput = feeder->GetConnections().FindMatching(pattern);
                if (!amplifierInput || !amplifierInput->IsConnected())
                    return true;
                peer = amplifierInput->GetConnections().front();
            }
        }
        if (!peer)
            return false;
        // By now peer is the output at the source, either directly or behind an amplifier. Only a
        // slave patch card there gives false; an output on no card gives true.
        ConnectorCard card;
        const CProduct* owner = peer->GetProduct();
        if (owner && owner->FindCardOfConnection(*peer, card) && card.type && card.type->HasFlag(CardTypeFlags::SlavePatch))
            return false;
        return true;
    }
}

// With digital set, a loudspeaker without a connected digital input passes at once. Otherwise one
// connected input of a suitable kind is enough.
bool CSpeaker::CanBeWired(bool digital, Util::String* message) const
{
    if (digital && !HasDigitalInputConnected())
        return true;
    for (const CConnection* connection : GetConnections()) {
        if (!connection->IsInput() || !connection->IsConnected())
            continue;
        const std::uint32_t kind = connection->GetKind();
        // A connected Comms input counts in the digital check, as does Tessaro, whereas the other
        // check accepts every kind except Comms.
        if (digital ? kind == ConnectionKind::Comms || kind == ConnectionKind::Tessaro : kind != ConnectionKind::Comms)
            return true;
    }
    // The text is put together only for a caller that wants it; without one the result is the
    // same.
    if (!message)
        return false;
    const CProduct* controller = TheController();
    const Util::String name = controller ? controller->GetDefaultName() : Util::String();
    Util::String text = Util::String::Format("Not all speakers can be connected to the %s.\n", name.c_str());
    if (digital) {
        text += "You must insert a Quill slave patch box";
        // The card is suggested beside the box only if the controller has numbered slots and
        // allows that card type.
        if (HoldsSlottedCards(controller) && CanTakeSlavePatchCard(controller))
            text += " or slave patch (RQ50) card";
        text += ".";
    } else {
        if (controller && controller->HasTypeFlag(TypeFlags::CardSlots))
            text += Util::String::Format("You may need to add an output card to the %s.", name.c_str());
        if (CountSpeakersWhere(&CSpeaker::TypeHasFlag100) > 0)
            text += "\nIt may be necessary to add an amplifier,\nor to change the connections between any existing "
                    "amplifiers and the controller.";
    }
    *message = text;
    return false;
}

bool CanWireAllSpeakers(bool digital, Util::String* message)
{
    bool wired = true;
    // After the first failure CanBeWired is no longer called, so the message is about that
    // loudspeaker. With no loudspeakers the result is true and the message stays untouched.
    ForEachSpeaker([&](CSpeaker& speaker) { wired = wired && speaker.CanBeWired(digital, message); });
    return wired;
}

// Feeds a digital subwoofer, and a second one if given, from the front loudspeakers. True means
// that the conditions were met, not that a link was made, since feed gives up silently when a
// connector is missing.
bool LinkDigitalSubwoofer(CSpeaker* subwoofer, CSpeaker* other)
{
    const CProduct* controller = TheController();
    CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    const int position = subwoofer ? subwoofer->GetPosition() : CSpeakerType::NoPosition;
    if (!subwoofer || !subwoofer->GetSpeakerType()->IsDigitalSubwoofer() || !controller ||
        !controller->IsMirtaVexaOrSorvek() || !controller->HasTypeFlag2(TypeFlags2::TessaroLink) || !frontLeft ||
        !frontLeft->HasTessaroInputConnected() ||
        (position != CSpeakerType::FrontCentre && position != CSpeakerType::SideRight &&
         position != CSpeakerType::SideLeft))
        return false;
    // Both connectors are looked up before either is disconnected, so a missing one leaves
    // existing links alone.
    auto feed = [](CSpeaker* from, CSpeaker* to) {
        if (!from || !to)
            return;
        CConnection* out = from->GetConnections().Find(ConnectionKind::Tessaro, kOutputFlag);
        CConnection* in = to->GetConnections().Find(ConnectionKind::Tessaro, kInputFlag);
        if (!out || !in)
            return;
        out->Disconnect();
        in->Disconnect();
        out->Connect(in, false);
    };
    // The subwoofer is fed from its own side: SideRight from the front right, SideLeft from the
    // front left. FrontCentre also uses the front left.
    feed(CSpeaker::GetSpeakerAt(position == CSpeakerType::SideRight ? CSpeakerType::FrontRight : CSpeakerType::FrontLeft),
         subwoofer);
    // The other one takes the opposite front loudspeaker: with the subwoofer at SideLeft it is fed
    // from the front right. At FrontCentre there is no second link.
    if (other && (position == CSpeakerType::SideRight || position == CSpeakerType::SideLeft))
        feed(CSpeaker::GetSpeakerAt(position == CSpeakerType::SideLeft ? CSpeakerType::FrontRight
                                                                       : CSpeakerType::FrontLeft),
             other);
    return true;
}

void OfferSlavePatch()
{
    const CProduct* controller = TheController();
    // A controller with numbered slots is never offered the box: it gets the card dialog if it
    // allows the card, and nothing otherwise.
    if (HoldsSlottedCards(controller)) {
        if (CanTakeSlavePatchCard(controller))
            GetModelPrompt().RunAddPatchDialog();
        return;
    }
    const int answer = GetModelPrompt().AskRemembered(
        "A slave patch box (Quill) enables connection of digital speakers without chaining\none DSP speaker to the "
        "next. This will result in more economical wiring.\n\nDo you wish to insert a Quill now?",
        "Insert Quill", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION, 0);
    if (answer == WinUtil::IDYES)
        CProduct::Create(CProductType::Find(ProductRoles::SlavePatchBox()->GetCode()), false, true);
}

void ResetAutoWiringDone()
{
    // While the document is being updated the flag is kept, so loudspeakers inserted in that time
    // do not reset it.
    if (!GetModelDocument().IsUpdateInProgress())
        GetSystemState().autoWiringDone = false;
}

namespace {

// Keeps the loudspeaker of the place when its DSP flag is the wanted type's,
// else replaces it (and its partner) by the wanted type.
CSpeaker* EnsureSpeakerAs(int position, bool subwoofer, const CSpeakerType* wanted, SpeakerRecord& record)
{
    CSpeaker* present = subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
    // No wanted type means that nothing is known against the present loudspeaker. It is returned
    // as it is, possibly null, and is not entered in the record.
    if (!wanted)
        return present;
    // Only the DSP flag is compared. A DSP loudspeaker of another type stays when a DSP type is
    // wanted, while an analogue one is replaced.
    if (!present || present->GetSpeakerType()->IsDSP() != wanted->IsDSP()) {
        CProduct::Destroy(present);
        // Inserted with its mirror but without questions, so OnInserted is skipped and the preset
        // items are updated separately.
        present = InsertSpeaker(wanted, position, true, false);
        if (present)
            UpdatePresetItemsFor(*present);
    }
    if (!present)
        return nullptr;
    // The record is indexed by position alone, so a subwoofer and a loudspeaker at one place would
    // overwrite each other; callers need a record for each kind.
    record[static_cast<std::size_t>(position)] = present;
    if (CSpeaker* partner = present->GetPartner())
        record[static_cast<std::size_t>(partner->GetPosition())] = partner;
    return present;
}

}  // namespace

CSpeaker* EnsureSpeakerForOutput(int position, bool subwoofer, SpeakerRecord& record)
{
    const CProduct* controller = TheController();
    CItem* outputs = controller && controller->GetRootItem() ? controller->GetRootItem()->Find("Outputs") : nullptr;
    CItem* folder = outputs ? outputs->GetFolder(GetOutputChannelIndex(position, subwoofer)) : nullptr;
    CItem* outputType = folder ? folder->Find("Output type") : nullptr;
    // An output type of 3 asks for the default type that is not analogue, other values for the
    // analogue one. Without the setting the wanted type is null and the place is left as it is.
    const CSpeakerType* wanted =
        outputType ? CSpeakerType::GetDefaultSubwooferType(position, subwoofer, outputType->GetValue() == 3) : nullptr;
    return EnsureSpeakerAs(position, subwoofer, wanted, record);
}

void EnsureSubwoofersForBassConfig(SpeakerRecord& subwoofers)
{
    // The needs of all layouts add up, and nothing is removed. If one layout has option 1 and
    // another option 2, the front centre and the sides are both filled. A place needed twice keeps
    // its subwoofer the second time. SideLeft is enough for the pair, as the insertion adds the
    // mirror.
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout) {
        switch (CBassConfig::Get(layout).GetSubwooferOption()) {
        case 1:
            EnsureSpeakerForOutput(CSpeakerType::FrontCentre, true, subwoofers);
            break;
        case 3:
            EnsureSpeakerForOutput(CSpeakerType::FrontCentre, true, subwoofers);
            EnsureSpeakerForOutput(CSpeakerType::RearCentre, true, subwoofers);
            break;
        case 4:
            EnsureSpeakerForOutput(CSpeakerType::FrontCentre, true, subwoofers);
            EnsureSpeakerForOutput(CSpeakerType::SideLeft, true, subwoofers);
            break;
        case 2:
            EnsureSpeakerForOutput(CSpeakerType::SideLeft, true, subwoofers);
            break;
        default:
            break;
        }
    }
}

CSpeaker* EnsureFalvoSpeaker(int position, bool subwoofer, SpeakerRecord& record)
{
    CProduct* controller = TheController();
    // For other controllers this only looks up what is at the place; the record is not touched.
    if (!controller || !controller->IsFalvoFamily())
        return EnsureSpeakerAs(position, subwoofer, nullptr, record);
    const CItem* group = FalvoKinds::HasGroup(position, subwoofer) ? GetFalvoOutputGroupItem(position, subwoofer) : nullptr;
    // An empty result means no preference and keeps what is there. A missing group is passed as 0,
    // a missing analogue setting as -1.
    const std::optional<bool> analogue = FalvoKinds::AnalogueWanted(
        *controller, group ? group->GetValue() : 0, ReadControllerValue("Audio\\Analogue Out"), position, subwoofer);
    const CSpeakerType* type = analogue ? CSpeakerType::GetDefaultSubwooferType(position, subwoofer, !*analogue) : nullptr;
    return EnsureSpeakerAs(position, subwoofer, type, record);
}
