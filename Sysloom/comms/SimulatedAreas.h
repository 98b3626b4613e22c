#pragma once

// The files that stand in for a simulated product's memory areas: one file per
// area in a folder of the simulated model's own in the user's data folder
// ("simulation/<model>"), area 0 optionally a firmware image named by the user. Area 0's file begins with a 32-byte header and then
// holds flash from the flash base on; other areas' files hold the area from
// offset 0. Unwritten flash reads 0xFF, other unwritten bytes 0x00. The first
// 32 bytes written to the settings area (2) reach the card area (12) too, as
// a Tavin keeps them there.

#include "foundation/ProductID.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace Simulation {

struct Settings {
    Util::String identity;  // on while not empty
    std::uint32_t flashBase = 0;
    int flashLayout = 0;
    std::filesystem::path firmwareImage;  // area 0's file when not empty
};

// No area file grows past this.
constexpr std::int64_t maxAreaBytes = 16 * 1024 * 1024;

class Areas {
public:
    Areas() = default;
    ~Areas() { Close(); }
    Areas(const Areas&) = delete;
    Areas& operator=(const Areas&) = delete;

    // The file of an area under these settings.
    static std::filesystem::path FileName(const Settings& settings, int area);

    // Opens (creating) every area file and writes area 0's header. A firmware
    // image that is neither new, empty nor marked as ours is refused.
    void Open(const Settings& settings, const Util::ProductID& identity);
    void Close();
    bool IsOpen() const;

    // Reads count bytes at an area offset (a flash address for area 0); the
    // file grows with fill bytes to cover the range. Answers the bytes read.
    int Read(int area, std::uint32_t offset, void* buffer, int count);
    void Write(int area, std::uint32_t offset, const void* data, int count);

private:
    std::int64_t Position(int area, std::uint32_t offset, int count);
    void Extend(int area, std::int64_t size);

    Settings settings;
    std::FILE* files[13] = {};
};

}  // namespace Simulation
