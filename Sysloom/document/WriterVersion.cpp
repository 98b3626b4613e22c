/*
 * Writes the running program's version as four numbers split by points, and reads a text of that
 * form back into its numbers.
 */
#include "document/WriterVersion.h"

#include "foundation/Version.h"

#include <charconv>
#include <cstddef>

Util::String WriterVersionText()
{
    const Util::Version version;
    return Util::String::Format("%d.%d.%d.%d", version.major, version.minor, version.revision, version.build);
}

std::optional<std::array<int, 4>> ReadWriterVersion(std::string_view text)
{
    std::array<int, 4> numbers{};
    for (std::size_t part = 0; part < numbers.size(); ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        // from_chars takes a "-" that the form does not.
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
        const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), numbers[part]);
        if (fault != std::errc())
            return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    }
    // A fifth part ends up here: "1.2.3.4.5" still holds ".5".
    if (!text.empty())
        return std::nullopt;
    return numbers;
}
