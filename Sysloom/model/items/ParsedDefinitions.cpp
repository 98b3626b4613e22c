#include "model/items/ParsedDefinitions.h"

#include "foundation/BufferStream.h"
#include "foundation/FileName.h"

#include <algorithm>

#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ParsedDefinitions {

namespace {

// Far above the program's own definition files; past it the kept files go.
constexpr std::size_t kKeptTextBytes = 16 << 20;

struct Parsed {
    std::string text;
    std::shared_ptr<const Util::XMLDoc> document;
};

std::mutex keptMutex;
std::map<std::string, Parsed> kept;
std::size_t keptBytes = 0;

// A file's text already read, as a stream of the file's name: the parser
// reads it as it reads the file, and its failures name the file.
class FileText : public Util::BufferStream {
public:
    FileText(const std::string& text, const Util::String& fileName)
        : BufferStream(text.size(), static_cast<unsigned>(Util::Stream::OPEN))
    {
        std::copy(text.begin(), text.end(), data());
        name = fileName;
    }
};

std::optional<std::string> ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size))
        return std::nullopt;
    return text;
}

}  // namespace

std::shared_ptr<const Util::XMLDoc> Read(const std::filesystem::path& path)
{
    std::optional<std::string> text = ReadText(path);
    const std::string key = path.string();
    if (text) {
        const std::lock_guard lock(keptMutex);
        if (const auto found = kept.find(key); found != kept.end() && found->second.text == *text)
            return found->second.document;
    }
    auto document = std::make_shared<Util::XMLDoc>();
    if (!text) {
        // Read the way every XML file is read, for its error.
        document->Load(Util::String(key));
        return document;
    }
    FileText stream(*text, Util::FileName(Util::String(key)).GetFullPath());
    document->Load(stream);
    const std::lock_guard lock(keptMutex);
    if (const auto found = kept.find(key); found != kept.end()) {
        keptBytes -= found->second.text.size();
        kept.erase(found);
    }
    if (keptBytes + text->size() > kKeptTextBytes) {
        kept.clear();
        keptBytes = 0;
    }
    keptBytes += text->size();
    kept.emplace(key, Parsed{std::move(*text), document});
    return document;
}

void Forget()
{
    const std::lock_guard lock(keptMutex);
    kept.clear();
    keptBytes = 0;
}

}  // namespace ParsedDefinitions
