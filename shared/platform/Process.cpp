#include "platform/Process.h"

#include <cerrno>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform {

pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    if (arguments.empty() || arguments.front().empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child gets standard input, output and error only: no other open
    // descriptor of this process leaks into it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t process = -1;
    int error = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return process;
}

int WaitForProcess(pid_t process)
{
    int status = 0;
    while (waitpid(process, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

bool StartDetachedProcess(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    pid_t process = StartProcess(arguments, workingFolder);
    if (process < 0)
        return false;
    std::thread([process] { WaitForProcess(process); }).detach();
    return true;
}

}  // namespace Platform
