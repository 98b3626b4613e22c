#pragma once

// The program's own texts.
namespace StringTable {

// The path that could not be deleted, then the system's text for the error.
inline constexpr const char* DeleteFailed = "Failed to delete %s.\n%s";

// Why a protected folder is refused, in place of the system's text.
inline constexpr const char* ProtectedFolder =
    "It is a protected folder: the root folder, the system folders below it, the home folder, the working "
    "folder and every folder above those two are never removed.";

// Why a folder named through "." or ".." is refused, in place of the system's text.
inline constexpr const char* NamedByDots =
    "Its name ends in \".\" or \"..\", which stand for another folder: give that folder by its own name.";

// Why a folder below the one removed stays, in place of the system's text.
inline constexpr const char* OtherFileSystem =
    "Another file system or folder is mounted there: it is left with everything on it.";

// The program's own name, before every message.
inline constexpr const char* Caption = "Purgill";

// A switch that is none of the program's own.
inline constexpr const char* UnknownSwitch = "unknown switch \"%s\"";

// A -wait= switch without a process id.
inline constexpr const char* NoProcessId = "\"%s\" names no process: -wait= takes a process id, a whole decimal number above 0";

// How the program is started.
inline constexpr const char* Usage =
    "Usage: Purgill -dir=\"FOLDER\" [-wait=ID] [-recurse]\n"
    "Waits until the process ID has ended, then removes FOLDER: only when it is\n"
    "empty, or with -recurse together with everything in it.\n"
    "\n"
    "  -dir=\"FOLDER\"  the folder to remove; the double quotes belong to the\n"
    "                 switch, so a shell needs them quoted: '-dir=\"/opt/Orvane\"'\n"
    "  -wait=ID       the id of the process to wait for; without it, at once\n"
    "  -recurse       remove the folder's files and folders too\n"
    "  --help         show this text\n"
    "\n"
    "The root folder, the system folders below it, the home folder, the working\n"
    "folder and every folder above those two are never removed.\n"
    "Exit status: 0 when the folder was removed, 1 when it was not, 2 after this text\n"
    "(a command line that names no folder, an unknown switch or -wait= without an id).\n";

}  // namespace StringTable
