#pragma once

// What a screen reader reads of the Products page: the system diagram by its
// name, each product window by the description its title box shows, and the
// resource bar as a tab list whose palette (the list under its tabs) is a
// child beside the tabs.

// Installs the accessibility factory for the page's windows (once per application).
void InstallProductsPageAccessibility();
