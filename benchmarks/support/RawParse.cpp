/*
 * Times opening, reading and parsing XML files with nothing but system calls and TinyXML.
 * RawParseTimes lends ReadAndParse one prepared document per path, and RawParseMilliseconds keeps
 * the wall figure of that same measurement.
 */
#include "RawParse.h"

#include "foundation/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace Bench {

namespace {

void ReadAndParse(const std::filesystem::path& path, TiXmlDocument& document)
{
    std::string text;
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        struct stat status {};
        if (::fstat(fd, &status) == 0) {
            text.resize(static_cast<std::size_t>(status.st_size));
            // A short read counts as a failure: the text is emptied, and the check after the parse
            // throws for it, as it does for a file that is empty or could not be opened.
            if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                text.clear();
        }
        ::close(fd);
    }
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (text.empty() || document.Error())
        throw Util::Exception(("The raw parse of " + path.string() + " failed").c_str());
}

}  // namespace

WallAndCpu RawParseTimes(const std::vector<std::filesystem::path>& paths)
{
    // Made before the clock starts, so allocating the documents is not timed either.
    std::vector<std::unique_ptr<TiXmlDocument>> documents;
    for (std::size_t n = 0; n < paths.size(); ++n)
        documents.push_back(std::make_unique<TiXmlDocument>());
    return MeasureWallAndCpu([&] {
        for (std::size_t n = 0; n < paths.size(); ++n)
            ReadAndParse(paths[n], *documents[n]);
    });
}

double RawParseMilliseconds(const std::vector<std::filesystem::path>& paths)
{
    return RawParseTimes(paths).wall;
}

}  // namespace Bench
