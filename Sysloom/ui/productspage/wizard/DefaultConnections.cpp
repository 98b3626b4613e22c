/*
 * Wires the wizard's product to the system by the default tables, or only tests or describes the
 * links when not asked to connect. ApplyDefaultConnections chooses between laserdisc, amplifier
 * and table wiring; a table row passes through ApplyDefaultInput to ConnectToInput, which makes
 * the link or writes its sentence. The steps share target, whose inputs are searched, cancelled,
 * which brings the old wiring back, and scratchCard, which names inputs of a card not yet fitted.
 * Linking can take the wizard's product away, so IsWizardProductGone is asked before going on.
 * ConnectVideoSwitching is an entry of its own for audio plus three video pairs.
 */
#include "ui/productspage/wizard/DefaultConnections.h"

#include "catalogues/Roles.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using ConnectionKind::AudioMask;
using ConnectionKind::VideoMask;

// The links of some products' connectors as they were; Restore puts them
// back. Connectors made later are not touched.
class WiringSnapshot {
public:
    explicit WiringSnapshot(std::initializer_list<CProduct*> products)
    {
        for (CProduct* product : products) {
            // The same product may be passed twice, as target starts out as the first product, and
            // either may be null. Each product is saved once.
            if (!product || std::find(owners.begin(), owners.end(), product) != owners.end())
                continue;
            owners.push_back(product);
            // The peers are kept as a list of their own, because the connector's live list changes
            // as soon as it is disconnected.
            for (CConnection* connection : product->GetConnections())
                links.push_back({connection, connection->GetConnections(), connection->IsMultichannelLink()});
        }
    }

    // Works in two passes: all changed connectors are freed before any old link is made again, so
    // that an old link does not meet an end still held by a new one. Connectors whose peers are
    // unchanged are not disconnected.
    void Restore() const
    {
        for (const Saved& saved : links)
            if (!SamePeers(saved))
                saved.connection->Disconnect();
        for (const Saved& saved : links) {
            // A link between two saved products is recorded at both ends, so by the time the
            // second end is reached it may exist already.
            for (CConnection* peer : saved.peers)
                if (!saved.connection->IsConnectedTo(peer))
                    saved.connection->Connect(peer, false);
            saved.connection->SetMultichannelLink(saved.multichannel);
        }
    }

private:
    // Holds plain pointers to live connectors, so Restore may only run while the saved products
    // still exist.
    struct Saved {
        CConnection* connection;
        CConnections peers;
        bool multichannel;
    };
    // Compares regardless of order: equal sizes, and every present peer among the saved ones.
    static bool SamePeers(const Saved& saved)
    {
        const CConnections& now = saved.connection->GetConnections();
        return now.size() == saved.peers.size() &&
               std::all_of(now.begin(), now.end(), [&saved](CConnection* peer) {
                   return std::find(saved.peers.begin(), saved.peers.end(), peer) != saved.peers.end();
               });
    }

    std::vector<CProduct*> owners;
    std::vector<Saved> links;
};

// Describe without a text writes nothing; the callers then still report whether a link is
// possible.
bool IsDescribing(int mode, const Util::String* text)
{
    return mode == CDefaultConnections::Describe && text;
}

// Takes the first connector in list order that shares a bit with kindMask and has the direction
// flag; a name, if given, must match exactly. Returns null when there is none.
CConnection* FindOfKind(const CConnections& list, std::uint32_t kindMask, std::uint64_t direction,
                        const char* name = nullptr)
{
    for (CConnection* connection : list)
        if ((connection->GetKind() & kindMask) && connection->HasFlags(direction) &&
            (!name || connection->GetName() == name))
            return connection;
    return nullptr;
}

// Accepts null, so the result of GetFirstProduct can be passed without a test.
CCardContainer* CardsOf(const CProduct* product)
{
    return product ? product->GetCardContainer() : nullptr;
}

}  // namespace

// target starts as the first product and may be null; ApplyAllDefaults sets it again for a Falvo
// or Grelt on a Hovan. The callback captures this, so the object must stay at its address while
// the watch can call it.
CDefaultConnections::CDefaultConnections(CProduct* wizardProduct, int sourceSlot)
    : wizardProduct(wizardProduct), sourceSlot(sourceSlot), target(GetFirstProduct()),
      wizardWatch(wizardProduct, [this] { OnWizardProductGoing(); })
{
}

