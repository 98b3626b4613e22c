#pragma once

// What a screen reader finds of a label: it reads as Qt's own does (its
// text, a picture's tip, the control it names), but the focus a reader gives
// a label that takes it (selectable text, links) reaches it only while it is
// shown (PressRule.h).

namespace MFCUtil {

// Installs the accessibility factory for the toolkit's labels (once per
// application; a label class of the program's own with an interface of its
// own keeps that one).
void InstallLabelAccessibility();

}  // namespace MFCUtil
