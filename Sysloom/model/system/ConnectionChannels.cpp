// Which loudspeaker channels a connector carries.

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerType.h"

bool CConnection::CarriesChannel(const CSpeakerType* speakerType, int position) const
{
    if (!speakerType || position < 0 || position >= kPositionCount)
        return false;
    const bool subwoofer = speakerType->IsSubwoofer();
    // Loudspeaker position p is bit p of the mask; subwoofer position p is bit SubwooferShift + p.
    const std::uint64_t bit = 1ull << (subwoofer ? ConnectorFlag::SubwooferShift + position : position);
    if ((GetChannelMask() & bit) == 0)
        return false;
    if (!subwoofer)
        return true;
    const CConnection* feeding = GetFeedingInput();
    // Only a non-subwoofer reaches this exception: a Dravik output fed by a digital input drops
    // the front centre, except on the connector named P2.
    return !(product && product->IsDravik() && position == CSpeakerType::FrontCentre && feeding &&
             feeding->IsDigitalAudioKind() && name != "P2");
}
