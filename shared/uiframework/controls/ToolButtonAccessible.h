#pragma once

// What a screen reader finds on a toolbar: each button that carries a command
// reads as Qt's own tool button does (a push button, or a check box for a
// command that is on or off), but its press and toggle return before the
// command runs: the command then runs from the event loop, as a click's does,
// so that one that opens a modal dialog does not hold the reader's call.

namespace MFCUtil {

// Installs the accessibility factory for the buttons of every QToolBar (once
// per application).
void InstallToolButtonAccessibility();

}  // namespace MFCUtil
