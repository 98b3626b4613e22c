/*
 * Prepares running a program again as root, and the advice to show for doing it by hand.
 * ElevationCommand builds the pkexec call, in a form that depends on the answer PolicyNamesProgram
 * gives, and AbsoluteArguments frees the arguments from the working folder. FindSudoUse finds out
 * what the user may do with sudo, and ElevationAdvice words the instruction to match. The
 * functions share no state, and pkexec itself is not started here.
 */
#include "setup/app/Elevation.h"

#include "platform/BoundedFile.h"
#include "platform/InstallFolders.h"
#include "platform/Process.h"
#include "setup/engine/DesktopIntegration.h"
#include "uiframework/app/AppBase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace Setup {
namespace {

// The variables a graphical program needs from the session that asked.
constexpr const char* passedOn[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_ALL",
                                    "LC_MESSAGES", "QT_QPA_PLATFORM"};

std::string Value(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& entry : environment) {
        // The "=" is part of the comparison, so "LANG" does not match "LANGUAGE=de". An unset
        // variable and an empty one both come back as an empty string.
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return entry.substr(name.size() + 1);
    }
    return {};
}

std::string ShellWord(const std::string& text)
{
    if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-=:+,") ==
                             std::string::npos)
        return text;
    // Inside single quotes the shell takes everything literally except the quote itself, which has
    // to close, escape and reopen: it's becomes 'it'\''s'. Empty text becomes '' and so remains a
    // word.
    std::string quoted = "'";
    for (char ch : text)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

}  // namespace

