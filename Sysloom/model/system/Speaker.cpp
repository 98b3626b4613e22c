/*
 * Keeps placed loudspeakers in a table with main loudspeakers in column 0 and subwoofers in column
 * 1, and answers layout questions from it. The constructor fills a place, and TearDown empties it
 * and destroys the mirror partner, so a pair leaves together. Lookups, counts and tests read the
 * same table at each call, so they follow every insertion and removal. Whether a loudspeaker is
 * small or enabled comes from its position and the bass configuration of a speaker layout, and
 * NeedsCrossover builds on that.
 */
#include "model/system/Speaker.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/system/BassConfig.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerPositions.h"

#include <array>
#include <exception>
#include <functional>
#include <numbers>

namespace {

bool IsSpeakerPlace(int position)
{
    return position >= 0 && position < kSpeakerPositionCount;
}

CSpeaker* SpeakerInPlace(int position, int column)
{
    if (!Util::Check(IsSpeakerPlace(position)))
        return nullptr;
    return dynamic_cast<CSpeaker*>(SpeakerTable()[position][column]);
}

// A null type counts as a main loudspeaker.
int ColumnOf(const CSpeakerType* type)
{
    return type && type->IsSubwoofer() ? 1 : 0;
}

bool HasLinkedInput(const CProduct& product, const std::function<bool(std::uint32_t kind)>& kindTest)
{
    for (const CConnection* connection : product.GetConnections())
        if (connection->IsInput() && connection->IsConnected() && kindTest(connection->GetKind()))
            return true;
    return false;
}

}  // namespace

CSpeaker::CSpeaker(const CSpeakerType* type, CSpeakerType::SpeakerPosition position)
    : CProduct(type, ImageSizeOf(ClassifyProductType(type))), position(position)
{
    if (!Util::Check(IsSpeakerPlace(position)))
        return;
    CProduct*& place = SpeakerTable()[position][IsSubwoofer() ? 1 : 0];
    // If the place is taken, its holder stays and the new object remains unregistered, so its
    // teardown will not clear that place. CreateAt tests the place beforehand.
    if (Util::Check(place == nullptr))
        place = this;
}

CSpeaker* CSpeaker::CreateAt(const CSpeakerType* type, int position)
{
    if (!type || !IsSpeakerPlace(position) || SpeakerTable()[position][ColumnOf(type)] != nullptr)
        return nullptr;
    return new CSpeaker(type, static_cast<CSpeakerType::SpeakerPosition>(position));
}

CSpeaker* CSpeaker::GetSpeakerAt(int position)
{
    return SpeakerInPlace(position, 0);
}

CSpeaker* CSpeaker::GetSubwooferAt(int position)
{
    return SpeakerInPlace(position, 1);
}

// Compares identity, not mere occupancy: the place may be empty or hold another loudspeaker by
// now.
bool CSpeaker::IsRegistered() const
{
    return IsSpeakerPlace(position) && SpeakerTable()[position][IsSubwoofer() ? 1 : 0] == this;
}

void CSpeaker::TearDown()
{
    SystemState& system = GetSystemState();
    // The remembered master must not outlive its loudspeaker, so the pointer and the mark that it
    // is known are reset together.
    if (system.masterSpeaker == this) {
        system.masterSpeaker = nullptr;
        system.masterSpeakerKnown = false;
    }
    // A loudspeaker that already left its place (its partner's teardown or
    // the controller's took it out) neither clears the place nor cascades, so
    // a place holding another loudspeaker is never cleared. A partner whose
    // teardown throws is gone all the same; this one follows before the
    // failure is passed on.
    std::exception_ptr partnerFailure;
    if (IsRegistered()) {
        // The place is cleared before the partner is destroyed. The partner's own teardown then
        // finds no partner here and does not come back to this object.
        SpeakerTable()[position][IsSubwoofer() ? 1 : 0] = nullptr;
        if (CSpeaker* partner = GetPartner(); partner && partner->IsRegistered()) {
            try {
                Destroy(partner);
            } catch (...) {
                partnerFailure = std::current_exception();
            }
        }
    }
    CProduct::TearDown();
    if (partnerFailure)
        std::rethrow_exception(partnerFailure);
}

