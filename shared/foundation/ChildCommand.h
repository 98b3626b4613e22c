#pragma once

#include "foundation/String.h"

namespace Util {

// Runs a program with the words of the command line as its arguments (double
// quotes group words; no shell sees the line, so nothing in it can add
// commands) and answers what it wrote to its output and error output, in the
// order written. exitCode receives its exit status (128 + the signal when a
// signal ended it). A program that cannot be started gives
// "PROCESS CREATION FAILED rc=<errno>\n" and that number.
String RunCommand(const String& commandLine, int& exitCode);

}  // namespace Util
