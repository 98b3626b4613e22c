/*
 * Gives the number fields one shared step table and divides a field's rectangle between edit and
 * spin.
 */
#include "uiframework/controls/SpinLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace MFCUtil {

const std::vector<CSpinButtonCtrl::Accel>& SpinAcceleration()
{
    static const std::vector<CSpinButtonCtrl::Accel> table{{0, 1}, {1, 10}, {2, 100}, {3, 1000}, {4, 10000}};
    return table;
}

void PlaceWithSpin(QWidget* edit, QWidget* spin, const QRect& rectangle)
{
    const int spinWidth =
        std::min(spin->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, spin), rectangle.width() / 2);
    edit->setGeometry(rectangle.adjusted(0, 0, -spinWidth, 0));
    // QRect::right() is left + width - 1, hence the + 1: left 0, width 100 and spin 16 start the
    // spin at 84.
    spin->setGeometry(rectangle.right() - spinWidth + 1, rectangle.top(), spinWidth, rectangle.height());
}

}  // namespace MFCUtil
