/*
 * Reads four-part version numbers from a named section of ELF files, from loaded libraries or from
 * text, then compares, prints and stores them. A record is four big-endian 32-bit numbers followed
 * by product text. Reading finds the section, loads it into a buffer and decodes it; a failure
 * along the way yields an empty buffer, which the decoder rejects by its size. Writing uses the
 * same search for the offset, then replaces the file with a copy in which just the 16 number bytes
 * differ.
 */
#include "foundation/Version.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {
namespace {

constexpr char kVersionSection[] = ".orvane_version";
// Bounds the buffer that ReadVersionRecord allocates from a size found in the file.
constexpr size_t kLargestRecord = 4096;

// Owns one descriptor and closes it on destruction; copying is deleted because two owners would
// close it twice.
class ReadOnlyFile {
public:
    // A failed open leaves fd negative, which ReadAt reports as false, so callers need no separate
    // check.
    explicit ReadOnlyFile(const char* name) : fd(::open(name, O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    template <class T>
    bool ReadAt(std::uint64_t offset, T& out) const
    {
        return ReadAt(offset, &out, sizeof out);
    }
    bool ReadAt(std::uint64_t offset, void* out, size_t size) const
    {
        // A short read counts as failure, so true means out is completely filled. pread takes its
        // own offset, so reads may come in any order.
        return fd >= 0 && ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    }

private:
    int fd;
};

// Where the version section of an ELF file of one word size lies.
template <class Header, class SectionHeader>
bool FindVersionSection(const ReadOnlyFile& file, std::uint64_t& offset, std::uint64_t& length)
{
    Header header{};
    // sectionAt steps through the table by sizeof(SectionHeader), so a file with another entry
    // size is refused. The index of the name table must lie inside the table, which also rules out
    // a file with no sections.
    if (!file.ReadAt(0, header) || header.e_shentsize != sizeof(SectionHeader) || header.e_shstrndx >= header.e_shnum)
        return false;
    auto sectionAt = [&](unsigned index, SectionHeader& section) {
        return file.ReadAt(header.e_shoff + std::uint64_t(index) * sizeof(SectionHeader), section);
    };
    SectionHeader names{};
    if (!sectionAt(header.e_shstrndx, names))
        return false;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        SectionHeader section{};
        // The array has room for the terminating NUL, and comparing it too keeps a longer name
        // with the same beginning from matching.
        char name[sizeof kVersionSection] = {};
        if (!sectionAt(i, section) || !file.ReadAt(names.sh_offset + section.sh_name, name, sizeof name))
            return false;
        if (std::memcmp(name, kVersionSection, sizeof name) != 0)
            continue;
        // A SHT_NOBITS section occupies no bytes in the file, so its offset leads to no record.
        if (section.sh_size > kLargestRecord || section.sh_type == SHT_NOBITS)
            return false;
        offset = section.sh_offset;
        length = section.sh_size;
        return true;
    }
    return false;
}

// Headers are read straight into structs with no byte swapping, so files marked as anything but
// little-endian are turned away before the word size picks the struct types.
bool FindVersionSection(const ReadOnlyFile& file, std::uint64_t& offset, std::uint64_t& length)
{
    unsigned char ident[EI_NIDENT] = {};
    if (!file.ReadAt(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return false;
    return ident[EI_CLASS] == ELFCLASS64 ? FindVersionSection<Elf64_Ehdr, Elf64_Shdr>(file, offset, length)
                                         : FindVersionSection<Elf32_Ehdr, Elf32_Shdr>(file, offset, length);
}

Buffer ReadVersionRecord(const char* fileName)
{
    ReadOnlyFile file(fileName);
    std::uint64_t offset = 0, length = 0;
    if (!FindVersionSection(file, offset, length))
        return Buffer();
    Buffer record(static_cast<size_t>(length));
    if (!record.empty() && !file.ReadAt(offset, record.data(), record.size()))
        return Buffer();
    return record;
}

// The most significant byte comes first: 00 00 01 02 gives 258. Widening to unsigned before the
// shift keeps a high first byte from overflowing a signed int.
std::uint32_t BigEndianAt(const Buffer& block, size_t offset)
{
    return std::uint32_t(block.At(offset)[0]) << 24 | std::uint32_t(block.At(offset)[1]) << 16 |
           std::uint32_t(block.At(offset)[2]) << 8 | std::uint32_t(block.At(offset)[3]);
}

// Minor numbers count hundredths: 5 is ".05", 50 ".5", 0 ".0".
// A running program cannot be opened for writing: the file is copied with the
// bytes changed and the copy renamed into its place, keeping mode, owner and times.
void ReplaceFileBytes(const String& fileName, const struct stat& info, std::uint64_t offset,
                      const unsigned char* bytes, size_t count)
{
    auto fail = [&fileName](int code) {
        throw Exception(String::Format("Cannot write %s.", fileName.c_str()).c_str(), code);
    };
    const std::filesystem::path target = std::filesystem::path(fileName.c_str());
    ReadOnlyFile source(fileName.c_str());
    try {
        // The mask keeps the permission, set-id and sticky bits and drops the file type that
        // st_mode also carries.
        Platform::AtomicFile copy(target, info.st_mode & 07777);
        // An ordinary user may not give a file to another owner, so a failed change of owner is an
        // error only for root.
        if (fchown(copy.Descriptor(), info.st_uid, info.st_gid) != 0 && geteuid() == 0)
            fail(errno);
        std::vector<char> block(1 << 16);
        for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(info.st_size);) {
            const size_t take = static_cast<size_t>(std::min<std::uint64_t>(block.size(), info.st_size - at));
            if (!source.ReadAt(at, block.data(), take))
                fail(EIO);
            // The changed bytes may straddle two blocks, so each is tested on its own. With offset
            // 65530 and 16 bytes, the first block of 65536 takes bytes 0 to 5 and the next takes 6
            // to 15.
            for (size_t i = 0; i < count; ++i)
                if (offset + i >= at && offset + i < at + take)
                    block[offset + i - at] = static_cast<char>(bytes[i]);
            copy.Write(std::string_view(block.data(), take));
            at += take;
        }
        const timespec times[2] = {info.st_atim, info.st_mtim};
        // Set after the last write, because writing would move the modification time again.
        if (futimens(copy.Descriptor(), times) != 0)
            fail(errno);
        copy.Commit();
    } catch (const std::system_error& error) {
        // Turns system errors into the same exception, with file name and code, that the other
        // failures throw.
        fail(error.code().value());
    }
}

// A multiple of ten loses its last zero and other values are padded to two digits: 50 gives "5", 5
// gives "05", 75 gives "75".
String MinorText(int minor)
{
    return minor % 10 != 0 ? String::Format("%02d", minor) : String::Format("%d", minor / 10);
}

// What a library's DllGetVersion entry point fills in.
struct LibraryVersionInfo {
    std::uint32_t size;
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::uint32_t platform;
};

}  // namespace

Version::Version(int majorPart, int minorPart, int revisionPart, int buildPart)
{
    major = majorPart;
    minor = minorPart;
    revision = revisionPart;
    build = buildPart;
}

Version::Version()
{
    ReadProductVersion(GetProgramVersionRecord());
}

Version::Version(const String& fileName)
{
    ReadProductVersion(ReadVersionRecord(fileName.c_str()));
}

Version Version::FromLibrary(const char* libraryName)
{
    // All zeros is the answer when the library cannot be loaded or offers no version; ToString
    // shows it as "None".
    Version version(0, 0, 0, 0);
    void* library = libraryName ? dlopen(libraryName, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!library)
        return version;
    using GetVersion = int (*)(LibraryVersionInfo*);
    // The library's own entry point comes first; the version section of its file is read only when
    // there is no such function. The entry point supplies no revision, so that stays 0.
    if (auto getVersion = reinterpret_cast<GetVersion>(dlsym(library, "DllGetVersion"))) {
        LibraryVersionInfo info{};
        info.size = sizeof info;
        if (getVersion(&info) == 0) {
            version.major = static_cast<int>(info.major);
            version.minor = static_cast<int>(info.minor);
            version.build = static_cast<int>(info.build);
        }
    } else if (link_map* module = nullptr; dlinfo(library, RTLD_DI_LINKMAP, &module) == 0 && module && module->l_name) {
        // l_name is the path the loader resolved, so a bare library name works too. It belongs to
        // the loaded library and must be used before dlclose.
        version.ReadProductVersion(ReadVersionRecord(module->l_name));
    }
    dlclose(library);
    return version;
}

Version::Version(const char* text)
{
    const char* source = text ? text : "";
    if (std::sscanf(source, "%d.%d build %d", &major, &minor, &build) != 3)
        std::sscanf(source, "%d.%d.%d.%d", &major, &minor, &revision, &build);
    // A single digit after the first point counts tenths: 3.7 is 3.70.
    if (const char* point = std::strchr(source, '.'); point && std::isdigit(static_cast<unsigned char>(point[1])) &&
                                                      !std::isdigit(static_cast<unsigned char>(point[2])))
        minor *= 10;
}

// Unlike ReadProductVersion, this asks for no product text, so WriteToFile can report whatever
// numbers were stored.
void DecodeVersionRecord(const unsigned char record[16], int& major, int& minor, int& revision, int& build)
{
    const Buffer block(record, 16);
    major = static_cast<int>(BigEndianAt(block, 0));
    minor = static_cast<int>(BigEndianAt(block, 4));
    revision = static_cast<int>(BigEndianAt(block, 8));
    build = static_cast<int>(BigEndianAt(block, 12));
}

void Version::WriteToFile(const String& fileName) const
{
    std::uint64_t offset = 0, length = 0;
    unsigned char stored[16] = {};
    // The times before anything reads the file (reading moves the access time).
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0)
        throw Exception(String::Format("Cannot open %s.", fileName.c_str()).c_str(), errno);
    {
        ReadOnlyFile file(fileName.c_str());
        // Sixteen bytes are enough here, since only the numbers are replaced and the product text
        // is left as it is.
        if (!FindVersionSection(file, offset, length) || length < sizeof stored ||
            !file.ReadAt(offset, stored, sizeof stored))
            throw Exception(String::Format("Version number not found in %s", fileName.c_str()).c_str());
    }
    unsigned char wanted[16];
    const int parts[4] = {major, minor, revision, build};
    // The reverse of BigEndianAt: shifts of 24, 16, 8 and 0 put the highest byte first, so 258
    // becomes 00 00 01 02.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            wanted[i * 4 + b] = static_cast<unsigned char>(static_cast<std::uint32_t>(parts[i]) >> (24 - 8 * b));
    // With equal numbers the file is not replaced and nothing is printed.
    if (std::memcmp(stored, wanted, sizeof wanted) == 0)
        return;

