#pragma once

// The one way the programs read a file that comes from outside them (a
// document, a settings hive, a manifest, an archive, a preset or definition
// file): opened without blocking, so that a pipe or a device in the file's
// place is never waited on; refused unless it is a regular file; and read no
// further than a size fit for its kind, however it grows meanwhile. Each
// refusal names the kind of file and what stood in its place.

#include <cstdint>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

#include "platform/Descriptor.h"

namespace Platform {

// What a file is to its reader: its name in a message ("document", "settings
// file") and the most bytes it may hold.
struct FileKind {
    const char* name;
    std::uint64_t maxBytes;
};

// A refused or failed open or read. error() is the system's error number of a
// failed open or read (ENOENT for a missing file), 0 for a refusal.
class FileRefused : public std::runtime_error {
public:
    FileRefused(const std::string& message, int error) : std::runtime_error(message), errorNumber(error) {}
    int error() const { return errorNumber; }

private:
    int errorNumber;
};

class BoundedFile {
public:
    // Opens and checks; throws FileRefused: "Cannot open <path>." (with the
    // error), "The <kind> <path> is a pipe, not a file." (a folder, a socket, a
    // device), "The <kind> <path> is larger than <size>."
    BoundedFile(const std::string& path, const FileKind& kind);

    // The file as opened.
    const struct stat& Status() const { return status; }
    int Get() const { return file.Get(); }
    // The rest of the file, no further than its kind allows; throws FileRefused
    // when it has grown past that or cannot be read ("Cannot read <path>.").
    std::string ReadAll();

private:
    FileRefused TooLarge() const;

    std::string path;
    FileKind kind;
    Descriptor file;
    struct stat status {};
};

// The whole of a file of a kind; throws FileRefused as BoundedFile does.
std::string ReadBoundedFile(const std::string& path, const FileKind& kind);

// What a path that is no regular file is, in the words of a refusal: "a
// folder", "a pipe", "a socket", "a device".
const char* KindOfNonFile(mode_t mode);

// "4 GB", "64 MB", "512 KB" or "100 bytes": a size cap in the words of a refusal.
std::string SizeText(std::uint64_t bytes);

}  // namespace Platform
