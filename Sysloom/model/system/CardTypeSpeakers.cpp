/*
 * Works out which loudspeakers a card model can feed by making a temporary card, applying a jumper
 * setting to it and reading the channel masks of its connections. One test checks a connection's
 * channel bit, another whether a connector's kind suits the loudspeaker, and the public queries
 * combine them. The answer can depend on the first product and the cards it holds, so a fresh card
 * is made for each setting asked about.
 */
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"

#include <memory>

namespace {

// A card of the type at the setting, made to answer a question: the jumper
// table reads the card's product (a Tavin, its other cards), so the card
// stands in the system's controller without entering its lists. Null when
// the setting feeds nothing.
std::unique_ptr<CCard> MakeQuestionCard(const CCardType* type, int setting)
{
    const CProduct* controller = GetFirstProduct();
    // Without a controller the card is made with a null container.
    auto card = std::make_unique<CCard>(controller ? controller->GetCardContainer() : nullptr, type, 0);
    if (!card->ApplyJumper(setting))
        card.reset();
    return card;
}

// The index counts the card's own connections, and positions run from 0 to 9; anything outside, or
// a null type, answers false. Only audio outputs can drive.
bool CardDrives(const CCard& card, int index, const CSpeakerType* speaker, int position)
{
    const CConnections& connections = card.GetConnections();
    if (!speaker || index < 0 || index >= connections.GetCount() || position < 0 || position > 9)
        return false;
    const CConnection* connection = connections[static_cast<std::size_t>(index)];
    if (!(connection->GetKind() & ConnectionKind::AudioMask) || !connection->IsOutput())
        return false;
    // Position 1 reads bit 1 for a loudspeaker and bit 33 for a subwoofer.
    const int bit = speaker->IsLoudspeaker() ? position : 32 + position;
    return (connection->GetChannelMask() >> bit) & 1;
}

// Whether a connector's kind suits the loudspeaker type: digital outputs for
// digital loudspeakers, analogue ones for the rest and for active subwoofers
// with an analogue input.
bool KindSuits(std::uint32_t kind, const CSpeakerType* speaker)
{
    const bool digital = speaker->IsDSP();
    // This case comes first because such a subwoofer also counts as digital, and the general rule
    // below would give it digital outputs only.
    if (speaker->IsSubwoofer() && digital && speaker->IsAnalogue())
        return (kind & ConnectionKind::AnalogueAudioMask) != 0;
    // A kind that isn't audio at all also passes for a loudspeaker that isn't digital; CardDrives
    // rejects it afterwards.
    return ((kind & ConnectionKind::DigitalAudioMask) != 0) == digital;
}

}  // namespace

// Looks only at the channel and not at whether the connector's kind suits the loudspeaker, unlike
// CanDriveSpeaker.
bool CCardType::DrivesSpeakerChannel(int index, int setting, const CSpeakerType* speaker, int position) const
{
    const std::unique_ptr<CCard> card = MakeQuestionCard(this, setting);
    return card && CardDrives(*card, index, speaker, position);
}

bool CCardType::CanDriveSpeaker(const CSpeakerType* speaker, int position, int setting) const
{
    if (!speaker)
        return false;
    const std::unique_ptr<CCard> card = MakeQuestionCard(this, setting);
    if (!card)
        return false;
    // One index is used for the type's connectors and for the card's connections, so both lists
    // must keep the same order.
    for (int index = 0; index < connectors.GetCount(); ++index)
        if (KindSuits(connectors[static_cast<std::size_t>(index)]->GetKind(), speaker) &&
            CardDrives(*card, index, speaker, position))
            return true;
    return false;
}

bool CCardType::CanDriveSpeaker(const CSpeaker* speaker, int setting) const
{
    return speaker && CanDriveSpeaker(speaker->GetSpeakerType(), speaker->GetPosition(), setting);
}

// Makes a card for each setting until one fits, so a loudspeaker that can't be driven costs eight
// of them.
bool CCardType::CanDriveSpeakerAtJumper(const CSpeakerType* speaker, int position) const
{
    for (int setting = 0; setting < 8; ++setting)
        if (CanDriveSpeaker(speaker, position, setting))
            return true;
    return false;
}

Util::String CCardType::DescribeJumper(int setting) const
{
    // One position stands for each group, so a pair is judged by its left side alone. The order
    // here is the order in the text.
    static constexpr struct {
        const char* name;
        int position;
    } kGroups[] = {
        {"Fronts", CSpeakerType::FrontLeft},  {"Centre/Sub", CSpeakerType::FrontCentre},
        {"Sides", CSpeakerType::SideLeft},    {"Rears", CSpeakerType::RearLeft},
        {"Heights", CSpeakerType::LeftHeight},
    };
    const std::unique_ptr<CCard> card = MakeQuestionCard(this, setting);
    if (!card)
        return {};
    const CSpeakerType* generic = SpeakerRoles::GenericActive();
    Util::String marked;
    for (const auto& group : kGroups) {
        for (int index = 0; index < connectors.GetCount(); ++index) {
            if (CardDrives(*card, index, generic, group.position)) {
                marked += marked.empty() ? "" : ", ";
                marked += group.name;
                // A group is named once, however many outputs feed it.
                break;
            }
        }
    }
    // Settings count from 0 but are shown from 1: setting 4 with fronts and rears gives "#5
    // [Fronts, Rears]".
    return marked.empty() ? marked : Util::String::Format("#%d [%s]", setting + 1, marked.c_str());
}
