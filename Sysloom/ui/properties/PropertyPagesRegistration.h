#pragma once

// Gives the product windows and the soft keys page the dialogs of this folder
// (a card's properties sheet, the renaming of a source's key). Called once at
// start-up.
void RegisterPropertyPages();
