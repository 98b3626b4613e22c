#pragma once

// The fixed program image that opens every room-correction block: 834 bytes
// the controller's signal processor runs before it takes the profiles. It is a
// data file beside the definition files ("ovl\RoomCorrection.img"); the one
// shipped is an invented placeholder that begins with a marker, and a real
// product needs its maker's image in its place.

#include "foundation/Vector.h"

namespace Tulme {

inline constexpr int fixedImageSize = 834;
inline constexpr const char* fixedImageName = "ovl\\RoomCorrection.img";
inline constexpr const char* placeholderMarker = "ORVANE RC PLACEHOLDER";

// The image; throws Util::Exception naming the file when it is missing,
// unreadable or not 834 bytes long.
Util::Buffer ReadFixedImage();
bool IsPlaceholderImage(const Util::Buffer& image);

}  // namespace Tulme
