#pragma once

// Gives the product windows the dialogs of this folder (a card's properties
// sheet). Called once at start-up.
void RegisterPropertyPages();
