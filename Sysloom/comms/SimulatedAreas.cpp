/*
 * Keeps a simulated product's memory in ordinary files, which stay open from Open to Close. Open
 * also checks the flash file's mark and then writes its header afresh from the settings. Read and
 * Write both go through Position, which checks the range, grows the file to cover it and leaves
 * the file position at the first byte, so the transfer must follow at once. Failures leave as
 * Util::Exception.
 */
#include "comms/SimulatedAreas.h"

#include "comms/MaintenanceData.h"
#include "foundation/Exception.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace Simulation {

namespace {

constexpr int headerSize = 32;
constexpr unsigned char formatMark = 0xDE;
// A Tavin keeps the first bytes of its settings in its card area too, where
// a fetch of its current settings reads them back.
constexpr int settingsArea = 2, cardArea = 12, cardAreaSettingsBytes = 32;

[[noreturn]] void Fail(const Util::String& text)
{
    throw Util::Exception(text.c_str());
}

// Errors are only collected in the error code, not reported: a folder that could not be made shows
// when a file in it fails to open.
std::filesystem::path PrivateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return folder;
}

// Each simulated product keeps its memory in a folder of its own, named by its
// model: a store into one leaves what another holds alone, and a product met
// for the first time starts with empty memory.
std::filesystem::path ProductFolder(const Util::String& identity)
{
    std::string name = Util::ProductID(identity).GetModelName().c_str();
    // Replacing separators and dots keeps the folder directly under "simulation": a model "A/B 1"
    // gets "A_B_1".
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_')
            ch = '_';
    // An empty name would make the "simulation" folder itself the product's folder.
    if (name.empty())
        name = "product";
    const std::filesystem::path simulation = PrivateFolder(Platform::UserDataFolder() / "simulation");
    return PrivateFolder(simulation / name);
}

// Lowest byte first: 0x1234 in 2 bytes is stored as 34 12. At most 8 bytes, since a wider shift is
// undefined.
void PutLittle(unsigned char* at, unsigned long long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Leaves the file position at the end, which Extend relies on to append.
std::int64_t SizeOf(std::FILE* file)
{
    std::fseek(file, 0, SEEK_END);
    return std::ftell(file);
}

}  // namespace

// The area must be a known one, because the result of FindArea is used without a test.
std::filesystem::path Areas::FileName(const Settings& settings, int area)
{
    if (area == 0 && !settings.firmwareImage.empty())
        return settings.firmwareImage;
    const char* extension = area == 0 && settings.flashLayout != 0 ? ".ovf" : ".bin";
    return ProductFolder(settings.identity) / (std::string(Maintenance::FindArea(area)->name) + extension);
}

void Areas::Open(const Settings& newSettings, const Util::ProductID& identity)
{
    // Files of an earlier Open are let go first, since the loop below overwrites their pointers.
    Close();
    settings = newSettings;
    for (int area = 0; area < Maintenance::areaCount; ++area) {
        std::filesystem::path name = FileName(settings, area);
        // "r+b" keeps what the file holds; "w+b" would empty it, so that comes second, to create a
        // file.
        std::FILE* file = std::fopen(name.c_str(), "r+b");
        if (!file)
            file = std::fopen(name.c_str(), "w+b");
        if (!file) {
            Close();
            Fail(Util::String::Format("Could not open the simulation file %s: %s", name.c_str(), std::strerror(errno)));
        }
        files[area] = file;
    }
    std::FILE* flash = files[0];
    std::int64_t size = SizeOf(flash);
    unsigned char mark = 0;
    // A file of 1 to 3 bytes has no mark to read; the mark stays 0 and the file is refused below.
    if (size > 3) {
        std::fseek(flash, 3, SEEK_SET);
        mark = static_cast<unsigned char>(std::fgetc(flash));
    }
    // Refusing comes before the header is written, so a foreign image keeps its bytes. An empty
    // file passes as new.
    if (size > 0 && mark != formatMark) {
        std::filesystem::path name = FileName(settings, 0);
        Close();
        Fail(Util::String::Format("%s is not a simulation flash file: its first 32 bytes are left as they are.",
                                  name.c_str()));
    }
    unsigned char header[headerSize] = {};
    header[0] = static_cast<unsigned char>(settings.flashLayout);
    header[1] = 1;
    header[3] = formatMark;
    Util::Vector<unsigned long long> descriptors = identity.GetMemoryAreas();
    // Three 8-byte descriptors, the last one ending exactly at byte 32. With fewer descriptors the
    // places left over stay zero.
    const int places[] = {4, 16, 24};
    for (std::size_t i = 0; i < 3 && i < descriptors.size(); ++i)
        PutLittle(header + places[i], descriptors[i], 8);
    std::fseek(flash, 0, SEEK_SET);
    if (std::fwrite(header, 1, headerSize, flash) != headerSize || std::fflush(flash) != 0)
        Fail(Util::String::Format("Could not write %s.", FileName(settings, 0).c_str()));
}

