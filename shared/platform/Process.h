#pragma once

// Starting other programs. Arguments are handed over as a vector, exactly as
// given; no shell ever sees them. A program name without "/" is looked up on PATH.

#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform {

// Starts the program arguments[0] with the whole vector as its arguments, in
// `workingFolder` when one is given (this process's own otherwise).
// Answers its process id, or -1 with errno set when it could not be started
// (ENOENT: no such program or working folder).
pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& workingFolder = {});

// Waits for a process started above to end. Answers its exit code, 128 plus the
// signal number when a signal ended it, or -1 with errno set.
int WaitForProcess(pid_t process);

// Starts a program that runs on its own: nobody waits for it, and it is reaped
// in the background when it ends. False with errno set when it could not start.
bool StartDetachedProcess(const std::vector<std::string>& arguments, const std::string& workingFolder = {});

}  // namespace Platform
