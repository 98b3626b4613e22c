/*
 * Each function compiles its pattern anew on every call, so a malformed pattern throws
 * std::regex_error in the calling test.
 */
#include "Regex.h"

#include <regex>

namespace TestSupport {

std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    return std::regex_replace(text, std::regex(pattern), replacement);
}

bool RegexSearch(const std::string& text, const std::string& pattern)
{
    return std::regex_search(text, std::regex(pattern));
}

bool RegexMatch(const std::string& text, const std::string& pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

std::vector<std::vector<std::string>> RegexFindAll(const std::string& text, const std::string& pattern)
{
    // Named because the iterator points into it for the whole loop.
    const std::regex expression(pattern);
    std::vector<std::vector<std::string>> matches;
    for (auto at = std::sregex_iterator(text.begin(), text.end(), expression); at != std::sregex_iterator(); ++at) {
        std::vector<std::string>& groups = matches.emplace_back();
        // A group that took no part yields "": "(a)|(b)" on "b" gives {"b", "", "b"}.
        for (const auto& group : *at)
            groups.push_back(group.str());
    }
    return matches;
}

}  // namespace TestSupport
