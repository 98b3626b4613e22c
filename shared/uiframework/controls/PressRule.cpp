/*
 * Lets a press act by Qt's isVisible, which covers ancestors, and isEnabled.
 */
#include "uiframework/controls/PressRule.h"

#include <QWidget>

namespace MFCUtil {

bool TakesPress(const QWidget& control)
{
    return control.isVisible() && control.isEnabled();
}

}  // namespace MFCUtil
