/*
 * Holds tables indexed by position number and the functions that turn a position into its mirror
 * or output channel, or a text into a position. The tables follow the order of the SpeakerPosition
 * enum, so a change there must be made in each of them. Values outside 0 to 9 get a fixed answer
 * and never index an array.
 */
#include "model/system/SpeakerPositions.h"

#include "foundation/Exception.h"

#include <numbers>
#include <strings.h>

const char* const SpeakerPositionNames[kPositionCount] = {
    "Front centre", "Front right", "Side right", "Rear right",  "Rear centre",
    "Rear left",    "Side left",   "Front left", "Left height", "Right height"};

const char* const SpeakerPositionCodes[kPositionCount] = {"C", "R", "Rs", "Rr", "Cr", "Lr", "Ls", "L", "Lh", "Rh"};

const double DefaultSpeakerAngles[kPositionCount] = {
    -std::numbers::pi / 2,     -std::numbers::pi / 4, 0.0, std::numbers::pi / 4,      std::numbers::pi / 2,
    3 * std::numbers::pi / 4, std::numbers::pi,      -3 * std::numbers::pi / 4, -3 * std::numbers::pi / 4,
    -std::numbers::pi / 4};

namespace {

// The value 10 is NoPosition. Pairs point at each other, so mirroring twice leads back: 1 gives 7
// and 7 gives 1.
constexpr int kMirrors[kPositionCount] = {10, 7, 6, 5, 10, 3, 2, 1, 9, 8};
constexpr int kOutputChannels[kPositionCount] = {2, 1, 5, 7, 4, 6, 4, 0, 8, 9};

bool IsPosition(int position)
{
    return position >= 0 && position < kPositionCount;
}

}  // namespace

CSpeakerType::SpeakerPosition GetMirrorPosition(int position)
{
    return static_cast<CSpeakerType::SpeakerPosition>(IsPosition(position) ? kMirrors[position]
                                                                             : CSpeakerType::NoPosition);
}

int GetOutputChannelIndex(int position, bool subwoofer)
{
    if (!Util::Check(IsPosition(position)))
        return 0;
    // The table gives the front centre 2 and holds no 3, which is left for its subwoofer;
    // elsewhere the flag changes nothing.
    if (position == CSpeakerType::FrontCentre && subwoofer)
        return 3;
    return kOutputChannels[position];
}

CSpeakerType::SpeakerPosition ParseSpeakerPosition(const Util::String& text)
{
    if (strcasecmp(text.c_str(), "Left ceiling") == 0)
        return CSpeakerType::LeftHeight;
    if (strcasecmp(text.c_str(), "Right ceiling") == 0)
        return CSpeakerType::RightHeight;
    for (int position = 0; position < kPositionCount; ++position)
        if (text == SpeakerPositionNames[position])
            return static_cast<CSpeakerType::SpeakerPosition>(position);
    return CSpeakerType::NoPosition;
}
