#pragma once

// Which loudspeakers of a Falvo-class controller are analogue and which DSP,
// as its settings say it, both ways round: the values the update writes from
// the loudspeakers placed, and the kind a fetch reads back from them. Each
// model's way is written here once, so that the loudspeakers its settings
// would give back as the other kind are known before anything is stored:
// the FLV10 and the FLS30 name the kind in each output group, the IST40
// drives analogue loudspeakers only, and the FLV20 says it in one setting,
// "Audio\Analogue Out", which gives back every place analogue, only the
// front pair or only the rear pair, or none.

#include "foundation/String.h"

#include <optional>
#include <vector>

class CProduct;
class CSpeakerType;

namespace FalvoKinds {

// A loudspeaker at a place the controller's output groups describe (the
// front pair, the centre, the centre subwoofer and the rear pair), and its kind.
struct Placed {
    int position;
    bool subwoofer;
    bool analogue;
    bool operator==(const Placed&) const = default;
};
using Layout = std::vector<Placed>;

// Whether the place has an output group.
bool HasGroup(int position, bool subwoofer);
// The loudspeakers placed there now.
Layout PlacedNow();

// Writing. The output group's value for a loudspeaker of the kind; none
// where the model's groups say nothing.
std::optional<int> GroupValue(const CProduct& controller, bool subwoofer, bool analogue, bool treated);
// The FLV20's analogue outputs for the layout: the value earlier versions
// wrote where it gives the layout back; else, with every loudspeaker
// analogue, the one of the values that give every place back analogue that
// names the centre's loudspeakers. A layout no value gives back keeps the
// earlier value, and NotKept names what it would change. Other models keep
// the earlier value: their groups give the layout back.
int AnalogueOut(const CProduct& controller, const Layout& layout);

// Reading. The kind the settings want at the place, from its group's value
// and the analogue outputs; none when they want no loudspeaker there.
std::optional<bool> AnalogueWanted(const CProduct& controller, int groupValue, int analogueOut, int position,
                                   bool subwoofer);

// The loudspeakers of the layout that the settings written from it would
// give back as the other kind.
Layout NotKept(const CProduct& controller, const Layout& layout);

// Null when a loudspeaker of the type at the place (with its mirror
// partner) leaves every loudspeaker the kind the settings give back; else
// the sentence that says why not.
const char* InsertionRefusal(const CProduct& controller, const CSpeakerType& type, int position);

// The placed loudspeakers that the controller would give back as the other
// kind, a line each, with what the controller holds and how to mend it;
// empty when there are none.
Util::String NotKeptText(const CProduct& controller);

}  // namespace FalvoKinds
