#pragma once

// Invented maker data of the maintenance protocol: the answer to a product's
// challenge, the memory areas, the product error texts, the rate codes and the
// model groups that decide block numbering and how command mode is probed.
// Real products need the maker's own challenge function in place of ours.

#include <array>
#include <cstdint>
#include <optional>

namespace Maintenance {

// The two response bytes a product checks before every command.
std::array<unsigned char, 2> ChallengeResponse(unsigned char first, unsigned char second);

struct MemoryArea {
    std::uint16_t code;
    const char* name;  // distinct and usable as a file name
};
constexpr int areaCount = 13;
// Null for an index outside 0..12.
const MemoryArea* FindArea(int index);

// "unspecified error" .. "access permissions violation" for codes 0..14, else null.
const char* ProductErrorText(int code);

// The sector protocol's 3-byte code of a rate; none for a rate it lacks.
std::optional<std::array<unsigned char, 3>> SectorRateCode(int rate);

// Model groups by model number and name.
bool UsesSectorProtocol(const char* modelName, int modelNumber);
enum class CommandModeProbe { Prompt, Bn0, Identify };
CommandModeProbe ProbeFor(int modelNumber);

// The older Brisca boot-loader code that the link reads as the Hovan's.
constexpr const char* olderBriscaCode = "B2H";
constexpr const char* hovanCode = "HVN";

}  // namespace Maintenance