double CSpeaker::GetAngle() const
{
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

void CSpeaker::SetAngle(double value)
{
    // Adds a single turn, and GetAngle adds another if the value is still negative: -7 is stored
    // as about -0.72 and read as about 5.57. Values above a full turn are left as they are.
    angle = value < 0 ? value + 2 * std::numbers::pi : value;
}

bool CSpeaker::HasDigitalInputConnected() const
{
    // Any bit of the digital mask is enough, whereas the Tessaro test below wants exactly that
    // kind.
    return HasLinkedInput(*this, [](std::uint32_t kind) { return (kind & ConnectionKind::DigitalAudioMask) != 0; });
}

bool CSpeaker::HasTessaroInputConnected() const
{
    return HasLinkedInput(*this, [](std::uint32_t kind) { return kind == ConnectionKind::Tessaro; });
}

CSpeaker* CSpeaker::GetPartner() const
{
    const int mirror = GetMirrorPosition(position);
    if (mirror == CSpeakerType::NoPosition)
        return nullptr;
    return IsSubwoofer() ? GetSubwooferAt(mirror) : GetSpeakerAt(mirror);
}

CSpeaker* CSpeaker::GetDigitalPartner() const
{
    // Away from the front centre the mirror partner is returned whatever its type; the DSP test
    // applies only between the two columns at the centre.
    if (position != CSpeakerType::FrontCentre)
        return GetPartner();
    CSpeaker* other = IsSubwoofer() ? GetSpeakerAt(CSpeakerType::FrontCentre) : GetSubwooferAt(CSpeakerType::FrontCentre);
    return other && other->GetSpeakerType()->IsDSP() ? other : nullptr;
}

bool CSpeaker::IsSmallForOutput(int layout) const
{
    if (IsSubwoofer())
        return false;
    const CBassConfig& config = CBassConfig::Get(layout);
    switch (position) {
    case CSpeakerType::FrontCentre:
        return config.GetCentreMode() == CBassConfig::Small;
    case CSpeakerType::FrontRight:
    case CSpeakerType::FrontLeft:
        return config.GetFrontMode() == CBassConfig::Small;
    // Sides and rears have one setting for all speaker layouts, so the layout number makes no
    // difference to them.
    case CSpeakerType::SideRight:
    case CSpeakerType::SideLeft:
        return !CBassConfig::AreSidesLarge();
    case CSpeakerType::RearRight:
    case CSpeakerType::RearLeft:
        return !CBassConfig::AreRearsLarge();
    case CSpeakerType::RearCentre:
        return false;
    case CSpeakerType::LeftHeight:
    case CSpeakerType::RightHeight:
        // Height loudspeakers are small in every layout, so NeedsCrossover holds for them unless a
        // digital input is linked.
        return true;
    default:
        Util::Check(false);
        return false;
    }
}

bool CSpeaker::IsEnabledForOutput(int layout) const
{
    const CBassConfig& config = CBassConfig::Get(layout);
    const int option = config.GetSubwooferOption();
    // A main loudspeaker is disabled only at the front centre, when the layout's centre mode is
    // Absent.
    if (!IsSubwoofer())
        return position != CSpeakerType::FrontCentre || config.GetCentreMode() != CBassConfig::Absent;
    // The option selects subwoofer places: 1 the front centre, 2 the sides, 3 the front and rear
    // centre, 4 the front centre and the sides. Subwoofers at other positions are enabled under
    // any option.
    switch (position) {
    case CSpeakerType::FrontCentre:
        return option == 1 || option == 3 || option == 4;
    case CSpeakerType::SideRight:
    case CSpeakerType::SideLeft:
        return option == 2 || option == 4;
    case CSpeakerType::RearCentre:
        return option == 3;
    default:
        return true;
    }
}

bool CSpeaker::NeedsCrossover() const
{
    if (HasDigitalInputConnected())
        return false;
    if (IsSubwoofer())
        return true;
    // Being small in a single layout is enough, so every layout is tried before answering no.
    for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
        if (IsSmallForOutput(layout))
            return true;
    return false;
}

Util::Vector<CProductType*>& InsertableSpeakerTypes()
{
    static Util::Vector<CProductType*> types;
    return types;
}

Util::Vector<CProductType*>& InsertableSpeakerTypesAt(int position)
{
    static std::array<Util::Vector<CProductType*>, kSpeakerPositionCount> types;
    // A position out of range gets the list of position 0, so the reference returned is always
    // valid.
    return types[static_cast<std::size_t>(IsSpeakerPlace(position) ? position : 0)];
}

Util::Vector<CProductType*> CSpeaker::GetSpeakerTypes()
{
    return InsertableSpeakerTypes();
}

int CompareSpeakerTypeNames(const CProductType* a, const CProductType* b)
{
    return CProductType::GetName(a).compare(CProductType::GetName(b));
}

namespace {

// Whether a placed loudspeaker, taken column by column and in position order,
// passes the test: the first that does ends the walk (dynamic types ask this
// of every item).
template <class Test>
bool AnySpeakerWhere(const Test& test)
{
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < kSpeakerPositionCount; ++position)
            if (auto* speaker = dynamic_cast<CSpeaker*>(SpeakerTable()[position][column]);
                speaker && std::invoke(test, *speaker))
                return true;
    return false;
}

}  // namespace

