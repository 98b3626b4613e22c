#pragma once

// The program's own icon: its windows' title bars, the task bar and the About
// box show it. Its documents' icon: the desktop shows it for the layout files.

#include <QIcon>

QIcon ProgramIcon();
QIcon DocumentIcon();
