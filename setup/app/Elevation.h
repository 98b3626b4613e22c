#pragma once

// Asking for administrative rights from the desktop: setup starts itself again
// through pkexec (polkit), which asks the user through the desktop's
// authentication agent and passes the invoking user on (PKEXEC_UID). With
// setup's polkit action installed for this program, pkexec starts it directly
// and keeps the display (the action allows graphical programs); otherwise the
// display goes through env. Without pkexec the user is told what to run.

#include "foundation/String.h"

#include <string>
#include <vector>

namespace Setup {

// The command that starts program with arguments with administrative rights.
// environment is the current one ("NAME=value"), from which the display, the
// language and Qt's platform are passed on.
std::vector<std::string> ElevationCommand(const std::string& program, const std::vector<std::string>& arguments,
                                          bool policyNamesProgram, const std::vector<std::string>& environment);

// Whether the installed polkit action names program as the program it starts.
bool PolicyNamesProgram(const std::string& program);

// The message for a user without an elevation agent: what to run instead.
Util::String ElevationAdvice(const std::string& program, const std::vector<std::string>& arguments);

// pkexec's exit codes when the user dismissed the question or was refused.
inline constexpr int elevationDismissed = 126;
inline constexpr int elevationRefused = 127;

}  // namespace Setup
