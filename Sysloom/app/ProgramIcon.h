#pragma once

// The program's own icon: its windows' title bars, the task bar and the About
// box show it.

#include <QIcon>

QIcon ProgramIcon();