std::vector<std::string> ElevationCommand(const std::string& program, const std::vector<std::string>& arguments,
                                          bool policyNamesProgram, const std::vector<std::string>& environment)
{
    std::vector<std::string> command = {"pkexec"};
    // pkexec starts its program with a nearly empty environment, so the session's variables travel
    // as arguments of env. When the policy names the program, it has to be the command pkexec is
    // given, because polkit matches the path of that command.
    if (!policyNamesProgram) {
        command.push_back("/usr/bin/env");
        for (const char* name : passedOn) {
            std::string value = Value(environment, name);
            if (value.empty())
                continue;
            // Root finds a Wayland socket named by its path only.
            if (std::string(name) == "WAYLAND_DISPLAY" && value.front() != '/') {
                // "wayland-0" with the runtime folder /run/user/1000 becomes
                // /run/user/1000/wayland-0. Without a runtime folder the variable is left out.
                const std::string runtime = Value(environment, "XDG_RUNTIME_DIR");
                if (runtime.empty())
                    continue;
                value = runtime + "/" + value;
            }
            command.push_back(std::string(name) + "=" + value);
        }
        // X programs fall back on .Xauthority in the home folder, which for root is another one,
        // so the asking user's file is spelled out.
        if (Value(environment, "XAUTHORITY").empty() && !Value(environment, "HOME").empty() &&
            !Value(environment, "DISPLAY").empty())
            command.push_back("XAUTHORITY=" + Value(environment, "HOME") + "/.Xauthority");
    }
    // Has to follow the assignments: env takes the first word without "=" as the program to run.
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool PolicyNamesProgram(const std::string& program)
{
    // Far larger than the policy setup writes.
    static constexpr Platform::FileKind kPolicyFile{"policy file", 1 << 20};
    std::string text;
    try {
        text = Platform::ReadBoundedFile(PolkitPolicyFile(Platform::InstallFolders::AllUsers()).string(), kPolicyFile);
    } catch (const Platform::FileRefused&) {
        return false;
    }
    // The whole text has to match what setup would write for this program, so a policy that names
    // another path, or differs in any other way, counts as not naming it. So does a file that is
    // refused.
    return !text.empty() && text == PolkitPolicyText(program);
}

std::vector<std::string> AbsoluteArguments(const std::vector<std::string>& arguments,
                                           const std::filesystem::path& workingFolder)
{
    const auto absolute = [&workingFolder](const std::string& value) {
        // Joining an absolute value to the folder yields the value itself, so it is merely
        // normalised: from /home/u/b, "../a" becomes /home/u/a. The disk is not consulted and
        // links are not resolved. An empty value stays empty rather than turning into the folder.
        return value.empty() ? value : (workingFolder / value).lexically_normal().string();
    };
    // As setup reads its switches: "/x" is one, "/srv/x" a value, and so is
    // "/x" after a switch that takes a path.
    const auto isSwitch = [](const std::string& text) {
        return !text.empty() && (text[0] == '-' || (text[0] == '/' && text.find('/', 1) == std::string::npos));
    };
    const auto takesFolder = [&isSwitch](const std::string& text) {
        return isSwitch(text) && text.size() >= 2 &&
               std::any_of(pathSwitches.begin(), pathSwitches.end(), [&text](const std::string& name) {
                   // Only the first letter after the dash or slash decides. The argument's letter
                   // is lowered and the name's is not, so the names in pathSwitches have to begin
                   // in lower case.
                   return std::tolower(static_cast<unsigned char>(text[1])) == name[0];
               });
    };
    const std::vector<std::string> joined = MFCUtil::JoinedPathSwitches(arguments, pathSwitches);
    std::vector<std::string> result;
    for (std::size_t at = 0; at < joined.size(); ++at) {
        const std::string& argument = joined[at];
        if (!takesFolder(argument)) {
            result.push_back(argument);
        } else if (argument.size() > 2) {
            // The value is attached to the switch: with x as a path switch, "-xfoo" from /srv
            // becomes "-x/srv/foo".
            result.push_back(argument.substr(0, 2) + absolute(argument.substr(2)));
        } else if (at + 1 < joined.size() && !isSwitch(joined[at + 1])) {
            // A value in the next argument is joined to its switch and skipped by the increment,
            // so "-x" and "foo" become the one argument "-x/srv/foo" and the result can be shorter
            // than the input.
            result.push_back(argument + absolute(joined[++at]));
        } else {
            // A path switch that comes last, or before another switch, has no value to change.
            result.push_back(argument);
        }
    }
    return result;
}

SudoUse FindSudoUse(const std::vector<std::string>& administratorGroups)
{
    const char* path = std::getenv("PATH");
    std::string sudo;
    std::istringstream folders(path ? path : "");
    for (std::string folder; sudo.empty() && std::getline(folders, folder, ':');) {
        // An empty entry in PATH stands for the current folder. The first sudo that can be
        // executed ends the search, as it would in a shell.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/sudo";
        if (access(candidate.c_str(), X_OK) == 0)
            sudo = candidate;
    }
    if (sudo.empty())
        return SudoUse::missing;
    if (const passwd* account = getpwuid(getuid())) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        // When the array is too small the call fails and sets count to the number needed, so the
        // second call has room for all the groups.
        if (getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0) {
            groups.resize(static_cast<std::size_t>(count));
            getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count);
        }
        groups.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (const gid_t id : groups) {
            const group* entry = getgrgid(id);
            // A group id without an entry in the group database has no name to compare and is
            // passed over.
            if (entry && std::find(administratorGroups.begin(), administratorGroups.end(), entry->gr_name) !=
                             administratorGroups.end())
                return SudoUse::allowed;
        }
    }
    // Without a password ("-n"): a user admitted that way is admitted.
    const pid_t process = Platform::StartProcess({sudo, "-n", "true"});
    return process > 0 && Platform::WaitForProcess(process) == 0 ? SudoUse::allowed : SudoUse::refused;
}

Util::String ElevationAdvice(const std::string& program, const std::vector<std::string>& arguments, SudoUse sudo)
{
    // Quoted word by word, so the line can be pasted into a shell: /opt/setup with the argument My
    // Files reads /opt/setup 'My Files'.
    std::string line = ShellWord(program);
    for (const std::string& argument : arguments)
        line += " " + ShellWord(argument);
    switch (sudo) {
    case SudoUse::allowed:
        return Util::String::Format("Run this in a terminal instead:\n\n    sudo %s", line.c_str());
    case SudoUse::refused:
        return Util::String::Format("Your user may not use sudo: ask an administrator of this computer to run "
                                    "this in a terminal, or run it yourself as root (after \"su -\"):\n\n    %s",
                                    line.c_str());
    case SudoUse::missing:
    default:
        return Util::String::Format("Run this in a terminal as root (after \"su -\"):\n\n    %s", line.c_str());
    }
}

}  // namespace Setup
