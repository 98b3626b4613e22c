/*
 * Turns the command line into one StartOptions value and answers questions about it.
 * ParseStartOptions looks for a help request first, then lets an option table write the flags
 * straight into the result and collect the remaining arguments as documents. A Util::Exception
 * from the table ends up as text in the error field. The other functions only read the finished
 * value, so they can be called in any order after parsing.
 */
#include "app/StartOptions.h"

#include "foundation/Options.h"

#include <algorithm>
#include <string_view>

const char* const kStartUsage =
    "Usage: Sysloom [switches] [document.ovl]\n"
    "  document.ovl   open this document instead of an empty one\n"
    "  -d             store the document into the connected controller, then end\n"
    "  -auto          save the document again, then end\n"
    "  -convert-OVL   write the controller's output parameters beside the document,\n"
    "                 without a window, then end\n"
    "  -m             developer mode\n"
    "  -grelt         the Grelt model's item variants\n"
    "  -u             watch the monitor line USB1 while talking to a product\n"
    "  -console       taken and ignored: the program's output goes to the terminal\n"
    "                 it was started from (trace: ORVANE_TRACE_FILE)\n"
    "  -noupdatechecks  no automatic update check at start-up\n"
    "  -nocheck       no update check at all\n"
    "  -nohandle-exceptions  let a fault end the program without the error report\n"
    "  --help         show this text\n";

namespace {

bool AsksForHelp(std::string_view argument)
{
    return argument == "--help" || argument == "-help" || argument == "-h" || argument == "-?";
}

}  // namespace

StartOptions ParseStartOptions(int argc, const char* const* argv)
{
    StartOptions options;
    // The minimum keeps the start of the range from passing its end when argc is 0. With argc 3
    // the arguments 1 and 2 are searched.
    if (std::any_of(argv + std::min(argc, 1), argv + argc, [](const char* argument) { return AsksForHelp(argument); })) {
        options.helpAsked = true;
        return options;
    }
    Util::Options table;
    struct Row {
        const char* name;
        bool* flag;
        bool byDefault;
    };
    // Two rows are on by default and are named without the "no" of their switches:
    // "-noupdatechecks" in the usage text is the row "updatechecks" turned off. "nocheck" is a row
    // of its own, off by default.
    const Row rows[] = {
        {"grelt", &options.grelt, false},
        {"m", &options.developerMode, false},
        {"convert-OVL", &options.convertOvl, false},
        {"updatechecks", &options.updateChecks, true},
        {"handle-exceptions", &options.handleExceptions, true},
        {"u", &options.monitorLine, false},
        {"d", &options.autoStore, false},
        {"auto", &options.autoSave, false},
        {"console", &options.console, false},
        {"nocheck", &options.noCheck, false},
    };
    for (const Row& row : rows)
        table.Add(row.name, Util::BoolOption(row.flag, row.byDefault), "");
    Util::Vector<Util::String> documents;
    try {
        table.ParseCommandLine(argc, argv, documents, true);
    } catch (const Util::Exception& exception) {
        // Named as the user typed it; the table's own message lists its
        // internal names.
        options.error = exception.GetMessage();
        // The arguments that begin with "-" are parsed again one at a time, each behind the
        // program name, to find the first one the table refuses on its own. If none fails alone,
        // the message of the first attempt stays.
        for (int index = 1; index < argc; ++index) {
            const char* single[] = {argv[0], argv[index]};
            try {
                if (argv[index][0] == '-')
                    table.ParseCommandLine(2, single, documents, true);
            } catch (const Util::Exception&) {
                options.error = Util::String::Format("unknown option %s", argv[index]);
                break;
            }
        }
        options.badSwitch = true;
        return options;
    }
    // The document stays empty here and badSwitch stays false, which tells this error from a
    // refused switch.
    if (documents.size() > 1)
        options.error = "Failed to parse command line";
    else if (!documents.empty())
        options.document = documents.front();
    return options;
}

DocumentAction DocumentActionOf(const StartOptions& options)
{
    // The order decides when several switches are given: "-d -auto" gives SaveAndExit, not
    // StoreToController.
    if (options.convertOvl)
        return DocumentAction::WriteParameters;
    if (options.autoSave)
        return DocumentAction::SaveAndExit;
    if (options.autoStore)
        return DocumentAction::StoreToController;
    return DocumentAction::None;
}

Util::String CheckDocumentSwitches(const StartOptions& options)
{
    if (!options.document.empty())
        return {};
    // The order differs from DocumentActionOf: "-d -auto" without a document gets the message
    // about "-d".
    if (options.autoStore)
        return "You must specify a document in conjunction with the -d switch (auto store to product).\n"
               "Has the document name been taken as the argument to -d?";
    if (options.autoSave)
        return "You must specify a document in conjunction with the -auto switch (auto resave to file).\n"
               "Has the document name been taken as the argument to -auto?";
    if (options.convertOvl)
        return "You must specify a document in conjunction with the -convert-OVL switch (write the speaker "
               "parameters).\nHas the document name been taken as the argument to -convert-OVL?";
    return {};
}

std::vector<Util::String> RewrittenArguments(const char* programName, const StartOptions& options)
{
    // Switches are left out: "Sysloom -m a.ovl" becomes the program name and "a.ovl".
    std::vector<Util::String> arguments{programName};
    if (!options.document.empty())
        arguments.push_back(options.document);
    return arguments;
}
