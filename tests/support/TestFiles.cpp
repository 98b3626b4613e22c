#include "support/TestFiles.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace TestSupport {

void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    errno = 0;
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (file)
        return;
    const std::error_code reason =
        errno != 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
    throw std::filesystem::filesystem_error("cannot write the file", path, reason);
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The buffer copied whole: a character at a time, the reads of the road
    // walks' saves cost seconds.
    std::ostringstream bytes;
    if (file)
        bytes << file.rdbuf();
    return std::move(bytes).str();
}

}  // namespace TestSupport
