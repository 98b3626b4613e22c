#pragma once

// One rule for every press, whatever brings it: the pointer, a key, a screen
// reader's action or a click that a timer brings late. A control acts only
// while it is shown and enabled: a control of a page another page stands in
// front of, or one its window hides, does nothing.

class QWidget;

namespace MFCUtil {

// Whether a press on the control may act: it and every widget and window
// that holds it are shown, and it is enabled.
bool TakesPress(const QWidget& control);

}  // namespace MFCUtil
