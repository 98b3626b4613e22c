// Sysloom: the command line is read first, then the application runs with
// only the program name and the document as its arguments.

#include "app/ConfigApp.h"
#include "app/StartOptions.h"

#include <vector>

int main(int argc, char** argv)
{
    const StartOptions options = ParseStartOptions(argc, argv);
    std::vector<Util::String> kept = RewrittenArguments(argv[0], options);
    std::vector<char*> arguments;
    for (Util::String& argument : kept)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    int count = static_cast<int>(kept.size());
    CConfigApp app(count, arguments.data(), options);
    return app.Run();
}
