#pragma once

// The program's command line, read before the Qt application object exists:
// the switches in the framework's syntax ("-m", "-d", "-nocheck"; a path that
// begins with "/" is never taken for a switch) and at most one document.

#include "foundation/String.h"
#include "model/products/DocumentAction.h"

#include <vector>

struct StartOptions {
    bool grelt = false;
    bool developerMode = false;     // "m"
    bool convertOvl = false;        // "convert-OVL"
    bool updateChecks = true;
    bool handleExceptions = true;
    bool monitorLine = false;       // "u"
    bool autoStore = false;         // "d"
    bool autoSave = false;          // "auto"
    bool console = false;
    bool noCheck = false;           // "nocheck": no update check at all
    Util::String document;          // empty when none was named
    // Why the command line was refused; empty when it was read.
    Util::String error;
    bool helpAsked = false;         // "--help", "-help", "-h" or "-?": print the usage
    bool badSwitch = false;         // error names a switch the program does not take
};

// What the program takes on its command line, for the user.
extern const char* const kStartUsage;

// Parses the arguments after the program name. A request for help wins over
// everything else. A switch the table does not know (or a bad switch value)
// gives the table's own message as the error and marks it a bad switch; more
// than one document gives "Failed to parse command line".
StartOptions ParseStartOptions(int argc, const char* const* argv);

// The message that ends the program when "-d" or "-auto" has no document to
// work on; empty when the options are consistent.
Util::String CheckDocumentSwitches(const StartOptions& options);

// What the switches ask of the opened document: "-convert-OVL", else "-auto",
// else "-d".
DocumentAction DocumentActionOf(const StartOptions& options);

// The argument vector the rest of the program sees: the program name and at
// most the document.
std::vector<Util::String> RewrittenArguments(const char* programName, const StartOptions& options);
