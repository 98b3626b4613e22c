#pragma once

// What a screen reader reads of the start and finish pages: the page's text
// under its own words, and each of its links as a link of its own that can be
// pressed (it does what a click does, once the reader's call has returned).
// The link Tab moved to is the focused one, and the reader is told as the
// keys move on.

class CConfigHtmlView;

// Installs the accessibility factory for the pages (once per application).
void InstallHtmlPageAccessibility();
// Tells the reader which link has the focus after Tab moved it.
void AnnounceFocusedLink(CConfigHtmlView& page);
