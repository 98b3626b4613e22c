#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace TestSupport {

// Writes bytes as the whole of a file and closes it. A write that does not
// complete (a full disk) throws a filesystem_error naming the file and the
// reason, so the test stops there instead of failing later on a short file.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The whole of a file as bytes; "" when it cannot be opened.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace TestSupport
