#include "model/system/SpeakerFacts.h"

namespace SpeakerFacts {

namespace {

Answers registered;

}  // namespace

void SetAnswers(const Answers& answers)
{
    registered = answers;
}

bool IsSubwoofer(const CProduct& speaker)
{
    return registered.isSubwoofer && registered.isSubwoofer(speaker);
}

bool HasDigitalInputConnected(const CProduct& speaker)
{
    return registered.hasDigitalInputConnected && registered.hasDigitalInputConnected(speaker);
}

const CProduct* GetPartner(const CProduct& speaker)
{
    return registered.getPartner ? registered.getPartner(speaker) : nullptr;
}

const CProduct* GetMasterSpeaker()
{
    return registered.getMasterSpeaker ? registered.getMasterSpeaker() : nullptr;
}

}  // namespace SpeakerFacts
