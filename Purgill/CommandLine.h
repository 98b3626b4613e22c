#pragma once

#include <string>
#include <vector>

// What the command line asks for. The arguments are read as one text, joined
// with blanks, so the switches may stand anywhere and a quoted path may span
// several arguments; they are matched by their exact bytes:
//   -wait=<decimal id>   the process to wait for
//   -dir="<path>"        the folder, up to the double quote that ends an
//                        argument (or to the end); a quote inside stays part
//                        of the path
//   -recurse             delete the folder's contents too
// An argument that starts with "-" where no switch matches (and that is not
// part of a path) is an unknown switch; "--help" is one too. A -wait= that is
// not followed by a whole process id (digits only, above 0 and within an int,
// ended by the argument or the next switch) names no process.
struct CommandLine {
    long processToWaitFor = 0;
    std::string folder;
    bool recursive = false;
    std::vector<std::string> unknownSwitches;
    std::vector<std::string> waitsWithoutId;  // from "-wait=" to the argument's end
};

// `arguments` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
