#pragma once

// Work that must run in a process of its own: one killed part way, one that
// gives up rights or limits it must not keep, one in a file system of its own;
// and a limit that makes writes fail part way, as a full disk does.

#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>

namespace TestSupport {

struct ChildOutcome {
    int signal = 0;     // the signal that ended the child; 0 when it finished
    std::string said;   // what body answered
};

// Runs body in a forked child and answers what it said, or the signal that
// killed it. body must not use the test framework's checks.
ChildOutcome RunInChild(const std::function<std::string()>& body);

// In a child: folders without write permission refuse new files to this
// process even when it is root (which otherwise passes over permissions).
// False when that right cannot be given up.
bool KeepToPermissions();

// In a child about to start a program (a QProcess's child modifier): the same
// for that program, which would get the rights back when it starts; the
// rights go from the child's bounding set. False when they cannot.
bool KeepToPermissionsInProgram();

// A sandbox for a program the test starts in which the program's runtime
// folder cannot be made, as in the runtime folder of another user's session
// (which "su" without "-" leaves): its folders for temporary files, settings
// and data are there, the sandbox itself cannot be written. Start the program
// with KeepToPermissionsInProgram.
std::filesystem::path SandboxWithoutRuntimeFolder(const std::filesystem::path& folder);

// A display name that no server answers on here.
std::string UnansweredDisplay();

// In a child: mounts a small file system of size bytes and inodes files over
// folder, seen by this process only. False, with nothing mounted, where the
// process may not (no user or mount namespace).
bool MountSmallFileSystem(const std::filesystem::path& folder, unsigned long size, unsigned long inodes);

// While it lives, writes beyond bytes into any file fail as a full disk makes
// them fail (with "File too large", the signal of the limit ignored), or, with
// killed, kill the process there.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes, bool killed = false);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set() const { return set; }

private:
    rlimit saved{};
    bool set = false;
};

}  // namespace TestSupport
