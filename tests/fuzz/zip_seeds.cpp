// Makes the zip target's seeds with minizip's writer: plain, stored and
// deflated entries, folders, Unix modes, a link, a name that climbs, and an
// empty archive.
//   fuzz_zip_seeds OUTPUT-FOLDER

#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ZipSeeds {

namespace {

// Describes one archive entry; Write turns a list of them into a zip file, and Main calls it once
// per seed archive. An entry that gives only a name and data is deflated and carries no Unix mode.
// Main answers 0 when every archive was written, 1 when one failed and 2 for a wrong argument
// count.
struct Entry {
    std::string name;
    std::string data;
    unsigned unixMode = 0;
    int method = Z_DEFLATED;
};

bool Write(const std::filesystem::path& archive, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const Entry& entry : entries) {
        zip_fileinfo info {};
        // Unix modes live in the upper 16 bits of the external attributes; the lower 16 stay zero
        // here.
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        // The high byte 3 marks the entry as made on Unix, which tells a reader that the mode
        // above counts; 20 is zip version 2.0. Without a mode the high byte stays 0.
        const uLong madeBy = entry.unixMode ? (3u << 8) | 20 : 20;
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                madeBy, 0, 0);
        zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

}  // namespace

int Main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    // The && chain stops at the first archive that fails, so later ones are then not written. A
    // link's data is its target path.
    const bool written =
        Write(output / "plain.zip", {{"bin/tool", "#!/bin/sh\necho tool\n", S_IFREG | 0755},
                                     {"doc/read me.txt", std::string(300, 'r')},
                                     {"stored.txt", "stored", 0, 0}}) &&
        Write(output / "folders.zip", {{"docs/", "", S_IFDIR | 0755}, {"docs\\sub\\a.txt", "a"}}) &&
        Write(output / "hostile.zip", {{"../escape", "x"}, {"link", "/etc/passwd", S_IFLNK | 0777},
                                       {"/absolute", "y"}, {"C:\\drive", "z"}}) &&
        Write(output / "empty.zip", {});
    return written ? 0 : 1;
}

}  // namespace ZipSeeds