CConnection* CDefaultConnections::FindOutput(const CConnections& list, std::uint32_t kindMask)
{
    return FindOfKind(list, kindMask, ConnectorFlag::Output);
}

// While scratchCard is set, the input is a copy that sits on no fitted card, so the name is put
// together from the card code. A multi-instance card "AB" with input "3" gives "AB#1:3", another
// card "AB:3"; an owner that shows no cards gives just "3".
Util::String CDefaultConnections::InputName(const CConnection& input) const
{
    if (!scratchCard)
        return input.GetFullName();
    // The card is not fitted: its input is named as it will be once it is.
    const CProduct* owner = input.GetProduct();
    const bool cardShown = owner && (owner->HasTypeFlag(TypeFlags::CardSlots) || owner->IsVexa() || owner->IsSorvek() ||
                                     owner->IsMirtaV5());
    if (!cardShown)
        return input.GetName();
    const Util::String card =
        (scratchCard->GetFlags() & CardTypeFlags::MultiInstance) ? Util::String::Format("%s#1", scratchCard->GetCode().c_str())
                                           : scratchCard->GetCode();
    return card + ":" + input.GetName();
}

// Looks for the first connector of the wizard's product that fits the input, then links it,
// describes it or does neither, depending on mode. True means a fit was found and, in Connect
// mode, not cancelled. Callers try sameKind first and then without it, so an output of the input's
// own kind is preferred to one that is merely compatible.
bool CDefaultConnections::ConnectToInput(int mode, Util::String* text, CConnection* input,
                                         const CConnectionType::InputInfo& wanted, bool sameKind)
{
    if (!wizardProduct || !input)
        return false;
    CConnection* chosen = nullptr;
    for (CConnection* connection : wizardProduct->GetConnections()) {
        const std::uint32_t kind = connection->GetKind();
        if (kind == 0 || kind == ConnectionKind::Comms || kind == ConnectionKind::KestraBridge)
            continue;
        if (sameKind && kind != input->GetKind())
            continue;
        // A grouped input has to take a multichannel link as a whole, so it is tested differently
        // from a single one.
        const bool fits =
            wanted.group ? connection->CanConnectMultichannel(input) : connection->IsCompatibleWith(input);
        if (fits) {
            chosen = connection;
            break;
        }
    }
    if (!chosen)
        return false;

    if (mode == Connect) {
        // The default takes the input over from whatever held it. For a group all members are
        // freed, since the link covers them together.
        if (wanted.group) {
            for (CConnection* member : input->GetMultichannelGroup())
                member->Disconnect();
        } else {
            input->Disconnect();
        }
        // A result of 2 is treated as a cancel. The flag outlives the return value and makes
        // ApplyDefaultConnections put the old wiring back.
        if (chosen->ConnectInteractive(input, wanted.group ? 1 : -1, false) == 2) {
            cancelled = true;
            return false;
        }
        // Gone with the system: taken as made, so that nothing looks further.
        if (IsWizardProductGone())
            return true;
        chosen->ChooseSourceInput();
    } else if (IsDescribing(mode, text)) {
        const Util::String own = wizardProduct->GetDefaultName();
        const Util::String kind = CConnectionType::KindName(chosen->GetKind());
        const Util::String other = target ? target->GetDefaultName() : Util::String();
        if (wanted.group)
            *text += Util::String::Format("%s %s multichannel output will be connected to the %s.\n", own.c_str(),
                                          kind.c_str(), other.c_str());
        else
            *text += Util::String::Format("%s %s output %s will be connected to %s %s.\n", own.c_str(), kind.c_str(),
                                          chosen->GetFullName().c_str(), other.c_str(), InputName(*input).c_str());
    }
    return true;
}

// Describes each input of target in the same form as wanted, group or single, and compares the
// two. target is used without a test, so the caller must have checked it.
CConnection* CDefaultConnections::FindTargetInput(const CConnectionType::InputInfo& wanted,
                                                  std::uint32_t kindMask) const
{
    for (CConnection* connection : target->GetConnections())
        if (connection->IsInput() && (connection->GetKind() & kindMask) &&
            CConnectionType::InputInfo(*connection, wanted.group ? 1 : 0) == wanted)
            return connection;
    return nullptr;
}

