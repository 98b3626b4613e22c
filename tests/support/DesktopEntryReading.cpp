/*
 * Reads desktop entries back the way a launcher does, in two passes that must keep their order.
 * DesktopEntryKeys first undoes the backslash escapes of the values, then ExecArguments splits an
 * Exec value and undoes its quoting. ExecOfEntry joins both for a file.
 */
#include "support/DesktopEntryReading.h"

#include "support/TestFiles.h"

#include <sstream>

namespace TestSupport {

// Group headers are skipped and not recorded, so a key repeated in a later group replaces the
// earlier value.
std::map<std::string, std::string> DesktopEntryKeys(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '[' || equals == std::string::npos)
            continue;
        std::string value;
        for (std::size_t i = equals + 1; i < line.size(); ++i) {
            // A backslash that ends the line has nothing to escape and is kept.
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            const char code = line[++i];
            value += code == 'n' ? '\n' : code == 't' ? '\t' : code == 'r' ? '\r' : code == 's' ? ' ' : code;
        }
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

// For example, "/opt/my app/run" in quotes followed by 100%% gives two arguments, /opt/my app/run
// and 100%.
std::vector<std::string> ExecArguments(const std::string& exec)
{
    std::vector<std::string> arguments;
    std::string current;
    // inArgument tells an empty quoted argument, which counts, from mere blanks, which do not.
    bool quoted = false, inArgument = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char ch = exec[i];
        if (ch == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            current += '%';
            inArgument = true;
            ++i;
        } else if (quoted && ch == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (ch == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (ch == ' ' && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += ch;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

std::vector<std::string> ExecOfEntry(const std::filesystem::path& entry)
{
    // Without an Exec key the map yields an empty string, and so no arguments.
    return ExecArguments(DesktopEntryKeys(ReadFile(entry))["Exec"]);
}

}  // namespace TestSupport