    ReplaceFileBytes(fileName, info, offset, wanted, sizeof wanted);
    int old[4];
    DecodeVersionRecord(stored, old[0], old[1], old[2], old[3]);
    Printf("Version changed from %d.%d.%d.%d to %d.%d.%d.%d in %s\n", old[0], old[1], old[2], old[3], major, minor,
           revision, build, fileName.c_str());
}

bool Version::ReadProductVersion(const Buffer& block)
{
    // Sixteen bytes of numbers plus at least one byte of product text.
    if (block.size() < 17)
        return false;
    major = static_cast<int>(BigEndianAt(block, 0));
    minor = static_cast<int>(BigEndianAt(block, 4));
    revision = static_cast<int>(BigEndianAt(block, 8));
    build = static_cast<int>(BigEndianAt(block, 12));
    String product(reinterpret_cast<const char*>(block.At(16)), block.size() - 16);
    product.TrimAtNul();
    // The fields are already assigned at this point, so a false result does not mean that they
    // kept their earlier values.
    return !product.empty() && (major || minor || revision || build);
}

// Version 3, 70, 0, 12 gives "3.7 build 12" with buildWord and "3.7.12" without; 3, 5, 2, 0 gives
// "3.05.2". The build alone does not make a version: with the other three parts 0 the result is
// "None".
String Version::ToString(bool buildWord) const
{
    String text;
    if (revision != 0)
        text = String::Format("%d.%s.%d", major, MinorText(minor).c_str(), revision);
    else if (major != 0 || minor != 0)
        text = String::Format("%d.%s", major, MinorText(minor).c_str());
    else
        return "None";
    if (build != 0)
        text += String::Format("%s%d", buildWord ? " build " : ".", build);
    return text;
}

String Version::GetProgramVersionText()
{
    return String::Format("v%s", Version().ToString(true).c_str());
}

bool Version::operator>(const Version& other) const
{
    // Tuples compare from the left, so a later part matters only when the earlier ones are equal:
    // 3.70 build 1 is greater than 3.60 build 900.
    return std::tie(major, minor, revision, build) > std::tie(other.major, other.minor, other.revision, other.build);
}

bool Version::operator==(const Version& other) const
{
    return std::tie(major, minor, revision, build) == std::tie(other.major, other.minor, other.revision, other.build);
}

}  // namespace Util