void Areas::Close()
{
    // Nulling each pointer makes a second call harmless; Open and the destructor both count on
    // that.
    for (std::FILE*& file : files)
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
}

bool Areas::IsOpen() const
{
    for (std::FILE* file : files)
        if (file)
            return true;
    return false;
}

void Areas::Extend(int area, std::int64_t size)
{
    std::FILE* file = files[area];
    std::int64_t current = SizeOf(file);
    if (current >= size)
        return;
    // Only the missing bytes are written, at the end where SizeOf left the position.
    std::vector<unsigned char> fill(static_cast<std::size_t>(size - current), area == 0 ? 0xFF : 0x00);
    if (std::fwrite(fill.data(), 1, fill.size(), file) != fill.size())
        Fail(Util::String::Format("Could not extend the simulation file of area %s.", Maintenance::FindArea(area)->name));
}

std::int64_t Areas::Position(int area, std::uint32_t offset, int count)
{
    const Maintenance::MemoryArea* known = Maintenance::FindArea(area);
    if (!known || area >= int(std::size(files)))
        Fail(Util::String::Format("Unknown memory area %d.", area));
    const char* name = known->name;
    if (!files[area])
        Fail("Port is not open.");
    // Widened to 64 bits so that adding the count cannot wrap round.
    std::int64_t position = offset;
    if (area == 0) {
        if (offset < settings.flashBase)
            Fail(Util::String::Format("Simulated %s has no byte at 0x%x: flash begins at 0x%x.", name, offset,
                                      settings.flashBase));
        // With flash base 0x1000, address 0x1010 lies 16 bytes into flash and so at file byte 48,
        // past the header.
        position = std::int64_t(offset) - settings.flashBase + headerSize;
    }
    // A range may end exactly at the limit. For area 0 the header counts towards it.
    if (position + count > maxAreaBytes)
        Fail(Util::String::Format("Simulated %s ends at 16 MiB: offset 0x%x and %d bytes lie beyond it.", name, offset,
                                  count));
    Extend(area, position + count);
    // Extend has moved the position to the end. The seek is also what C demands between writing to
    // and reading from the same stream.
    std::fseek(files[area], long(position), SEEK_SET);
    return position;
}

int Areas::Read(int area, std::uint32_t offset, void* buffer, int count)
{
    // The range exists once Position returns, so fewer bytes than asked for mean a failed read.
    Position(area, offset, count);
    return int(std::fread(buffer, 1, static_cast<std::size_t>(count), files[area]));
}

void Areas::Write(int area, std::uint32_t offset, const void* data, int count)
{
    Position(area, offset, count);
    if (std::fwrite(data, 1, static_cast<std::size_t>(count), files[area]) != std::size_t(count) ||
        std::fflush(files[area]) != 0)
        Fail(Util::String::Format("Could not write the simulation file of area %s.", Maintenance::FindArea(area)->name));
    // The product takes the new settings up into its card area, as it does
    // when it restarts after a store.
    if (area == settingsArea && offset < std::uint32_t(cardAreaSettingsBytes) && count > 0)
        Write(cardArea, offset, data, std::min(count, cardAreaSettingsBytes - int(offset)));
}

}  // namespace Simulation
