#include "roomcorrection/SampleFile.h"

#include "foundation/Exception.h"
#include "platform/Descriptor.h"
#include "foundation/FileName.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tulme {

namespace {

[[noreturn]] void Refuse(const char* reason)
{
    throw Util::Exception(reason);
}

}  // namespace

Util::String ResolveSampleFile(const Util::String& folder, const Util::String& name)
{
    Util::FileName relative(name);
    relative.Normalise();
    const std::string text(relative);
    if (text.empty() || relative.IsAbsolute() || text == ".." || text.starts_with("../"))
        Refuse("The name must lie inside the document's folder.");
    if (folder.empty())
        Refuse("The document has no folder to look in.");
    std::error_code error;
    const std::filesystem::path base = std::filesystem::canonical(std::string(folder), error);
    if (error)
        Refuse(error.message().c_str());
    const std::filesystem::path target = std::filesystem::canonical(base / text, error);
    if (error)
        Refuse(error.message().c_str());
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (end != base.end())
        Refuse("The name must lie inside the document's folder.");
    return target.string();
}

std::vector<double> ReadSampleFile(const Util::String& path)
{
    // Opened without blocking and checked on the descriptor, so that a FIFO or a
    // device put in the file's place is refused, never waited on.
    const Platform::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        Refuse(std::strerror(errno));
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        Refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        Refuse("It is not a regular file.");
    if (status.st_size > maxSampleFileBytes)
        Refuse("It is larger than 262144 bytes (65536 samples).");
    if (status.st_size % 4 != 0)
        Refuse("Its length is not a multiple of 4 bytes.");
    std::vector<unsigned char> bytes(std::size_t(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Refuse(std::strerror(errno));
        if (got == 0)
            Refuse("The file became shorter while it was read.");
        done += std::size_t(got);
    }
    std::vector<double> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const unsigned char* b = bytes.data() + 4 * i;
        const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                   std::uint32_t(b[3]) << 24;
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            Refuse("It holds a value that is not a finite number.");
        samples[i] = double(value) / 32768.0;
    }
    return samples;
}

}  // namespace Tulme
