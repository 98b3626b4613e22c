#pragma once

// Icons the programs draw for themselves: painted at whatever size and pixel
// ratio they are asked for, so they are sharp on every screen; greyed by the
// style when disabled.

#include <QIcon>

#include <functional>

class QPainter;

namespace MFCUtil {

// draw paints the icon into a size x size square.
QIcon DrawnIcon(int size, std::function<void(QPainter&)> draw);

// The drawn icon of a shared icon's name ("system/asterisk" ...), or a null icon.
QIcon DrawnSharedIcon(const QString& name);

}  // namespace MFCUtil
