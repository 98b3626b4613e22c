#include "foundation/Version.h"

#include <cstring>
#include <tuple>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace Util {
namespace {

constexpr char kVersionSection[] = ".orvane_version";
constexpr size_t kLargestRecord = 4096;

class ReadOnlyFile {
public:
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
        return fd >= 0 && ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    }

private:
    int fd;
};

// The content of the version section of an ELF file of one word size.
template <class Header, class SectionHeader>
bool ReadVersionSection(const ReadOnlyFile& file, Buffer& record)
{
    Header header{};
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
        char name[sizeof kVersionSection] = {};
        if (!sectionAt(i, section) || !file.ReadAt(names.sh_offset + section.sh_name, name, sizeof name))
            return false;
        if (std::memcmp(name, kVersionSection, sizeof name) != 0)
            continue;
        if (section.sh_size > kLargestRecord)
            return false;
        record = Buffer(static_cast<size_t>(section.sh_size));
        return record.empty() || file.ReadAt(section.sh_offset, record.data(), record.size());
    }
    return false;
}

Buffer ReadVersionRecord(const char* fileName)
{
    ReadOnlyFile file(fileName);
    unsigned char ident[EI_NIDENT] = {};
    Buffer record;
    if (!file.ReadAt(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return record;
    bool found = ident[EI_CLASS] == ELFCLASS64 ? ReadVersionSection<Elf64_Ehdr, Elf64_Shdr>(file, record)
                                               : ReadVersionSection<Elf32_Ehdr, Elf32_Shdr>(file, record);
    return found ? record : Buffer();
}

std::uint32_t BigEndianAt(const Buffer& block, size_t offset)
{
    return std::uint32_t(block.At(offset)[0]) << 24 | std::uint32_t(block.At(offset)[1]) << 16 |
           std::uint32_t(block.At(offset)[2]) << 8 | std::uint32_t(block.At(offset)[3]);
}

// Minor numbers count hundredths: 5 is ".05", 50 ".5", 0 ".0".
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

Version::Version(const char* libraryName)
{
    void* library = libraryName ? dlopen(libraryName, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!library)
        return;
    using GetVersion = int (*)(LibraryVersionInfo*);
    if (auto getVersion = reinterpret_cast<GetVersion>(dlsym(library, "DllGetVersion"))) {
        LibraryVersionInfo info{};
        info.size = sizeof info;
        if (getVersion(&info) == 0) {
            major = static_cast<int>(info.major);
            minor = static_cast<int>(info.minor);
            build = static_cast<int>(info.build);
        }
    } else if (link_map* module = nullptr; dlinfo(library, RTLD_DI_LINKMAP, &module) == 0 && module && module->l_name) {
        ReadProductVersion(ReadVersionRecord(module->l_name));
    }
    dlclose(library);
}

bool Version::ReadProductVersion(const Buffer& block)
{
    if (block.size() < 17)
        return false;
    major = static_cast<int>(BigEndianAt(block, 0));
    minor = static_cast<int>(BigEndianAt(block, 4));
    revision = static_cast<int>(BigEndianAt(block, 8));
    build = static_cast<int>(BigEndianAt(block, 12));
    String product(reinterpret_cast<const char*>(block.At(16)), block.size() - 16);
    product.TrimAtNul();
    return !product.empty() && (major || minor || revision || build);
}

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
    return std::tie(major, minor, revision, build) > std::tie(other.major, other.minor, other.revision, other.build);
}

bool Version::operator==(const Version& other) const
{
    return std::tie(major, minor, revision, build) == std::tie(other.major, other.minor, other.revision, other.build);
}

}  // namespace Util
