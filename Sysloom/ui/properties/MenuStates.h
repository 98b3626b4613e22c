#pragma once

// A context menu's own entries keep the greyed and checked states the page
// gave them: a menu runs the program's command-state updates before it opens,
// which would grey every entry that no command handler knows.

class QMenu;

void KeepMenuStates(QMenu& menu);
