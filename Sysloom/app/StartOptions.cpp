#include "app/StartOptions.h"

#include "foundation/Options.h"

StartOptions ParseStartOptions(int argc, const char* const* argv)
{
    StartOptions options;
    Util::Options table;
    struct Row {
        const char* name;
        bool* flag;
        bool byDefault;
    };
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
        options.error = exception.GetMessage();
        return options;
    }
    if (documents.size() > 1)
        options.error = "Failed to parse command line";
    else if (!documents.empty())
        options.document = documents.front();
    return options;
}

Util::String CheckDocumentSwitches(const StartOptions& options)
{
    if (!options.document.empty())
        return {};
    if (options.autoStore)
        return "You must specify a document in conjunction with the -d switch (auto store to product).\n"
               "Has the document name been taken as the argument to -d?";
    if (options.autoSave)
        return "You must specify a document in conjunction with the -auto switch (auto resave to file).\n"
               "Has the document name been taken as the argument to -auto?";
    return {};
}

std::vector<Util::String> RewrittenArguments(const char* programName, const StartOptions& options)
{
    std::vector<Util::String> arguments{programName};
    if (!options.document.empty())
        arguments.push_back(options.document);
    return arguments;
}
