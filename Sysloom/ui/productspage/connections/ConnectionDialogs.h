#pragma once

// Makes the connection and connector dialogs the ones the product windows
// open (ProductWindowDialogs). The application calls it once at start-up.
void RegisterConnectionDialogs();
