/*
 * Decides whether a loudspeaker type may go at a position in two stages, each yielding null for
 * yes or a fixed sentence for no. CanInsertSpeaker first asks PlacementRule, which reads the
 * system and hands place-specific questions to PositionRule. When that passes, WiringRule has
 * CanWireSpeakerAt put trial loudspeakers into the shared table, wire them and take them out
 * again; a failed trial may still be accepted if a card could help. The order matters, because
 * WiringRule dereferences the controller that PlacementRule has checked.
 * UpdateInsertableSpeakerTypes puts the same question for catalogue rows at each position and
 * fills the shared lists.
 */
#include "model/system/SpeakerInsertionRules.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/FalvoSpeakerKinds.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerWiring.h"
#include "model/system/SpeakerWiringLinks.h"
#include "model/system/SpeakerWiringTrial.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>


namespace {

bool NameBegins(const CProductType* type, const char* prefix)
{
    return std::strncmp(type->GetCode(), prefix, std::strlen(prefix)) == 0;
}

bool IsHeight(int position)
{
    return position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight;
}

bool HasPellor()
{
    return FindProductByType(ProductRoles::Pellor()) != nullptr;
}

// The first linked output of the controller that carries a front channel
// decides whether its loudspeakers are digital.
bool MixesAnalogueAndDigital(const CProduct& controller, const CSpeakerType& type)
{
    // 0x82 has bits 1 and 7 set, so an output carrying either one qualifies. Outputs after the
    // first match are not compared, and with no match nothing counts as mixed.
    for (const CConnection* connector : controller.GetConnections())
        if (connector->IsConnected() && connector->IsOutput() && (connector->GetChannelMask() & 0x82) != 0)
            return connector->IsDigitalAudioKind() != type.IsDSP();
    return false;
}

// The rules of the place and its neighbours; null when they allow it.
const char* PositionRule(int position, const CSpeakerType& type)
{
    const bool subwoofer = type.IsSubwoofer();
    const auto main = [](int p) { return CSpeaker::GetSpeakerAt(p) != nullptr; };
    const auto sub = [](int p) { return CSpeaker::GetSubwooferAt(p) != nullptr; };
    switch (position) {
    case 0:
    case 1:
    case 7:
        // PlacementRule has already refused a subwoofer at 1 or 7, so among these three places the
        // test can take effect at 0 alone.
        if (subwoofer && sub(2) && sub(6) && !main(0))
            return "You can only place a subwoofer here if you first place a main speaker here.";
        return nullptr;
    case 3:
    case 5:
        if (type.HasFlag(SpeakerTypeFlags::AmplifierModule) && NameBegins(&type, "A") && HasPellor())
            return "Only passive rear speakers may be used.";
        return nullptr;
    case 4:
        if (!subwoofer)
            return "You can only place a subwoofer here.";
        // Rear centre needs both a main and a subwoofer at front centre, and it excludes the side
        // pair. Looking at 6 alone covers that pair as long as its two halves are placed together.
        if (!main(0) || !sub(0))
            return "You can only place a subwoofer here if two speakers (one of which must be a subwoofer) are "
                   "placed at the front centre position.";
        if (main(6) || sub(6))
            return "You cannot place a speaker here while speakers are placed at the side positions.";
        return nullptr;
    case 2:
    case 6:
        if (subwoofer && sub(0) && !main(0))
            return "You can only place a subwoofer here if you first place a main speaker at the front centre "
                   "position.";
        // Side mains depend on the rear pair, for which 5 stands in. The two tests below apply to
        // mains and subwoofers alike, so a side place that holds either kind takes no second
        // loudspeaker.
        if (!subwoofer && !main(5))
            return "You can only place a main speaker here if speakers are first placed at the rear positions.";
        if (main(4) || sub(4))
            return "You cannot place a speaker here while a speaker is placed at the rear centre position.";
        if (main(6) || sub(6))
            return "You cannot place more than one speaker here.";
        return nullptr;
    default:
        // CanInsertSpeaker lets through 0 to 9, so positions 8 and 9 arrive here. Either half of a
        // pair is enough to count that pair as present.
        if (!(main(2) || main(6)) || !(main(3) || main(5)))
            return "You can only place a [small] speaker here if speakers are first placed at side and rear "
                   "positions.";
        return nullptr;
    }
}

// Whether some card the controller may still take could drive the
// loudspeaker there.
bool CardCouldDrive(CProduct& controller, const CSpeakerType& type, int position)
{
    CCardContainer* container = controller.GetCardContainer();
    if (!container)
        return false;
    // The list ends at a null pointer. A card must both drive the type at this place and still fit
    // the container; passing one of the two tests is not enough.
    for (const CCardType* const* card = container->GetAllowedCardTypes(); card && *card; ++card)
        if ((*card)->CanDriveSpeakerAtJumper(&type, position) && container->CanAddCard(*card, nullptr))
            return true;
    return false;
}

// The rules before the trial wiring; null when they allow it.
const char* PlacementRule(int position, const CSpeakerType& type)
{
    // The first refusal is the one shown, so moving a check changes which sentence the user reads.
    // The controller test has to stay first because later checks dereference the controller.
    const CProduct* controller = SystemController();
    if (!controller || !controller->GetProductType())
        return "You must first insert a controller.";
    const bool subwoofer = type.IsSubwoofer();
    if (subwoofer && type.IsDSP() && !type.IsAnalogue() && !type.IsDigitalSubwoofer() &&
        CountSpeakersWhere(&CSpeaker::IsDigitallyFedLoudspeaker) == 0)
        return "Cannot insert a digital subwoofer unless a DSP speaker is present.";
    if (!subwoofer && type.HasFlag(SpeakerTypeFlags::MakersModel) && !NameBegins(&type, "P") && !type.HasFlag(SpeakerTypeFlags::AmplifierModule)) {
        // A centre model must go to 0 or 4 and a non-centre model must not. A centre main at 4
        // passes here, yet PositionRule refuses it because that place takes subwoofers.
        const bool centrePosition = position == 0 || position == 4;
        if (type.HasFlag(SpeakerTypeFlags::CentreModel) != centrePosition)
            return type.HasFlag(SpeakerTypeFlags::CentreModel) ? "Cannot insert a centre channel speaker at a non-centre location."
                                       : "Cannot insert a non-centre channel speaker at a centre location.";
    }
    if (position != CSpeakerType::FrontLeft && position != CSpeakerType::FrontRight) {
        const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
        if (!frontLeft)
            return "You must first insert front speakers.";
        if (controller->IsKalvo() && CountSpeakers() >= 2 && MixesAnalogueAndDigital(*controller, type))
            return "You cannot mix analogue and digital speakers.";
        const bool tessaroSubwoofer =
            type.IsDigitalSubwoofer() && controller->HasTypeFlag2(TypeFlags2::TessaroSubwoofer) && frontLeft->HasTessaroInputConnected();
        if (!controller->HasTypeFlag(TypeFlags::SurroundController) && !tessaroSubwoofer)
            return "Pre-amps can only support front left and right speakers.";
        if (controller->IsOfClass(ProductClass::Falvo) && GetAudioApplication(controller) != 4)
            return "A Falvo must be in surround mode to support more than two speakers.";
    }
    if (IsHeight(position) && !controller->IsNovraSeries())
        return "Height speakers are not supported by Tarn products.";
    // Heights stay outside the limit of eight: a present pair is subtracted as two, and inserting
    // one adds nothing. A mirrored place adds 2, a single one adds 1. With seven loudspeakers
    // besides the heights, a pair makes 9 and is refused, while a single one makes 8 and passes.
    int count = CountSpeakers() - (CSpeaker::GetSpeakerAt(CSpeakerType::LeftHeight) ? 2 : 0);
    if (!IsHeight(position))
        count += GetMirrorPosition(position) != CSpeakerType::NoPosition ? 2 : 1;
    if (count > 8)
        return "You cannot place any more speakers - the maximum number of speakers (8) would be exceeded.";
    if (subwoofer) {
        if (position != 0 && position != 2 && position != 4 && position != 6)
            return "You cannot place a subwoofer here.";
        if (CSpeaker::GetSubwooferAt(position))
            return "You cannot place another subwoofer here.";
    } else if (CSpeaker::GetSpeakerAt(position)) {
        return "You cannot place another speaker here.";
    }
    if (const char* refusal = PositionRule(position, type))
        return refusal;
    // A Falvo-class unit's settings may not hold the kind of loudspeaker here.
    return FalvoKinds::InsertionRefusal(*controller, type, position);
}

// The trial wiring and what follows a failed one; null when it accepts.
const char* WiringRule(int position, const CSpeakerType& type)
{
    bool wired = CanWireSpeakerAt(&type, position);
    // A flag-100 type that gets no input itself may still be placed if the default subwoofer type
    // for the position could be wired there. After insertion, CompleteWiring offers an amplifier
    // for such a type when it stays without an input.
    if (type.HasFlag100()) {
        if (!wired)
            wired = CanWireSpeakerAt(CSpeakerType::GetDefaultSubwooferType(position, false, false), position);
        if (wired && NameBegins(&type, ProductRoles::TruvelPrefix) && HasPellor())
            return "The full range outputs of a Pellor cannot be used to drive low-impedance speakers such as the "
                   "Truvel series.";
    }
    if (wired)
        return nullptr;
    CProduct& controller = *SystemController();
    // With card slots a failed trial is not final: the loudspeaker is accepted unwired when a card
    // could drive it. OfferOutputCard then asks for the card after insertion, except for flag-100
    // types.
    if (controller.HasTypeFlag(TypeFlags::CardSlots))
        return CardCouldDrive(controller, type, position) ? nullptr
                                                          : "No card can be added that would support the speaker.";
    if (type.IsAnalogue() && CountSpeakersWhere(&CSpeaker::TypeHasFlag100) > 0)
        return "The controller cannot support a speaker in this position. Amplifiers are using the analogue outputs "
               "of the controller.";
    return "The controller cannot support a speaker in this position.";
}

bool HasNonCommsInputs(const CSpeaker* speaker, const CSpeaker* mirror)
{
    return HasConnectedNonCommsInput(speaker) && (!mirror || HasConnectedNonCommsInput(mirror));
}

bool IsAcceptedWithoutWiring(const CSpeakerType& type, int position)
{
    if (position == 0 && (&type == SpeakerRoles::YorrinSubwoofer() || type.IsDigitalSubwoofer()))
        return true;
    const CProduct* controller = SystemController();
    const CSpeaker* frontLeft = CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft);
    return type.IsDigitalSubwoofer() && controller && controller->IsMirtaVexaOrSorvek() &&
           controller->HasTypeFlag2(TypeFlags2::TessaroLink) && frontLeft && frontLeft->HasTessaroInputLinked();
}

}  // namespace

