#pragma once

#include <Qt>

namespace MFCUtil {

// The model role of the text a view draws wrapped, when it is not the display
// text as it stands (the joiners that keep paths whole are the drawing's alone).
inline constexpr int WrappedTextRole = Qt::UserRole + 0x2060;

}  // namespace MFCUtil
