#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"

bool CCardType::DrivesSpeakerChannel(int index, int setting, const CSpeakerType* speaker, int position) const
{
    if (!speaker || index < 0 || index >= connectors.GetCount() || position < 0 || position > 9)
        return false;
    // The jumper table reads the card's product (a Tavin, its other cards):
    // the card stands in the controller without entering its lists.
    const CProduct* controller = GetFirstProduct();
    CCard card(controller ? controller->GetCardContainer() : nullptr, this, 0);
    if (!card.ApplyJumper(setting))
        return false;
    const CConnection* connection = card.GetConnections()[static_cast<std::size_t>(index)];
    if (!(connection->GetKind() & ConnectionKind::AudioMask) || !connection->IsOutput())
        return false;
    const int bit = speaker->IsLoudspeaker() ? position : 32 + position;
    return (connection->GetChannelMask() >> bit) & 1;
}

bool CCardType::CanDriveSpeaker(const CSpeakerType* speaker, int position, int setting) const
{
    if (!speaker)
        return false;
    const bool digital = speaker->IsDSP();
    const bool analogueSubwoofer = speaker->IsSubwoofer() && digital && speaker->IsAnalogue();
    for (int index = 0; index < connectors.GetCount(); ++index) {
        const std::uint32_t kind = connectors[static_cast<std::size_t>(index)]->GetKind();
        const bool suits = analogueSubwoofer ? (kind & ConnectionKind::AnalogueAudioMask) != 0
                                             : ((kind & ConnectionKind::DigitalAudioMask) != 0) == digital;
        if (suits && DrivesSpeakerChannel(index, setting, speaker, position))
            return true;
    }
    return false;
}

bool CCardType::CanDriveSpeaker(const CSpeaker* speaker, int setting) const
{
    return speaker && CanDriveSpeaker(speaker->GetSpeakerType(), speaker->GetPosition(), setting);
}

bool CCardType::CanDriveSpeakerAtJumper(const CSpeakerType* speaker, int position) const
{
    for (int setting = 0; setting < 8; ++setting)
        if (CanDriveSpeaker(speaker, position, setting))
            return true;
    return false;
}

Util::String CCardType::DescribeJumper(int setting) const
{
    static constexpr struct {
        const char* name;
        int position;
    } kGroups[] = {
        {"Fronts", CSpeakerType::FrontLeft},  {"Centre/Sub", CSpeakerType::FrontCentre},
        {"Sides", CSpeakerType::SideLeft},    {"Rears", CSpeakerType::RearLeft},
        {"Heights", CSpeakerType::LeftHeight},
    };
    const CSpeakerType* generic = SpeakerRoles::GenericActive();
    Util::String marked;
    for (const auto& group : kGroups) {
        for (int index = 0; index < connectors.GetCount(); ++index) {
            if (DrivesSpeakerChannel(index, setting, generic, group.position)) {
                marked += marked.empty() ? "" : ", ";
                marked += group.name;
                break;
            }
        }
    }
    return marked.empty() ? marked : Util::String::Format("#%d [%s]", setting + 1, marked.c_str());
}
