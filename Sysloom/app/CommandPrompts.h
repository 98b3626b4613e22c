#pragma once

// The status-bar prompt and the short name (tooltip, and the name a screen
// reader gives a toolbar button) of each command the toolbar carries, as
// "prompt\nname" string-table entries.

void RegisterCommandPrompts();