// False means that this row gave nothing, which lets the caller go on to a fallback table.
// kindMask limits which inputs of target count; the wizard product's side is narrowed only in
// ConnectToInput.
bool CDefaultConnections::ApplyDefaultInput(const DefaultInput& row, int mode, Util::String* text,
                                            std::uint32_t kindMask)
{
    if (row.input == -1 || !target)
        return false;
    // A cell such as MD9 asks for input 9 on the card with that card id; a bare 3 asks for input 3
    // with no card given.
    const CConnectionType::InputInfo wanted =
        row.card ? CConnectionType::InputInfo(kindMask, row.input, row.card->GetCardId(), -1, target)
                 : CConnectionType::InputInfo(kindMask, row.input);
    CConnection* input = FindTargetInput(wanted, kindMask);
    if (!input)
        return ApplyOnMissingCard(row, mode, text, kindMask, wanted);
    return ConnectToInput(mode, text, input, wanted, true) || ConnectToInput(mode, text, input, wanted, false);
}

// Reached when target has no such input. It fails at once if the row names no card or the card
// cannot be added. Connect asks, adds the card and links; the other modes work on a copy and
// change nothing in the system.
bool CDefaultConnections::ApplyOnMissingCard(const DefaultInput& row, int mode, Util::String* text,
                                             std::uint32_t kindMask, const CConnectionType::InputInfo& wanted)
{
    CCardContainer* cards = CardsOf(target);
    if (!row.card || !cards || !cards->CanAddCard(row.card))
        return false;

    if (mode != Connect) {
        // Looked at on a copy of the card's input: the system stays as it is.
        for (const CConnection* model : row.card->GetConnectors()) {
            // The catalogue's connector belongs to no product of the system; the copy is given
            // target as its owner because the comparison and InputName look at it.
            CConnection copy(*model);
            copy.SetProduct(target);
            if (!copy.IsInput() || !(copy.GetKind() & kindMask) ||
                !(CConnectionType::InputInfo(copy, wanted.group ? 1 : 0) == wanted))
                continue;
            // Set only around these two calls. If it stayed set, InputName would give later,
            // fitted inputs this card's name, so the result is stored and the pointer cleared
            // before returning.
            scratchCard = row.card;
            const bool found = ConnectToInput(mode, text, &copy, wanted, true) ||
                               ConnectToInput(mode, text, &copy, wanted, false);
            scratchCard = nullptr;
            return found;
        }
        return false;
    }

    const Util::String question = Util::String::Format(
        "A %s card is required for the default connection.\nDo you wish to add this card now?",
        row.card->GetCode().c_str());
    const int answer = GetModelPrompt().AskRemembered(question, "Add Card for Default Connection",
                                                      WinUtil::MB_OKCANCEL, 1u << WinUtil::IDCANCEL);
    // Declining the card ends this row only.
    if (answer != WinUtil::IDOK)
        return false;
    CCard* added = nullptr;
    if (!cards->AddCard(row.card, -1, &added))
        return false;
    // Searched for again, because the input exists only now that the card is fitted.
    CConnection* input = target->FindConnection(wanted);
    const bool made = input && (ConnectToInput(mode, text, input, wanted, true) ||
                                ConnectToInput(mode, text, input, wanted, false));
    // A card added for a connection that could not be made goes again.
    if (!made && added)
        cards->RemoveCard(added, false);
    return made;
}

// Returns true once the wizard's product is gone, so that a caller's "primary or fallback" chain
// stops there. A slot outside 0 to 11 has no row and gives false.
bool CDefaultConnections::ApplyDefaultRow(const DefaultTable& table, int mode, Util::String* text,
                                          std::uint32_t kindMask)
{
    // An earlier row's link took the system away: nothing more is looked at.
    if (IsWizardProductGone())
        return true;
    if (sourceSlot < 0 || sourceSlot >= static_cast<int>(table.size()))
        return false;
    return ApplyDefaultInput(table[static_cast<std::size_t>(sourceSlot)], mode, text, kindMask);
}

// The primary table fills only slots 2 and 8, so other slots go straight to a fallback. Slot 8
// tries MD16 and, if that cannot be linked, MD0. With a second tuner card fitted, slot 5 uses MD14
// instead of T1.
bool CDefaultConnections::ApplyHovanAudioDefault(int mode, Util::String* text)
{
    if (ApplyDefaultRow(GetDefaultTable(DefaultTableId::HovanPrimary), mode, text, AudioMask))
        return true;
    const CCardContainer* cards = CardsOf(target);
    const bool secondTuner = cards && cards->FindCard(CardRoles::Tuner2());
    return ApplyDefaultRow(
        GetDefaultTable(secondTuner ? DefaultTableId::HovanFallbackSecondTuner : DefaultTableId::HovanFallback), mode,
        text, AudioMask);
}

