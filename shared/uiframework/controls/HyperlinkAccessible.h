#pragma once

// What a screen reader reads of a mark-up text: the whole text as a static
// text, and each of its links as a link of its own that can be pressed (a
// command link runs its command, as a click does).

namespace MFCUtil {

// Installs the accessibility factory for CHyperlink (once per application).
void InstallHyperlinkAccessibility();

}  // namespace MFCUtil
