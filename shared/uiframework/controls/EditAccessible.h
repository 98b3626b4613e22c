#pragma once

// What a screen reader finds of the toolkit's edits and sliders: a line
// edit, a text edit and a text browser with their text, its selection and
// caret, a slider
// and a scroll bar with their value, all read as Qt's own read them; but a
// text or a value a reader sets, the caret or a selection it moves and the
// focus it gives reach the control only while it takes presses
// (PressRule.h), and a text only while it may be typed into (not read-only).

namespace MFCUtil {

// Installs the accessibility factory for the edits and sliders (once per
// application; a class of the program's own with an interface of its own
// keeps that one).
void InstallEditAccessibility();

}  // namespace MFCUtil
