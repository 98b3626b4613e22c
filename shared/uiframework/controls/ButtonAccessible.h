#pragma once

// What a screen reader finds of a button (a push button, a check box, a
// radio button, a toolbar's or a pane's tool button): it reads as Qt's own
// does, but its press and toggle act only while the button takes presses
// (PressRule.h), and return before the click: the click then comes from the
// event loop, as a user's does (so that a command that opens a modal dialog
// does not hold the reader's call), and only if the button still takes it.
// A reader's toggle is a click, so the program hears it as it hears the
// pointer's. Tool buttons that open a menu keep Qt's own.

namespace MFCUtil {

// Installs the accessibility factory for every button (once per application).
void InstallButtonAccessibility();

}  // namespace MFCUtil
