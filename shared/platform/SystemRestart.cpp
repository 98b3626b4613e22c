/*
 * Hands restart requests to the installed restart or, without one, to a restart that runs
 * systemctl; the pointer that chooses is atomic, and an installed object still belongs to whoever
 * installed it.
 */
#include "platform/SystemRestart.h"

#include "platform/Folders.h"
#include "platform/Process.h"

#include <atomic>
#include <cerrno>
#include <vector>

namespace Platform {
namespace {

std::atomic<SystemRestart*> installed{nullptr};

}  // namespace

bool LogindRestart::Reboot(const std::string& message)
{
    if (!SandboxRoot().empty()) {
        errno = EPERM;
        return false;
    }
    std::vector<std::string> command = {"systemctl", "reboot"};
    if (!message.empty())
        command.push_back("--message=" + message);
    pid_t process = StartProcess(command);
    // WaitForProcess is reached only for a process that started; a nonzero exit code counts as a
    // refusal.
    return process > 0 && WaitForProcess(process) == 0;
}

SystemRestart& CurrentSystemRestart()
{
    static LogindRestart logind;
    SystemRestart* restart = installed.load();
    return restart ? *restart : logind;
}

SystemRestart* InstallSystemRestart(SystemRestart* restart)
{
    return installed.exchange(restart);
}

}  // namespace Platform
