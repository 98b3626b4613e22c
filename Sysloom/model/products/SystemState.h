#pragma once

// The state of the installation that the whole model shares: the system
// product list (controller first, no loudspeakers), the twelve system sources
// of the system remote, the loudspeaker places, the automatic-wiring mark and
// the master-loudspeaker cache, the bass management of the surround
// controllers. It lives on the user-interface thread; a new or opened document
// starts from it reset.

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "model/system/BassConfig.h"

#include <array>
#include <optional>
#include <set>
#include <utility>

class CConnection;
class CProduct;

// Key number 12 means no source everywhere.
inline constexpr int kNoSourceKey = 12;
inline constexpr int kSourceKeyCount = 12;

// One key of the system remote: a key in use without a product is a phantom
// source.
struct SystemSource {
    bool used = false;
    Util::String legend;  // at most 5 characters
    CProduct* product = nullptr;
};

// The ten listening positions by main loudspeaker (column 0) and subwoofer
// (column 1).
inline constexpr int kSpeakerPositionCount = 10;
using SpeakerPlaces = std::array<std::array<CProduct*, 2>, kSpeakerPositionCount>;

struct SystemState {
    Util::Vector<CProduct*> products;
    std::array<SystemSource, kSourceKeyCount> sources;
    SpeakerPlaces speakers{};
    bool autoWiringDone = false;
    bool masterSpeakerKnown = false;
    CProduct* masterSpeaker = nullptr;
    // The rows of the three speaker layouts and the two size flags, as the
    // loudspeakers of this system have set them; {} is a new system's.
    struct Bass {
        std::array<CBassConfig, CBassConfig::kLayoutCount> configs = CBassConfig::MakeLayouts();
        bool rearsLarge = false;
        bool sidesLarge = false;
    };
    Bass bass;
    // The loudspeaker links the user has before them (see
    // RememberSpeakerLinksShown), each both ways round, so that the links of
    // one connector are found without a walk; compared with, never followed.
    std::optional<std::set<std::pair<const CConnection*, const CConnection*>>> speakerLinksShown;

    // Forgets everything without deleting a product (the document owns them):
    // the new-document path and the tests start from here.
    void Reset() { *this = SystemState(); }
};

SystemState& GetSystemState();

// The system product list.
inline Util::Vector<CProduct*>& SystemProducts()
{
    return GetSystemState().products;
}
inline std::array<SystemSource, kSourceKeyCount>& SystemSources()
{
    return GetSystemState().sources;
}
inline SpeakerPlaces& SpeakerTable()
{
    return GetSystemState().speakers;
}
