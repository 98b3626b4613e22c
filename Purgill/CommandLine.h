#pragma once

#include <string>

// What the command line asks for. The switches may stand anywhere and are
// matched by their exact bytes:
//   -wait=<decimal id>   the process to wait for
//   -dir="<path>"        the folder (up to the next double quote or the end)
//   -recurse             delete the folder's contents too
struct CommandLine {
    long processToWaitFor = 0;
    std::string folder;
    bool recursive = false;
};

CommandLine ParseCommandLine(const std::string& text);

// The program's arguments (without the program name) joined with blanks.
std::string JoinArguments(int argc, char** argv);
