#pragma once

// Replacing a file through a writer that opens it by name (a toolkit's): the
// writer is given a new file beside it, which takes the file's name only when
// it is whole. Where the folder takes no new file but the file may be written,
// the writer is given the file itself, rewritten in place with its old content
// kept safe meanwhile (platform/InPlaceFile.h). What is no file (a device) is
// written as it is.

#include <filesystem>
#include <memory>
#include <optional>

namespace Platform {

class AtomicFile;
class InPlaceFile;

class NamedReplacement {
public:
    // Nothing when no file can be made there (a missing folder, a full disk).
    static std::optional<NamedReplacement> Begin(const std::filesystem::path& target);
    NamedReplacement(NamedReplacement&&) noexcept;
    NamedReplacement& operator=(NamedReplacement&&) noexcept;
    ~NamedReplacement();  // as Finish(false)

    // Where the writer writes.
    const std::filesystem::path& WrittenPath() const { return written_; }
    // Puts what was written in the file's place when it is whole; otherwise
    // leaves the file as it was, or none. False when the file could not take
    // what was written.
    bool Finish(bool whole);

private:
    NamedReplacement() = default;

    std::filesystem::path written_;
    std::unique_ptr<AtomicFile> beside_;
    std::unique_ptr<InPlaceFile> inPlace_;
};

}  // namespace Platform
