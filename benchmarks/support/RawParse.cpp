#include "RawParse.h"

#include "foundation/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace Bench {

double RawParseMilliseconds(const std::vector<std::filesystem::path>& paths)
{
    std::vector<std::unique_ptr<TiXmlDocument>> documents;
    for (std::size_t n = 0; n < paths.size(); ++n)
        documents.push_back(std::make_unique<TiXmlDocument>());
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t n = 0; n < paths.size(); ++n) {
        std::string text;
        if (const int fd = ::open(paths[n].c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            struct stat status {};
            if (::fstat(fd, &status) == 0) {
                text.resize(static_cast<std::size_t>(status.st_size));
                if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                    text.clear();
            }
            ::close(fd);
        }
        documents[n]->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        if (text.empty() || documents[n]->Error())
            throw Util::Exception(("The raw parse of " + paths[n].string() + " failed").c_str());
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace Bench
