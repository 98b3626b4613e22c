#pragma once

#include <string>

namespace PurgillTest {

// `text` with every `placeholder` replaced by `value`.
inline std::string ReplaceAll(std::string text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

}  // namespace PurgillTest