// Chooses the tables by the type of target. The order of the tests matters wherever a family test
// also holds for its later models: those are asked first, or they would get the plain model's
// table.
bool CDefaultConnections::ApplyControllerDefaults(int mode, Util::String* text)
{
    if (!target || sourceSlot == 12)
        return false;
    const CProductType& type = *target->GetProductType();
    auto row = [&](DefaultTableId id, std::uint32_t mask = AudioMask) {
        return ApplyDefaultRow(GetDefaultTable(id), mode, text, mask);
    };
    // The fallback is tried only when the primary row gives nothing, so one source never gets
    // both.
    auto primaryOrFallback = [&](DefaultTableId primary, DefaultTableId fallback) {
        return row(primary) || row(fallback);
    };

    if (type.IsFalvoFamily() || type.IsGreltFamily()) {
        // Audio is applied first and its result kept, then video is applied in any case. For slot
        // 3 that means audio input 1 and video input 5; joining the calls directly with || would
        // skip video after an audio success.
        const bool audio = row(DefaultTableId::FalvoGreltAudio);
        return row(DefaultTableId::FalvoGreltVideo, VideoMask) || audio;
    }
    if (type.IsHovanFamily()) {
        if (type.IsHovanModel3())
            return primaryOrFallback(DefaultTableId::HovanModel3Primary, DefaultTableId::HovanModel3Fallback);
        // Each row stands to the left of ||, so it runs whatever was found before. With found on
        // the left, the first success would stop the remaining kinds.
        bool found = ApplyHovanAudioDefault(mode, text);
        found = row(DefaultTableId::HovanSVideo, ConnectionKind::SVideo) || found;
        found = row(DefaultTableId::HovanComponent, ConnectionKind::Component) || found;
        return row(DefaultTableId::HovanComposite, ConnectionKind::Composite) || found;
    }
    if (type.IsLurvoModel1() || type.IsLurvoModel3())
        return row(DefaultTableId::LurvoModels1And3);
    if (type.IsLurvoModel2())
        return row(DefaultTableId::LurvoModel2);
    // V6 and V8 come before the general Tavin test, whose tables resolve MD to a different card.
    if (type.IsTavinV6())
        return primaryOrFallback(DefaultTableId::TavinV6Primary, DefaultTableId::TavinV6Fallback);
    if (type.IsTavinV8())
        return primaryOrFallback(DefaultTableId::TavinV8Primary, DefaultTableId::TavinV8Fallback);
    if (type.IsTavin())
        return primaryOrFallback(DefaultTableId::TavinPrimary, DefaultTableId::TavinFallback);
    if (type.IsMirta()) {
        if (type.Is(ProductRoles::MirtaV3()->GetCode()))
            return row(DefaultTableId::MirtaV3);
        if (type.IsMirtaV5())
            return row(DefaultTableId::MirtaV5);
        if (type.IsMirtaV6())
            return row(DefaultTableId::MirtaV6);
        return row(DefaultTableId::Mirta);
    }
    if (type.IsVexa())
        return row(DefaultTableId::Vexa);
    // Every Sorvek code begins like the plain model's, so the firmware rows
    // are told apart inside the family, as the Mirta's are.
    if (type.IsSorvek()) {
        if (type.IsSorvekV2())
            return row(DefaultTableId::SorvekV2);
        if (type.IsSorvekV3())
            return row(DefaultTableId::SorvekV3);
        return row(DefaultTableId::Sorvek);
    }
    return false;
}

// Only Connect changes the wiring, so only Connect takes a snapshot. The cancelled flag is cleared
// first, since it may still be set from an earlier call.
void CDefaultConnections::ApplyDefaultConnections(int mode, Util::String* text)
{
    if (!wizardProduct)
        return;
    cancelled = false;
    if (mode != Connect) {
        ApplyAllDefaults(mode, text);
        return;
    }
    // Every output is freed first, also those the default link leaves alone;
    // the old wiring comes back only when no default could be made.
    const WiringSnapshot before{wizardProduct, target, GetFirstProduct()};
    const bool made = ApplyAllDefaults(mode, text);
    // A cancel restores even if some links were made. Once the wizard's product is gone the saved
    // pointers can no longer be relied on, so nothing is put back.
    if ((cancelled || !made) && !IsWizardProductGone())
        before.Restore();
}

