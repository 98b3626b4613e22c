#pragma once

// Whether a loudspeaker type may stand at a position, with the one sentence
// that says why not, and the lists of types the palettes and insert dialogs
// offer per position. The test ends in a trial wiring of the loudspeaker (and
// its mirror partner) that leaves the system as it found it.

class CSpeakerType;

// Whether a loudspeaker of the type may be inserted at the position (0..9).
// On refusal *message (when message is not null) is one of the fixed
// sentences; on acceptance it is left alone.
bool CanInsertSpeaker(int position, const CSpeakerType* type, const char** message);
// The trial wiring: whether a loudspeaker of the type at the position (and its
// mirror partner) would get an input linked. Puts the loudspeaker table and
// every link back as they were, even when something throws.
bool CanWireSpeakerAt(const CSpeakerType* type, int position);

// Rebuilds the lists of insertable types (InsertableSpeakerTypes and
// InsertableSpeakerTypesAt) from the system as it stands; the messages of the
// questions are dropped.
void UpdateInsertableSpeakerTypes();
