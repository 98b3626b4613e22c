#pragma once

// The loudspeaker types that may take a placed loudspeaker's place: its own
// type and every catalogue row of its kind that the insertion rules accept at
// its position with the loudspeaker and its mirror partner taken out of the
// system (unwired) for the question.

#include <functional>
#include <vector>

class CSpeaker;
class CSpeakerType;

struct SpeakerTypeChoices {
    std::vector<const CSpeakerType*> types;
    // The entry to select: the loudspeaker's own row, or the base row of a
    // variant; 0 when that row is not listed.
    int selected = 0;
};

// Whether a type may stand at a position; a refusal's text in the message.
using SpeakerInsertRule = std::function<bool(int position, const CSpeakerType* type, const char** message)>;

// The loudspeaker and its partner are back in their places with the links
// they had, whichever way this ends (an exception included); the caller then
// rewires the system. The rule is the
// insertion rules' unless given.
SpeakerTypeChoices ListSpeakerTypeChoices(CSpeaker& speaker, const SpeakerInsertRule& rule = {});
