#pragma once

// Writes zip archives for the tests with minizip's zip functions: ordinary
// entries, Unix modes and types, and raw entries whose CRC or sizes lie.

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace TestZip {

struct Entry {
    Entry(std::string name, std::string data, unsigned unixMode = 0, std::optional<std::uint32_t> crc = {},
          std::optional<std::uint64_t> uncompressedSize = {}, std::optional<std::uint64_t> compressedSize = {})
        : name(std::move(name)), data(std::move(data)), unixMode(unixMode), crc(crc),
          uncompressedSize(uncompressedSize), compressedSize(compressedSize)
    {
    }

    std::string name;
    std::string data;
    unsigned unixMode = 0;  // with type bits; 0: written as a non-Unix entry
    // Raw stored entries: what the directory claims.
    std::optional<std::uint32_t> crc;
    std::optional<std::uint64_t> uncompressedSize;
    std::optional<std::uint64_t> compressedSize;  // only to mark a "deflated" raw entry
};

inline Entry File(std::string name, std::string data, unsigned mode = 0)
{
    return Entry(std::move(name), std::move(data), mode ? (S_IFREG | mode) : 0u);
}

// 1 January 2021 10:20:30, as a DOS date and time.
inline constexpr std::uint32_t fixedDosDate = ((2021 - 1980) << 25) | (1 << 21) | (1 << 16) | (10 << 11) | (20 << 5) | 15;

inline void Write(const std::filesystem::path& archive, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + archive.string());
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = fixedDosDate;
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        const uLong madeBy = entry.unixMode ? (3u << 8) | 20 : 20;
        const bool raw = entry.crc || entry.uncompressedSize;
        const int method = entry.compressedSize ? Z_DEFLATED : (raw ? 0 : Z_DEFLATED);
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    raw ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0) != ZIP_OK)
            throw std::runtime_error("cannot add " + entry.name);
        zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        if (raw) {
            const std::uint32_t realCrc =
                static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                                 static_cast<uInt>(entry.data.size())));
            zipCloseFileInZipRaw64(zip, entry.uncompressedSize.value_or(entry.data.size()), entry.crc.value_or(realCrc));
        } else {
            zipCloseFileInZip(zip);
        }
    }
    zipClose(zip, nullptr);
}

}  // namespace TestZip
