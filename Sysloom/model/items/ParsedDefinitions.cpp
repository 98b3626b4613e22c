#include "model/items/ParsedDefinitions.h"

#include "foundation/FileName.h"
#include "foundation/HeapBytes.h"
#include "model/items/DefinitionCaches.h"
#include "model/items/DefinitionRecording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ParsedDefinitions {

namespace {

// A file changed this soon after it was read may have changed again within
// its modification time's resolution (whole seconds on some file systems).
constexpr auto kSettleTime = std::chrono::seconds(2);

// What stat tells of a file: when all of it is as it was and the file had
// settled when its text was read, the text is the same.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};

    bool operator==(const FileState& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState StateOf(const struct stat& status)
{
    return FileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

std::optional<FileState> StateOf(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return StateOf(status);
}

bool SettledBefore(const FileState& state, std::chrono::system_clock::time_point read)
{
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(state.modified.tv_sec) + std::chrono::nanoseconds(state.modified.tv_nsec)));
    return modified + kSettleTime < read;
}

struct Parsed {
    std::string text;
    std::shared_ptr<const Util::XMLDoc> document;
    // Set when the file had settled as its text was read: a file in this
    // state still has that text, and is not read again.
    std::optional<FileState> settled;
    // The heap the entry holds: its text and the parsed tree (which is many
    // times the text), the document and the entry themselves.
    std::size_t heldBytes = 0;
};

std::size_t HeldBytes(const std::string& text, const Util::XMLDoc& document)
{
    return Util::HeapBytes(text) + document.HeldBytes() + sizeof(Util::XMLDoc) + sizeof(Parsed);
}

std::mutex keptMutex;
std::map<std::string, Parsed> kept;
std::atomic<std::size_t> keptBytes = 0;

// A file's bytes up to the size it had when opened (or when located), and
// the state of the file before and after they were read.
struct FileRead {
    std::string text;
    FileState before;
    FileState after;
};

// The file read to its end, looked at once open and again after the read;
// nothing for a file the bounded opener refuses or cannot read.
std::optional<FileRead> ReadOpenFile(const std::filesystem::path& path)
{
    try {
        Platform::BoundedFile file(path.string(), kDefinitionFile);
        std::string text = file.ReadAll();
        struct stat after {};
        if (::fstat(file.Get(), &after) != 0)
            return std::nullopt;
        return FileRead{std::move(text), StateOf(file.Status()), StateOf(after)};
    } catch (const Platform::FileRefused&) {
        return std::nullopt;
    }
}

// A file located by a stat just before is read with open, one read and close:
// asking one byte more than the stat's size, a read that stops at exactly that
// size has met the file's end. A file whose text differs from the located one
// has changed after that stat, and its state on the next stat differs from the
// located one, so the located state stands for the text. A file that has grown
// or shrunk since is read again, looked at once open.
std::optional<FileRead> ReadFile(const std::filesystem::path& path, const struct stat* located)
{
    if (!located)
        return ReadOpenFile(path);
    std::optional<Platform::BoundedFile> file;
    try {
        file.emplace(path.string(), kDefinitionFile);
    } catch (const Platform::FileRefused&) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(located->st_size);
    std::string text(size + 1, '\0');
    std::size_t done = 0;
    bool ended = false;
    while (done < text.size()) {
        const ssize_t got = ::read(file->Get(), text.data() + done, text.size() - done);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
        if (done == size) {
            ended = true;
            break;
        }
    }
    file.reset();
    if (!ended)
        return ReadOpenFile(path);
    text.resize(size);
    const FileState state = StateOf(*located);
    return FileRead{std::move(text), state, state};
}

}  // namespace

std::shared_ptr<const Util::XMLDoc> Read(const std::filesystem::path& path, const struct stat* located)
{
    const std::string key = path.string();
    bool known = false;
    {
        const std::lock_guard lock(keptMutex);
        known = kept.find(key) != kept.end();
    }
    // A file kept is not read again while stat shows it unchanged.
    std::optional<FileState> now;
    if (known)
        now = located ? StateOf(*located) : StateOf(path);
    if (now) {
        const std::lock_guard lock(keptMutex);
        if (const auto found = kept.find(key); found != kept.end() && found->second.settled == now)
            return found->second.document;
    }
    const auto readAt = std::chrono::system_clock::now();
    std::optional<FileRead> read = ReadFile(path, located);
    std::optional<std::string> text;
    // Unchanged while it was read, and settled before: the text read is the file's.
    std::optional<FileState> settled;
    if (read) {
        if (read->after == read->before && SettledBefore(read->after, readAt))
            settled = read->after;
        text = std::move(read->text);
    }
    if (text) {
        const std::lock_guard lock(keptMutex);
        if (const auto found = kept.find(key); found != kept.end() && found->second.text == *text) {
            found->second.settled = settled;
            return found->second.document;
        }
    }
    auto document = std::make_shared<Util::XMLDoc>();
    if (!text) {
        // Read the way every XML file is read, for its error.
        document->Load(Util::String(key), kDefinitionFile);
        return document;
    }
    document->LoadText(*text, Util::FileName(key).GetFullPath());
    const std::size_t held = HeldBytes(*text, *document);
    // Past the budget both caches are emptied: a recording of a load needs
    // the very files it was made from kept.
    const bool overBudget = keptBytes + held + DefinitionRecordings::KeptBytes() > DefinitionCaches::GetBudget();
    if (overBudget)
        DefinitionRecordings::Forget();
    const std::lock_guard lock(keptMutex);
    if (const auto found = kept.find(key); found != kept.end()) {
        keptBytes -= found->second.heldBytes;
        kept.erase(found);
    }
    if (overBudget) {
        kept.clear();
        keptBytes = 0;
    }
    if (held > DefinitionCaches::GetBudget())
        return document;
    keptBytes += held;
    kept.emplace(key, Parsed{std::move(*text), document, settled, held});
    return document;
}

void Forget()
{
    const std::lock_guard lock(keptMutex);
    kept.clear();
    keptBytes = 0;
}

std::vector<std::filesystem::path> KeptFiles()
{
    const std::lock_guard lock(keptMutex);
    std::vector<std::filesystem::path> files;
    for (const auto& [path, parsed] : kept)
        files.emplace_back(path);
    return files;
}

std::size_t KeptBytes()
{
    return keptBytes;
}

}  // namespace ParsedDefinitions
