#pragma once

// Regular expressions (ECMAScript, as std::regex) for the tests' checks and
// edits of texts. They are compiled here once for every test program: the
// templates of <regex> take seconds to compile in each unit that uses them.

#include <string>
#include <vector>

namespace TestSupport {

// The text with every match of the pattern replaced ("$1" names a group).
std::string RegexReplace(const std::string& text, const std::string& pattern, const std::string& replacement);
// Whether the pattern matches somewhere in the text.
bool RegexSearch(const std::string& text, const std::string& pattern);
// Whether the pattern matches the whole text.
bool RegexMatch(const std::string& text, const std::string& pattern);
// Every match of the pattern in the text, in order: the whole match, then its groups.
std::vector<std::vector<std::string>> RegexFindAll(const std::string& text, const std::string& pattern);

}  // namespace TestSupport
