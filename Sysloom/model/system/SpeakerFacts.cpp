/*
 * Answers four questions about loudspeakers, each through a registered function pointer when there
 * is one and through the loudspeaker model otherwise. The pointers sit in one file-wide set that
 * SetAnswers replaces whole, so a set with empty members hands those questions back to the model.
 */
#include "model/system/SpeakerFacts.h"

#include "model/system/Speaker.h"

namespace SpeakerFacts {

namespace {

Answers registered;

const CSpeaker* AsSpeaker(const CProduct& product)
{
    return dynamic_cast<const CSpeaker*>(&product);
}

}  // namespace

void SetAnswers(const Answers& answers)
{
    registered = answers;
}

bool IsSubwoofer(const CProduct& speaker)
{
    if (registered.isSubwoofer)
        return registered.isSubwoofer(speaker);
    // A product that is no CSpeaker makes the cast null, which reads as false.
    const CSpeaker* placed = AsSpeaker(speaker);
    return placed && placed->IsSubwoofer();
}

bool HasDigitalInputConnected(const CProduct& speaker)
{
    if (registered.hasDigitalInputConnected)
        return registered.hasDigitalInputConnected(speaker);
    const CSpeaker* placed = AsSpeaker(speaker);
    return placed && placed->HasDigitalInputConnected();
}

const CProduct* GetPartner(const CProduct& speaker)
{
    if (registered.getPartner)
        return registered.getPartner(speaker);
    const CSpeaker* placed = AsSpeaker(speaker);
    return placed ? placed->GetDigitalPartner() : nullptr;
}

const CProduct* GetMasterSpeaker()
{
    return registered.getMasterSpeaker ? registered.getMasterSpeaker() : CSpeaker::GetMasterSpeaker();
}

}  // namespace SpeakerFacts
