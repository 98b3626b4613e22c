#pragma once

// Starting a program for the invoking user: as root working for someone
// (pkexec, sudo), setup starts the programs it installed (and the file
// manager) as that user, with that user's environment, never as root.

#include "platform/InvokingUser.h"

#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct UserProcess {
    std::vector<std::string> arguments;  // arguments[0] is looked up on PATH when it holds no "/"
    std::string folder;                  // the current folder it starts in; may be empty
    // The user to become and the environment to start with; none: this
    // process's own user and environment.
    std::optional<UserAccount> account;
    std::vector<std::string> environment;
};

// Starts the process and does not wait for it. False with errno set when it
// could not be started, the exec failure included.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool Start(const UserProcess& process);
};

ProcessLauncher& CurrentProcessLauncher();
class ScopedProcessLauncher {
public:
    explicit ScopedProcessLauncher(ProcessLauncher& launcher);
    ~ScopedProcessLauncher();
    ScopedProcessLauncher(const ScopedProcessLauncher&) = delete;
    ScopedProcessLauncher& operator=(const ScopedProcessLauncher&) = delete;

private:
    ProcessLauncher* previous_;
};

// What starting arguments in folder for the invoking user means: as root
// working for a user, that user and EnvironmentFor it; otherwise this process
// as it is. Empty (EPERM) as root with no invoking user known.
std::optional<UserProcess> ProcessForInvokingUser(const std::vector<std::string>& arguments, const std::string& folder);

// Starts it through the current launcher; false with errno set on failure.
bool StartForInvokingUser(const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace Platform
