/*
 * Gathers bytes into text lines across calls, holding an unfinished line until its carriage return
 * and dropping empty or spoilt ones.
 */
#include "foundation/SentTextLines.h"

namespace WinUtil {

std::vector<Util::String> SentTextLines::Take(const unsigned char* bytes, std::size_t count)
{
    std::vector<Util::String> complete;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == '\r') {
            if (!spoilt && !line.empty())
                complete.push_back(line);
            Forget();
        } else if (byte >= 0x20 && byte < 0x7F) {
            line += static_cast<char>(byte);
        } else {
            // A line feed spoils the line too, like other bytes outside printable ASCII.
            spoilt = true;
        }
    }
    return complete;
}

void SentTextLines::Forget()
{
    line.clear();
    spoilt = false;
}

}  // namespace WinUtil