// Tries the special cases before the tables; the first that applies decides. The caller must have
// checked wizardProduct. The result tells ApplyDefaultConnections whether to keep the new wiring.
bool CDefaultConnections::ApplyAllDefaults(int mode, Util::String* text)
{
    const CConnections& own = wizardProduct->GetConnections();
    CConnection* rf = FindOfKind(own, ConnectionKind::LaserdiscRF, ConnectorFlag::Output);
    CConnection* optical = FindOfKind(own, ConnectionKind::Optical, ConnectorFlag::Output);
    // A player counts as a laserdisc case only with both an RF and an optical output. When the
    // laserdisc step returns false, the product goes on as an ordinary source.
    if (rf && optical && ApplyLaserdiscDefaults(mode, text, rf, optical))
        return true;

    // An amplifier is fed by others, so its inputs are freed rather than its outputs. It has no
    // description, and the other modes report false.
    if (wizardProduct->IsAmplifier()) {
        if (mode != Connect)
            return false;
        for (CConnection* connection : own)
            if (connection->IsInput())
                connection->Disconnect();
        return wizardProduct->AutoConnectAmplifier(10);
    }
    // Slot 12 lies past the twelve table columns. Leaving here, before the outputs are freed,
    // keeps its wiring as it is.
    if (sourceSlot == 12)
        return false;
    if (mode == Connect)
        for (CConnection* connection : own)
            if (connection->IsOutput())
                connection->Disconnect();

    CProduct* first = GetFirstProduct();
    // A Falvo or Grelt with both audio and video outputs is treated as a source of the Hovan.
    // Without either of them it takes the general path below.
    if ((wizardProduct->IsFalvoFamily() || wizardProduct->IsGreltFamily()) && first && first->IsHovanFamily() &&
        FindOutput(own, VideoMask) && FindOutput(own, AudioMask)) {
        target = first;
        bool found = ApplyHovanAudioDefault(mode, text);
        if (IsWizardProductGone())
            return true;
        // The video rows apply only if the switch cards already feed the video product's three
        // inputs. Freeing the outputs above does not upset this test, because it looks at links
        // into that product's inputs.
        if (IsVideoSwitchedByController()) {
            found = ApplyDefaultRow(GetDefaultTable(DefaultTableId::HovanComposite), mode, text,
                                    ConnectionKind::Composite) || found;
            found = ApplyDefaultRow(GetDefaultTable(DefaultTableId::HovanSVideo), mode, text, ConnectionKind::SVideo) ||
                    found;
            found = ApplyDefaultRow(GetDefaultTable(DefaultTableId::HovanComponent), mode, text,
                                    ConnectionKind::Component) || found;
        }
        return found;
    }
    return ApplyControllerDefaults(mode, text);
}

