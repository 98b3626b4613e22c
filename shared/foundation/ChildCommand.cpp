/*
 * Splits the line into words, spawns the program with both outputs on one pipe, reads the pipe to
 * its end and then collects the exit status. Failures before the program runs go through
 * StartFailure, and Pipe closes whichever ends are still open on each return.
 */
#include "foundation/ChildCommand.h"

#include "foundation/Vector.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Util {
namespace {

String StartFailure(int error, int& exitCode)
{
    exitCode = error;
    return String::Format("PROCESS CREATION FAILED rc=%d\n", error);
}

struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe()
    {
        for (int end : ends) {
            if (end >= 0)
                close(end);
        }
    }
    void CloseEnd(int i)
    {
        close(ends[i]);
        ends[i] = -1;
    }
};

}  // namespace

String RunCommand(const String& commandLine, int& exitCode)
{
    String line = commandLine;
    line.Trim();
    const Vector<String> words = line.SplitWords(true);
    if (words.empty())
        return StartFailure(EINVAL, exitCode);
    std::vector<char*> argv;
    // The pointers borrow the text of words, which must stay unchanged until the spawn returns.
    for (const String& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    Pipe output;
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 do not
    // carry the flag.
    if (pipe2(output.ends, O_CLOEXEC) != 0)
        return StartFailure(errno, exitCode);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and error output share the pipe, so their order is kept.
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.ends[1], STDERR_FILENO);
    pid_t child = 0;
    // Answers the error number directly rather than through errno, and looks the program up in
    // PATH.
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return StartFailure(started, exitCode);
    // While this process holds the write end, the read below would never see the end of the
    // output.
    output.CloseEnd(1);

    String result;
    char block[4096];
    // Reading comes before waitpid because a child that fills the pipe blocks until someone
    // empties it.
    for (;;) {
        const ssize_t got = read(output.ends[0], block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Text output: a zero byte ends what is kept of the block.
        result.append(block, strnlen(block, static_cast<std::size_t>(got)));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 3 gives 3; ended by signal 9 gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return result;
}

}  // namespace Util
