#pragma once

// Asking for administrative rights from the desktop: setup starts itself again
// through pkexec (polkit), which asks the user through the desktop's
// authentication agent and passes the invoking user on (PKEXEC_UID). With
// setup's polkit action installed for this program, pkexec starts it directly
// and keeps the display (the action allows graphical programs); otherwise the
// display goes through env. When pkexec is missing or cannot ask (no agent),
// the user is told what to run instead.

#include "foundation/String.h"

#include <filesystem>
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

// setup's switches whose value is a path of this computer: the component
// list ("-l") and the folder of downloadable components ("-w").
inline const std::vector<std::string> pathSwitches = {"l", "w"};

// The arguments as setup reads them when started from another folder: "-l"
// and "-w" values made absolute and joined to their switch ("-l/srv/release").
std::vector<std::string> AbsoluteArguments(const std::vector<std::string>& arguments,
                                           const std::filesystem::path& workingFolder);

// What sudo can do for this user: it is not installed, it will refuse the
// user, or it runs commands as root for the user.
enum class SudoUse { missing, refused, allowed };

// sudo is found on PATH; it admits the user when the user belongs to one of the
// administrators' groups or sudo runs a command for the user without a password.
SudoUse FindSudoUse(const std::vector<std::string>& administratorGroups = {"sudo", "wheel", "admin"});

// What to run in a terminal instead, worded for what sudo does for this user.
Util::String ElevationAdvice(const std::string& program, const std::vector<std::string>& arguments, SudoUse sudo);

// pkexec's exit codes when the user dismissed the question, and when the user
// was refused or no authentication agent could ask.
inline constexpr int elevationDismissed = 126;
inline constexpr int elevationRefused = 127;

}  // namespace Setup
