// The registry hive text: any text parses or is found damaged, and what a
// parsed hive writes reads back to the same text.

#include "platform/RegistryText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace HiveFuzz {

namespace Text = Platform::RegistryText;

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    Text::Key root;
    try {
        root = Text::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "HKEY_CURRENT_USER");
    } catch (const Text::DamagedError&) {
        return 0;
    }
    const std::string written = Text::Serialize(root, "HKEY_CURRENT_USER");
    try {
        if (Text::Serialize(Text::Parse(written, "HKEY_CURRENT_USER"), "HKEY_CURRENT_USER") != written)
            std::abort();
    } catch (const Text::DamagedError&) {
        std::abort();
    }
    return 0;
}

}  // namespace HiveFuzz
