#include "CommandLine.h"

#include <charconv>
#include <climits>
#include <system_error>
#include <string_view>

namespace {

// A process id is a positive int.
constexpr long kLargestProcessId = INT_MAX;

// The arguments joined with blanks, and for every offset of that text whether
// an argument starts or ends there.
struct JoinedArguments {
    std::string text;
    std::vector<bool> argumentStartsAt;
    std::vector<bool> argumentEndsAt;

    explicit JoinedArguments(const std::vector<std::string>& arguments)
    {
        for (const std::string& argument : arguments) {
            if (!text.empty())
                text += ' ';
            argumentStartsAt.resize(text.size() + 1);
            argumentStartsAt[text.size()] = true;
            text += argument;
            argumentEndsAt.resize(text.size() + 1);
            argumentEndsAt[text.size()] = true;
        }
        argumentStartsAt.resize(text.size() + 1);
        argumentEndsAt.resize(text.size() + 1);
    }

    // The argument that starts at `at` with a character of its own (an empty
    // argument before it starts there too), up to the blank that joined the next.
    std::string_view ArgumentAt(std::size_t at) const
    {
        std::size_t end = at + 1;
        while (end < text.size() && !argumentEndsAt[end])
            ++end;
        return std::string_view(text).substr(at, end - at);
    }

    // The first double quote at or after `from` that is the last character of its
    // argument, or the end of the text. A quote in the middle of an argument
    // belongs to the path: `-dir="a" -recurse"` names the folder `a" -recurse`.
    std::size_t ClosingQuote(std::size_t from) const
    {
        for (std::size_t at = text.find('"', from); at != std::string::npos; at = text.find('"', at + 1))
            if (argumentEndsAt[at + 1])
                return at;
        return text.size();
    }
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    static constexpr std::string_view waitSwitch = "-wait=";
    static constexpr std::string_view dirSwitch = "-dir=\"";
    static constexpr std::string_view recurseSwitch = "-recurse";

    const JoinedArguments joined(arguments);
    const std::string_view line = joined.text;
    CommandLine result;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::string_view rest = line.substr(pos);
        if (rest.starts_with(waitSwitch)) {
            const std::size_t digits = pos + waitSwitch.size();
            std::size_t end = digits;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9')
                ++end;
            long id = 0;
            const auto [stop, error] = std::from_chars(line.data() + digits, line.data() + end, id);
            // Only a whole process id: a number cut short by other characters,
            // 0, a sign or an id out of range would let the folder go at once.
            const bool whole = end == line.size() || line[end] == ' ' || line[end] == '-';
            if (end == digits || error != std::errc() || !whole || id <= 0 || id > kLargestProcessId) {
                result.waitsWithoutId.emplace_back(joined.ArgumentAt(pos));
                pos += joined.ArgumentAt(pos).size();
            } else {
                result.processToWaitFor = id;
                pos = end;
            }
        } else if (rest.starts_with(dirSwitch)) {
            const std::size_t start = pos + dirSwitch.size();
            const std::size_t stop = joined.ClosingQuote(start);
            result.folder.assign(line.substr(start, stop - start));
            pos = stop;
        } else if (rest.starts_with(recurseSwitch)) {
            result.recursive = true;
            pos += recurseSwitch.size();
        } else if (joined.argumentStartsAt[pos] && rest.starts_with('-')) {
            const std::string_view unknown = joined.ArgumentAt(pos);
            result.unknownSwitches.emplace_back(unknown);
            pos += unknown.size();
        } else {
            ++pos;
        }
    }
    return result;
}
