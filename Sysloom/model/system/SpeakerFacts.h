#pragma once

// What the connection rules ask of loudspeakers. Until the loudspeaker model
// answers, a loudspeaker is full-range, has no digital input connected, no
// partner, and no loudspeaker is the master.

class CProduct;

namespace SpeakerFacts {

bool IsSubwoofer(const CProduct& speaker);
bool HasDigitalInputConnected(const CProduct& speaker);
// The loudspeaker at the mirror position (the other front-centre one for a
// front-centre loudspeaker whose type pairs); null when none.
const CProduct* GetPartner(const CProduct& speaker);
const CProduct* GetMasterSpeaker();

// The loudspeaker model registers its answers here.
struct Answers {
    bool (*isSubwoofer)(const CProduct&) = nullptr;
    bool (*hasDigitalInputConnected)(const CProduct&) = nullptr;
    const CProduct* (*getPartner)(const CProduct&) = nullptr;
    const CProduct* (*getMasterSpeaker)() = nullptr;
};
void SetAnswers(const Answers& answers);

}  // namespace SpeakerFacts
