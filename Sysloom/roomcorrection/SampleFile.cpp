/*
 * Turns a file name from a document into samples in two steps: the name is resolved to a real path
 * under the document's folder, then the bytes at a path are decoded into doubles. A check that
 * fails in either step ends in Refuse, so the caller gets an exception with the reason and no
 * partial result.
 */
#include "roomcorrection/SampleFile.h"

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "platform/BoundedFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>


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
    // The test on the text above cannot see links, so both paths are made canonical, which follows
    // links and fails if a path does not exist.
    const std::filesystem::path base = std::filesystem::canonical(std::string(folder), error);
    if (error)
        Refuse(error.message().c_str());
    const std::filesystem::path target = std::filesystem::canonical(base / text, error);
    if (error)
        Refuse(error.message().c_str());
    // Compared component by component: with base /a/doc, the target /a/doc2/x is refused, although
    // it would pass as a string prefix.
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (end != base.end())
        Refuse("The name must lie inside the document's folder.");
    return target.string();
}

std::vector<double> ReadSampleFile(const Util::String& path)
{
    std::string bytes;
    try {
        bytes = Platform::ReadBoundedFile(path, {"measurement data file", maxSampleFileBytes});
    } catch (const Platform::FileRefused& refused) {
        const std::string reason = refused.error() ? std::string(refused.what()) + " " + std::strerror(refused.error())
                                                   : std::string(refused.what());
        Refuse(reason.c_str());
    }
    if (bytes.size() % 4 != 0)
        Refuse("Its length is not a multiple of 4 bytes.");
    std::vector<double> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        // Put together byte by byte, so the result does not depend on the machine's byte order.
        const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                   std::uint32_t(b[3]) << 24;
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            Refuse("It holds a value that is not a finite number.");
        // Undoes the file's scaling: a stored 16384 becomes 0.5.
        samples[i] = double(value) / 32768.0;
    }
    return samples;
}

}  // namespace Tulme