bool CanInsertSpeaker(int position, const CSpeakerType* type, const char** message)
{
    // A null type or a position outside 0 to 9 returns false without setting *message, so a caller
    // that shows the text should initialise it.
    if (!Util::Check(type && position >= 0 && position < kSpeakerPositionCount))
        return false;
    const char* refusal = PlacementRule(position, *type);
    if (!refusal)
        refusal = WiringRule(position, *type);
    if (refusal && message)
        *message = refusal;
    return refusal == nullptr;
}

bool CanWireSpeakerAt(const CSpeakerType* type, int position)
{
    if (!type || position < 0 || position >= kSpeakerPositionCount)
        return false;
    // Column 1 holds subwoofers and column 0 mains. An occupied place ends the question here,
    // since the trial loudspeaker needs that slot.
    const int column = type->IsSubwoofer() ? 1 : 0;
    if (SpeakerTable()[position][column])
        return false;
    CItem::CPushForceValid notForced(false);
    CTrialWiringScope unseen;
    const CProductLinksKept productLinks;
    bool wired = false;
    CSpeaker* speaker = nullptr;
    CSpeaker* mirror = nullptr;
    const CSpeakerType::SpeakerPosition other = GetMirrorPosition(position);
    const auto restore = [&] {
        // The trial loudspeaker takes its trial partner with it; a loudspeaker
        // of the system that stood at the mirror place is kept out of its
        // reach.
        CProduct** mirrorPlace = other != CSpeakerType::NoPosition ? &SpeakerTable()[other][column] : nullptr;
        // A teardown that throws has still removed the trial loudspeakers:
        // the system is put back before the failure is passed on.
        CProduct* kept = mirrorPlace && !mirror ? *mirrorPlace : nullptr;
        if (kept)
            *mirrorPlace = nullptr;
        std::exception_ptr failure;
        try {
            CProduct::Destroy(speaker);
        } catch (...) {
            failure = std::current_exception();
        }
        if (kept)
            *mirrorPlace = kept;
        // The order matters: the system's own loudspeaker is back in the table before the rewiring
        // runs, and the recorded links come last to bring back what rewiring did not.
        GetSystemState().autoWiringDone = false;
        RewireAllSpeakers();
        productLinks.RestoreMissing();
        if (failure)
            std::rethrow_exception(failure);
    };
    try {
        speaker = CSpeaker::CreateAt(type, position);
        if (other != CSpeakerType::NoPosition)
            mirror = CSpeaker::CreateAt(type, other);
        if (type->IsDSP()) {
            WireDigitalSpeakers(false);
            wired = HasNonCommsInputs(speaker, mirror);
        }
        // For a type that is both DSP and analogue this answer replaces the digital one. The trial
        // pair's links are dropped first, so an input found afterwards comes from the analogue
        // wiring.
        if (type->IsAnalogue()) {
            for (CSpeaker* trial : {speaker, mirror})
                if (trial)
                    for (CConnection* connector : trial->GetConnections())
                        if (connector->IsConnected())
                            connector->Disconnect();
            WireAnalogueSpeakers();
            wired = HasNonCommsInputs(speaker, mirror);
        }
    } catch (...) {
        // If restore itself throws, that exception leaves here in place of the first one.
        restore();
        throw;
    }
    restore();
    // The exceptions are judged after the restore, so the front left's link is read from the real
    // system and not from the trial.
    return wired || IsAcceptedWithoutWiring(*type, position);
}