void ForEachSpeaker(const std::function<void(CSpeaker&)>& visit)
{
    // The visitor's false keeps the walk from ending early, so every loudspeaker is reached.
    AnySpeakerWhere([&visit](CSpeaker& speaker) {
        visit(speaker);
        return false;
    });
}

int CountSpeakers()
{
    return CountSpeakersWhere([](const CSpeaker&) { return true; });
}

int CountSubwoofers()
{
    return CountSpeakersWhere(&CSpeaker::IsSubwoofer);
}

int CountSpeakersWhere(const std::function<bool(const CSpeaker&)>& test)
{
    int count = 0;
    ForEachSpeaker([&](CSpeaker& speaker) { count += test(speaker) ? 1 : 0; });
    return count;
}

bool AnySpeakerSmallForOutput(int layout)
{
    return AnySpeakerWhere([layout](const CSpeaker& speaker) { return speaker.IsSmallForOutput(layout); });
}

bool HasRearSpeakers()
{
    return AnySpeakerWhere(&CSpeaker::IsRear);
}

bool HasSideSpeakers()
{
    return AnySpeakerWhere(&CSpeaker::IsSide);
}

bool HasFourSurroundSpeakers()
{
    // Only four places count as surround, the left and right of side and rear in the main column,
    // so a count of 4 means all are filled.
    return CountSpeakersWhere(&CSpeaker::IsSurround) == 4;
}

CSpeaker* FindSpeakerForOutputChannel(int channel)
{
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < kSpeakerPositionCount; ++position)
            if (auto* speaker = dynamic_cast<CSpeaker*>(SpeakerTable()[position][column]);
                speaker && GetOutputChannelIndex(position, column == 1) == channel)
                return speaker;
    return nullptr;
}

bool SupportsMasterSpeaker(const CProduct* controller)
{
    return controller && controller->GetProductType() && (controller->IsTavin() || controller->IsHovanFamily());
}

bool HasConnectedNonCommsInput(const CProduct* product)
{
    return product &&
           HasLinkedInput(*product, [](std::uint32_t kind) { return kind != ConnectionKind::Comms; });
}
