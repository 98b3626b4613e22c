/*
 * Flattens what a rewrite is about to erase into one byte string, stores it in a file named by
 * product and time, and parses it back for a restore. Write and Read are mirrors and must handle
 * the fields in the same order, since the types carry neither tag nor length. Reading goes through
 * one cursor that throws at the first piece that does not fit, so a caller gets a whole backup or
 * an exception. Pruning follows the write, so a write that throws removes no older backup.
 */
#include "model/products/TypeableBackup.h"

#include "foundation/Exception.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view backupMagic = "Orvane user-type backup 1\n";
constexpr const char* backupExtension = ".typebackup";
// Well above the largest file Read accepts: 12 types of 2048 bytes, 13 documents of 4 + 32767
// bytes, and the magic, counts, directory and header come to 451838 bytes.
constexpr std::size_t maxBackupBytes = 1024 * 1024;

// Least significant byte first, whatever the host's own order: 1024 (0x400) goes out as 00 04 00
// 00.
void PutNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

template <class Bytes>
void PutBytes(std::string& out, const Bytes& bytes)
{
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Letters, digits and '-' stay; anything else becomes '_', so that no text
// from the product changes where the file goes.
Util::String SafeNamePart(const Util::String& text)
{
    // The cast below is needed because isalnum is undefined for negative values. "12/34" becomes
    // "12_34".
    Util::String part = text.empty() ? Util::String("unknown") : text;
    for (char& ch : part)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-')
            ch = '_';
    return part;
}

// The fields have fixed widths, 7 ms being written as 007, so names sorted as text are sorted by
// time; Prune relies on that.
Util::String TimeText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return Util::String::Format("%s-%03d", text, static_cast<int>(millis));
}

void Prune(const std::filesystem::path& folder, const std::string& prefix)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.starts_with(prefix) && name.ends_with(backupExtension))
            files.push_back(entry.path());
    }
    // Returning here also keeps the subtraction below from wrapping round.
    if (files.size() <= static_cast<std::size_t>(TypeBackups::keptPerProduct))
        return;
    // Behind a shared prefix the oldest time sorts first. Cutting the last ten off the list leaves
    // the files to remove: of 13, the first 3.
    std::sort(files.begin(), files.end());
    files.resize(files.size() - TypeBackups::keptPerProduct);
    for (const auto& file : files)
        std::filesystem::remove(file, error);
}

// A cursor over the bytes behind the magic line. It refers to the caller's bytes and path without
// copying them, so both must outlive it.
class Reader {
public:
    Reader(std::string_view bytes, const std::filesystem::path& file) : bytes(bytes), file(file) {}

    std::uint32_t Number(std::uint32_t limit)
    {
        const std::string_view raw = Take(4);
        std::uint32_t value = 0;
        // Starts at the fourth byte, the most significant, and so undoes PutNumber.
        for (int index = 3; index >= 0; --index)
            value = (value << 8) | static_cast<unsigned char>(raw[static_cast<std::size_t>(index)]);
        if (value > limit)
            Fail();
        return value;
    }
    // The size out already has decides how many bytes are taken, so a buffer must be sized before
    // the call.
    template <class Bytes>
    void Into(Bytes& out)
    {
        const std::string_view raw = Take(out.size());
        std::copy(raw.begin(), raw.end(), out.begin());
    }
    void End() const
    {
        if (at != bytes.size())
            Fail();
    }
    [[noreturn]] void Fail() const
    {
        throw Util::Exception(
            Util::String::Format("\"%s\" is not a whole user-type backup.", file.string().c_str()).c_str());
    }

private:
    std::string_view Take(std::size_t count)
    {
        // The position never passes the end, so this subtraction cannot wrap.
        if (bytes.size() - at < count)
            Fail();
        const std::string_view part = bytes.substr(at, count);
        at += count;
        return part;
    }

    std::string_view bytes;
    const std::filesystem::path& file;
    std::size_t at = 0;
};

}  // namespace

namespace TypeBackups {

std::filesystem::path Folder()
{
    return Platform::UserDataFolder() / "Type backups";
}

std::filesystem::path Write(const TypeBackup& backup, const Util::String& modelCode, const Util::String& serialNumber)
{
    std::string out(backupMagic);
    PutNumber(out, static_cast<std::uint32_t>(backup.typeSize));
    PutNumber(out, static_cast<std::uint32_t>(backup.types.size()));
    PutNumber(out, static_cast<std::uint32_t>(backup.documents.size()));
    PutBytes(out, backup.directory);
    PutBytes(out, backup.header);
    // No length is written: Read takes typeSize bytes for each type, so each must have exactly
    // that size.
    for (const Util::Buffer& type : backup.types)
        PutBytes(out, type);
    for (const Util::Buffer& document : backup.documents) {
        PutNumber(out, static_cast<std::uint32_t>(document.size()));
        PutBytes(out, document);
    }

    const std::filesystem::path folder = Folder();
    Platform::EnsureFolder(folder, 0700);
    const std::string prefix = SafeNamePart(modelCode) + "-" + SafeNamePart(serialNumber) + "-";
    const std::string stem = prefix + TimeText();
    std::filesystem::path file = folder / (stem + backupExtension);
    // A second backup within the same millisecond gets "-2" instead of replacing the first.
    for (int copy = 2; std::filesystem::exists(file); ++copy)
        file = folder / (stem + "-" + std::to_string(copy) + backupExtension);
    Platform::WriteFileAtomically(file, out, 0600);
    Prune(folder, prefix);
    return file;
}

TypeBackup Read(const std::filesystem::path& file)
{
    std::string bytes;
    try {
        bytes = Platform::ReadBoundedFile(file.string(), {"user-type backup", maxBackupBytes});
    } catch (const Platform::FileRefused& refused) {
        // A refusal with error() set leaves bytes empty and ends in the general message below;
        // otherwise the refusal's own text is passed on.
        if (!refused.error())
            throw Util::Exception(refused.what());
    }
    if (bytes.empty())
        throw Util::Exception(
            Util::String::Format("The user-type backup \"%s\" cannot be read.", file.string().c_str()).c_str());
    if (!std::string_view(bytes).starts_with(backupMagic))
        Reader(bytes, file).Fail();
    Reader reader(std::string_view(bytes).substr(backupMagic.size()), file);
    TypeBackup backup;
    backup.typeSize = static_cast<int>(reader.Number(2048));
    if (backup.typeSize != 1024 && backup.typeSize != 2048)
        reader.Fail();
    const std::uint32_t typeCount = reader.Number(12);
    const std::uint32_t documentCount = reader.Number(13);
    reader.Into(backup.directory);
    reader.Into(backup.header);
    for (std::uint32_t index = 0; index < typeCount; ++index) {
        Util::Buffer type(static_cast<std::size_t>(backup.typeSize));
        reader.Into(type);
        backup.types.push_back(std::move(type));
    }
    for (std::uint32_t index = 0; index < documentCount; ++index) {
        // The length is checked against 32767 before the buffer is allocated, so a damaged number
        // cannot ask for gigabytes.
        Util::Buffer document(reader.Number(32767));
        reader.Into(document);
        backup.documents.push_back(std::move(document));
    }
    reader.End();
    return backup;
}

}  // namespace TypeBackups
