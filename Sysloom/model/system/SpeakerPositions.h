#pragma once

// The listening positions by number: names, codes, mirrors, default angles and
// the controller's output channels.

#include "foundation/String.h"
#include "model/system/SpeakerType.h"

inline constexpr int kPositionCount = 10;

// Indexed by position.
extern const char* const SpeakerPositionNames[kPositionCount];
extern const char* const SpeakerPositionCodes[kPositionCount];
// Radians: 0 to the listener's right, pi/2 to the rear, pi to the left,
// -pi/2 to the front.
extern const double DefaultSpeakerAngles[kPositionCount];

// The left/right counterpart; NoPosition for the centres and any other value.
CSpeakerType::SpeakerPosition GetMirrorPosition(int position);
// The index of the controller's output folder for a loudspeaker there; 0 for
// a value outside the positions.
int GetOutputChannelIndex(int position, bool subwoofer);
// "Left ceiling" and "Right ceiling" without regard to case, else a display
// name exactly; NoPosition when none fits.
CSpeakerType::SpeakerPosition ParseSpeakerPosition(const Util::String& text);
