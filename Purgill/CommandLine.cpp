#include "CommandLine.h"

#include <cstdlib>
#include <string_view>

CommandLine ParseCommandLine(const std::string& text)
{
    static constexpr std::string_view waitSwitch = "-wait=";
    static constexpr std::string_view dirSwitch = "-dir=\"";
    static constexpr std::string_view recurseSwitch = "-recurse";

    CommandLine result;
    const std::string_view line = text;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::string_view rest = line.substr(pos);
        if (rest.starts_with(waitSwitch)) {
            const char* digits = text.c_str() + pos + waitSwitch.size();
            char* end = nullptr;
            result.processToWaitFor = std::strtol(digits, &end, 10);
            pos = static_cast<std::size_t>(end - text.c_str());
        } else if (rest.starts_with(dirSwitch)) {
            const std::size_t start = pos + dirSwitch.size();
            const std::size_t quote = line.find('"', start);
            const std::size_t stop = quote == std::string_view::npos ? line.size() : quote;
            result.folder.assign(line.substr(start, stop - start));
            pos = stop;
        } else if (rest.starts_with(recurseSwitch)) {
            result.recursive = true;
            pos += recurseSwitch.size();
        } else {
            ++pos;
        }
    }
    return result;
}

std::string JoinArguments(int argc, char** argv)
{
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    return joined;
}
