#include "setup/app/Elevation.h"

#include "platform/InstallFolders.h"
#include "setup/engine/DesktopIntegration.h"

#include <fstream>
#include <iterator>

namespace Setup {
namespace {

// The variables a graphical program needs from the session that asked.
constexpr const char* passedOn[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_ALL",
                                    "LC_MESSAGES", "QT_QPA_PLATFORM"};

std::string Value(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& entry : environment) {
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
    if (!policyNamesProgram) {
        command.push_back("/usr/bin/env");
        for (const char* name : passedOn) {
            std::string value = Value(environment, name);
            if (value.empty())
                continue;
            // Root finds a Wayland socket named by its path only.
            if (std::string(name) == "WAYLAND_DISPLAY" && value.front() != '/') {
                const std::string runtime = Value(environment, "XDG_RUNTIME_DIR");
                if (runtime.empty())
                    continue;
                value = runtime + "/" + value;
            }
            command.push_back(std::string(name) + "=" + value);
        }
        if (Value(environment, "XAUTHORITY").empty() && !Value(environment, "HOME").empty() &&
            !Value(environment, "DISPLAY").empty())
            command.push_back("XAUTHORITY=" + Value(environment, "HOME") + "/.Xauthority");
    }
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool PolicyNamesProgram(const std::string& program)
{
    std::ifstream in(PolkitPolicyFile(Platform::InstallFolders::AllUsers()));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !text.empty() && text == PolkitPolicyText(program);
}

Util::String ElevationAdvice(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string line = ShellWord(program);
    for (const std::string& argument : arguments)
        line += " " + ShellWord(argument);
    return Util::String::Format("The Orvane components may only be changed by a user with administrative "
                                "privilege.\nNo program was found to ask for it from here; run this in a terminal "
                                "instead:\n\n    sudo %s",
                                line.c_str());
}

}  // namespace Setup