void UpdateInsertableSpeakerTypes()
{
    CTrialWiringScope unseen;
    Util::Vector<CProductType*>& insertable = InsertableSpeakerTypes();
    insertable.clear();
    const CSpeakerType* digital = CSpeakerType::Find(SpeakerRoles::DefaultDigitalLoudspeaker()->GetCode());
    const CSpeakerType* digitalCentre = CSpeakerType::Find(SpeakerRoles::DefaultDigitalCentre()->GetCode());
    for (int position = 0; position < kSpeakerPositionCount; ++position) {
        Util::Vector<CProductType*>& list = InsertableSpeakerTypesAt(position);
        list.clear();
        // One answer serves the rows that are DSP, not analogue and not subwoofers: centre models
        // share one, the others another. That spares a trial wiring, with its rewiring of the
        // system, for each such row.
        const bool digitalAnswer = CanInsertSpeaker(position, digital, nullptr);
        const bool digitalCentreAnswer = CanInsertSpeaker(position, digitalCentre, nullptr);
        for (const CSpeakerType* row : SpeakerTypes()) {
            // A row with no flag outside 0x4000 ends the walk, so rows behind it are not offered
            // at any position.
            if ((row->GetFlags() & ~0x4000u) == 0)
                break;
            if (row->IsHidden() && !CProductType::IsDeveloperMode())
                continue;
            bool answer;
            if (row->IsSubwoofer())
                answer = CanInsertSpeaker(position, CSpeakerType::Find(row->GetCode()), nullptr);
            else if (row->IsDSP() && !row->IsAnalogue())
                answer = row->HasFlag(SpeakerTypeFlags::CentreModel) ? digitalCentreAnswer : digitalAnswer;
            else
                answer = CanInsertSpeaker(position, row, nullptr);
            if (!answer || row->IsVariant())
                continue;
            // The lists hand out catalogue rows, which never change.
            auto* entry = const_cast<CSpeakerType*>(row);
            list.push_back(entry);
            // A type accepted at several positions gets one entry in the combined list. The
            // per-position lists keep catalogue order, as the sort below touches the combined list
            // alone.
            if (std::find(insertable.begin(), insertable.end(), entry) == insertable.end())
                insertable.push_back(entry);
        }
    }
    std::sort(insertable.begin(), insertable.end(),
              [](const CProductType* a, const CProductType* b) { return CompareSpeakerTypeNames(a, b) < 0; });
}
