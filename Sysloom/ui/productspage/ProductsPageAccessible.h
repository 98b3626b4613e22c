#pragma once

// What a screen reader reads of the Products page: the system diagram by its
// name, each product window by its title (a loudspeaker's with its position,
// windows of one title numbered), the one the arrow keys chose as focused, the
// resource bar as a named tab list whose palette (the list under its tabs) is
// a child beside the tabs, and the cards page's slots picture with its cards.

// Installs the accessibility factory for the page's windows (once per application).
void InstallProductsPageAccessibility();
