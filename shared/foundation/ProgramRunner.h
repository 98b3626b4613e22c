#pragma once

// The frame of a console program: help arguments ("-?", "--help", "-?v" for
// the build information, "-?h" for an XHTML usage page), the command line
// parsed into an option table and positional arguments checked against the
// synopsis, every exception reported, and an exit status from the reports the
// program made: 2 after an error, 1 after a warning, else 0.
//
//   int main(int argc, char** argv, char** envp)
//   {
//       Util::Options options;
//       options.Add("level", ...);
//       return Util::RunProgram(Convert, argc, argv, envp, "convert <in> [out]", options, false);
//   }

#include "foundation/Options.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

#include <functional>

namespace Util {

using ProgramBody = std::function<void(Options& options, const Vector<String>& arguments)>;

// The synopsis is the program name and its positional arguments: "[x]" and a
// last word ending in "?" are optional, a last word ending in "*" stands for
// any number and one ending in "+" for one or more. Output goes to the calling
// thread's current report stream.
int RunProgram(const ProgramBody& body, int argc, const char* const* argv, const char* const* environment,
               const char* synopsis, Options& options, bool verbose);

// The value of NAME in the environment list of the last RunProgram ("NAME=value"
// entries, names compared with case); "" when absent.
String GetEnvironmentValue(const char* name);

}  // namespace Util