// True means the matter is settled, even if nothing was linked; false lets ApplyAllDefaults carry
// on with the source tables. It runs before any output is freed, so a declined question leaves the
// player's wiring alone.
bool CDefaultConnections::ApplyLaserdiscDefaults(int mode, Util::String* text, CConnection* rf, CConnection* optical)
{
    const CProductType* demodulatorType = ProductRoles::LaserdiscDemodulator();
    CProduct* demodulator = FindProductByType(demodulatorType);
    CProduct* controller = GetFirstProduct();
    CCardContainer* cards = CardsOf(controller);
    const CCardType* cardType = CardRoles::RfDemodulator();
    CCard* card = cards ? cards->FindCard(cardType) : nullptr;

    // A demodulator already in the system or a card already fitted is used without asking.
    if (!demodulator && !card) {
        // Describing inserts nothing: the player is described as if it were
        // left unconnected.
        if (mode != Connect)
            return false;
        // Only a Tavin with room for the card is offered the choice between card and demodulator;
        // other controllers are asked about the demodulator alone.
        if (controller && controller->IsOfClass(ProductClass::Tavin) && cards && cards->CanAddCard(cardType)) {
            switch (ChooseLaserdiscConnection(*cardType)) {
            case LaserdiscCard:
                cards->AddCard(cardType, -1, &card);
                if (!card)
                    return true;
                break;
            case LaserdiscDemodulator:
                demodulator = CProduct::Create(demodulatorType, false, true);
                if (!demodulator)
                    return true;
                break;
            case LaserdiscNone:
                return false;
            // Any other result counts as a cancel: the flag brings the snapshot back, while true
            // keeps the source tables from being tried.
            default:
                cancelled = true;
                return true;
            }
        } else {
            const int answer = GetModelPrompt().AskRemembered(
                "Do you wish to insert an Orvane Pello Laserdisc Demodulator to connect the AC-3 RF output of the "
                "laserdisc player?",
                "Insert Pello", WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION, 0);
            // Any answer but Yes settles the matter with the player left as it is, unlike a
            // demodulator that cannot be created, which falls through to the tables.
            if (answer != WinUtil::IDYES)
                return true;
            demodulator = CProduct::Create(demodulatorType, false, true);
            if (!demodulator)
                return false;
        }
    }

    // The player's Optical and AC-3 RF outputs go to the inputs of those kinds
    // the demodulator has, when none of them is taken yet.
    const CConnections& inputs = demodulator ? demodulator->GetConnections() : card->GetConnections();
    // The inputs come from the demodulator when there is one, even if the card is fitted too.
    // Either input may be missing.
    CConnection* opticalIn = FindOfKind(inputs, ConnectionKind::Optical, ConnectorFlag::Input);
    CConnection* rfIn = FindOfKind(inputs, ConnectionKind::LaserdiscRF, ConnectorFlag::Input);
    // It is both or nothing: if the RF input is taken, the optical one is not linked either,
    // although it may be free. One missing input does not prevent the other from being linked.
    const bool free = (opticalIn || rfIn) && !(opticalIn && opticalIn->IsConnected()) && !(rfIn && rfIn->IsConnected());
    for (auto [output, input] : {std::pair{optical, opticalIn}, std::pair{rf, rfIn}}) {
        if (!free || !input)
            continue;
        if (IsDescribing(mode, text)) {
            const Util::String kind = CConnectionType::KindName(output->GetKind());
            if (demodulator)
                *text += Util::String::Format("%s output %s will be connected to %s %s.\n", kind.c_str(),
                                              output->GetFullName().c_str(), demodulator->GetDefaultName().c_str(),
                                              input->GetFullName().c_str());
            else
                *text += Util::String::Format("%s output %s will be connected to %s.\n", kind.c_str(),
                                              output->GetFullName().c_str(), input->GetFullName().c_str());
        } else if (mode == Connect) {
            output->Connect(input, false);
        }
    }
    // The card sits in the controller itself, so only a separate demodulator needs a link onwards.
    if (!demodulator || !controller)
        return true;
    // Optical is preferred. Coax is looked at only if the optical pair is missing or does not fit,
    // and the break keeps it to one link.
    for (std::uint32_t kind : {ConnectionKind::Optical, ConnectionKind::DigitalCoax}) {
        CConnection* out = FindOfKind(demodulator->GetConnections(), kind, ConnectorFlag::Output);
        CConnection* in = FindOfKind(controller->GetConnections(), kind, ConnectorFlag::Input);
        if (!out || !in || !out->IsCompatibleWith(in))
            continue;
        if (IsDescribing(mode, text))
            *text += Util::String::Format("%s %s output %s will be connected to %s %s.\n",
                                          demodulator->GetDefaultName().c_str(),
                                          CConnectionType::KindName(kind).c_str(), out->GetFullName().c_str(),
                                          controller->GetDefaultName().c_str(), in->GetFullName().c_str());
        else if (mode == Connect)
            out->Connect(in, false);
        break;
    }
    return true;
}

// Searches from the end, so with several Falvo or Grelt products the last one in the system list
// is taken. Speakers of these families are passed over.
CProduct* CDefaultConnections::FindVideoSwitchingProduct() const
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it) {
        CProduct* product = *it;
        if (!product->IsSpeaker() && (product->IsFalvoFamily() || product->IsGreltFamily()))
            return product;
    }
    return nullptr;
}

