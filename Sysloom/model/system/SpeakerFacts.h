#pragma once

// What the connection rules ask of loudspeakers: the loudspeaker model's
// answers, unless a test gives its own.

class CProduct;

namespace SpeakerFacts {

bool IsSubwoofer(const CProduct& speaker);
bool HasDigitalInputConnected(const CProduct& speaker);
// The loudspeaker at the mirror position (the other front-centre one for a
// front-centre loudspeaker whose type pairs); null when none.
const CProduct* GetPartner(const CProduct& speaker);
const CProduct* GetMasterSpeaker();

// Answers of a test's own; an empty member leaves that question to the model.
struct Answers {
    bool (*isSubwoofer)(const CProduct&) = nullptr;
    bool (*hasDigitalInputConnected)(const CProduct&) = nullptr;
    const CProduct* (*getPartner)(const CProduct&) = nullptr;
    const CProduct* (*getMasterSpeaker)() = nullptr;
};
void SetAnswers(const Answers& answers);

}  // namespace SpeakerFacts
