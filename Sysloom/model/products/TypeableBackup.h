#pragma once

// Backup files of a product's stored-type region: everything a rewrite read
// before it erased the region, so that a rewrite that fails half way can be
// undone (CTypeable::RestoreBackup). They live in the per-user data folder
// ("Type backups", mode 0600), named by model code, serial number and UTC time;
// the ten newest of each product are kept.
//
// File: the line "Orvane user-type backup 1", then 32-bit little-endian type
// size, type count (0 to 12) and document count (0 to 13), the 694-byte
// directory, the 507-byte FDI header, the user types, and each document as a
// 32-bit length (at most 32767) and its bytes.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <array>
#include <filesystem>

struct TypeBackup {
    int typeSize = 0;
    std::array<unsigned char, 694> directory{};
    std::array<unsigned char, 507> header{};
    Util::Vector<Util::Buffer> types;
    Util::Vector<Util::Buffer> documents;
};

namespace TypeBackups {

constexpr int keptPerProduct = 10;

std::filesystem::path Folder();
// Writes the backup atomically and removes the product's older ones beyond
// the ten newest. Answers the file written.
std::filesystem::path Write(const TypeBackup& backup, const Util::String& modelCode, const Util::String& serialNumber);
// Throws Util::Exception naming the file when it cannot be read or is not a
// whole backup.
TypeBackup Read(const std::filesystem::path& file);

}  // namespace TypeBackups
