#pragma once

// What a screen reader finds of a combo box: it reads as Qt's own does (its
// list, and its text field when it has one, as children), but its list
// opens only while the box takes presses (PressRule.h).

namespace MFCUtil {

// Installs the accessibility factory for Qt's combo boxes (once per
// application; a box class of the program's own gives its own interface).
void InstallComboBoxAccessibility();

}  // namespace MFCUtil