namespace {

// The three pairs between the Hovan's video switch cards and the product: the
// cards' composite, S-Video and component connectors of one direction and
// the product's of the other.
struct VideoPairs {
    // Both arrays use the order of kVideoKinds: 0 composite, 1 S-Video, 2 component. Entries may
    // be null unless complete is set.
    CConnection* cardSide[3] = {};
    CConnection* productSide[3] = {};
    bool complete = false;
};

constexpr std::uint32_t kVideoKinds[3] = {ConnectionKind::Composite, ConnectionKind::SVideo,
                                          ConnectionKind::Component};

// Needs the first product to be a Hovan with both switch cards; otherwise the pairs come back
// empty and not complete. cardDirection says which way the signal runs: Output pairs the cards'
// outputs with the product's inputs, Input the reverse.
VideoPairs FindVideoPairs(const CProduct* product, std::uint64_t cardDirection)
{
    VideoPairs pairs;
    CProduct* first = GetFirstProduct();
    const CCardContainer* cards = first && first->IsOfClass(ProductClass::Hovan) ? CardsOf(first) : nullptr;
    const CCard* compositeS = cards ? cards->FindCard(CardRoles::SwitchCompositeS()) : nullptr;
    const CCard* component = cards ? cards->FindCard(CardRoles::SwitchComponent()) : nullptr;
    if (!product || !compositeS || !component)
        return pairs;
    const std::uint64_t productDirection =
        cardDirection == ConnectorFlag::Output ? ConnectorFlag::Input : ConnectorFlag::Output;
    // Only the product's inputs are picked by name, V1 and S1. Its outputs, and component in
    // either direction, are found by kind alone.
    const bool named = productDirection == ConnectorFlag::Input;
    const char* names[3] = {named ? "V1" : nullptr, named ? "S1" : nullptr, nullptr};
    pairs.complete = true;
    for (int i = 0; i < 3; ++i) {
        // Composite and S-Video share one card, component has the other. One missing connector
        // among the six is enough to clear complete.
        const CCard* card = i < 2 ? compositeS : component;
        pairs.cardSide[i] = FindOfKind(card->GetConnections(), kVideoKinds[i], cardDirection);
        pairs.productSide[i] = FindOfKind(product->GetConnections(), kVideoKinds[i], productDirection, names[i]);
        pairs.complete = pairs.complete && pairs.cardSide[i] && pairs.productSide[i];
    }
    return pairs;
}

}  // namespace

// All three pairs must be linked; composite and S-Video without component does not count as
// switched by the controller.
bool CDefaultConnections::IsVideoSwitchedByController() const
{
    const VideoPairs pairs = FindVideoPairs(FindVideoSwitchingProduct(), ConnectorFlag::Output);
    if (!pairs.complete)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!pairs.cardSide[i]->IsConnectedTo(pairs.productSide[i]))
            return false;
    return true;
}

// Variant 0 runs video from the switch cards to the product, variant 1 from the product to the
// cards. With any other value only the audio default is made.
void CDefaultConnections::ConnectVideoSwitching(int variant)
{
    if (!wizardProduct)
        return;
    cancelled = false;
    // Audio inputs keep their links; only the outputs and the video inputs are freed for the new
    // wiring.
    for (CConnection* connection : wizardProduct->GetConnections())
        if (connection->IsOutput() || (connection->IsInput() && (connection->GetKind() & VideoMask)))
            connection->Disconnect();

    // This type takes one fixed input, applied directly and so independent of sourceSlot; the
    // others follow the Hovan tables.
    if (wizardProduct->GetProductType() == ProductRoles::GreltAnalogueInputType())
        ApplyDefaultInput(VideoSwitchingAnalogueAudioInput(), Connect, nullptr, AudioMask);
    else
        ApplyHovanAudioDefault(Connect, nullptr);
    // Asked straight after the audio link, which may have taken the wizard's product away; the
    // video search below must not run then.
    if (IsWizardProductGone() || (variant != 0 && variant != 1))
        return;

    const VideoPairs pairs = FindVideoPairs(FindVideoSwitchingProduct(),
                                            variant == 0 ? ConnectorFlag::Output : ConnectorFlag::Input);
    // Checked before anything is unlinked, so an incomplete set leaves the video wiring of the
    // cards as it is.
    if (!pairs.complete)
        return;
    for (int i = 0; i < 3; ++i) {
        CConnection* output = variant == 0 ? pairs.cardSide[i] : pairs.productSide[i];
        CConnection* input = variant == 0 ? pairs.productSide[i] : pairs.cardSide[i];
        // Both ends are freed because the loop above covered only the wizard's product, while the
        // cards, or another product found by the search, may still hold old links.
        output->Disconnect();
        input->Disconnect();
        output->Connect(input, false);
        output->ChooseSourceInput();
    }
}
