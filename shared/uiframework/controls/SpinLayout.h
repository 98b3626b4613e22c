#pragma once

// Shared pieces of the composite number fields: the spin acceleration of the
// integer and seconds spins, and the placing of an edit with its spin
// attached at its right side.

#include "uiframework/controls/SpinButton.h"

#include <QRect>

#include <vector>

class QWidget;

namespace MFCUtil {

// 1, 10, 100, 1000 and 10000 units per notification after 0 to 4 seconds held.
const std::vector<CSpinButtonCtrl::Accel>& SpinAcceleration();

// The edit fills the rectangle but for the spin's width at its right.
void PlaceWithSpin(QWidget* edit, QWidget* spin, const QRect& rectangle);

}  // namespace MFCUtil
