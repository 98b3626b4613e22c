#pragma once

// Restarting the machine, for files that could only be replaced once nothing
// uses them. The real restart asks logind ("systemctl reboot"); it refuses, and
// starts nothing, whenever ORVANE_SANDBOX is set. Tests install a restart of
// their own that records what it was asked.

#include <string>

namespace Platform {

class SystemRestart {
public:
    virtual ~SystemRestart() = default;
    // Asks for a restart with a reason shown to logged-in users; true when the
    // request was accepted.
    virtual bool Reboot(const std::string& message) = 0;
};

// systemctl reboot [--message=<message>], started with an argument vector.
class LogindRestart : public SystemRestart {
public:
    bool Reboot(const std::string& message) override;  // EPERM in a sandbox
};

// The restart in use: a LogindRestart unless one was installed.
SystemRestart& CurrentSystemRestart();
// Installs a restart (null: the real one again); answers the one it replaces.
SystemRestart* InstallSystemRestart(SystemRestart* restart);

class ScopedSystemRestart {
public:
    explicit ScopedSystemRestart(SystemRestart& restart) : previous_(InstallSystemRestart(&restart)) {}
    ~ScopedSystemRestart() { InstallSystemRestart(previous_); }
    ScopedSystemRestart(const ScopedSystemRestart&) = delete;
    ScopedSystemRestart& operator=(const ScopedSystemRestart&) = delete;

private:
    SystemRestart* previous_;
};

}  // namespace Platform
