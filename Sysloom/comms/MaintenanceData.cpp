/*
 * Answers the lookups of the maintenance protocol from constant tables and computes the two
 * response bytes from a challenge. Nothing here keeps state. A miss comes back as null, as an
 * empty optional or as the Identify probe, and the caller decides whether that is an error.
 */
#include "comms/MaintenanceData.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Maintenance {

std::array<unsigned char, 2> ChallengeResponse(unsigned char first, unsigned char second)
{
    // A fixed mix of the two bytes: every challenge has its own answer.
    unsigned sum = (first * 0x9Du + second * 0x3Bu + 0x5Au) & 0xFF;
    // Both results keep only their low byte. The challenge 01 02 gives 0x9D + 0x76 + 0x5A = 0x16D,
    // so 6D, and 0xA4 + 4 + 0 = A8.
    unsigned mixed = ((first ^ 0xA5u) + (second << 1) + (first >> 3)) & 0xFF;
    return {static_cast<unsigned char>(sum), static_cast<unsigned char>(mixed)};
}

namespace {

// Callers name an area by its position here, so the order must stay. The code cannot serve as a
// key: 0xDB0C stands at positions 3 and 8.
constexpr MemoryArea areas[areaCount] = {
    {0x0001, "Flash"},        {0x0002, "RAM"},          {0x0003, "EEPROM"},
    {0xDB0C, "TavinDspC"},    {0xDB10, "TavinDspD"},    {0xCC88, "TavinDspE"},
    {0xCC90, "TavinDspF"},    {0x1300, "TunerModule"},  {0xDB0C, "BriscaDspC"},
    {0x1F20, "BriscaDspD"},   {0x1F50, "BriscaDspE"},   {0x1F60, "BriscaDspF"},
    {0x0007, "TavinCardArea"},
};

// The product's error code is the index, so a text may change but not move.
constexpr const char* errorTexts[] = {
    "unspecified error",        "bad command",          "bad start sector number",
    "bad number of sectors",    "bad authentication",   "command not acknowledged",
    "unexpected timeout",       "problem entering maintenance mode",
    "bad area number",          "bad offset into area", "bad memory segment number",
    "granularity violation",    "too much data provided for request",
    "hardware fault",           "access permissions violation",
};

struct RateCode {
    int rate;
    std::array<unsigned char, 3> code;
};
constexpr RateCode rateCodes[] = {
    {2400, {0x04, 0x02, 0xFF}},   {4800, {0x05, 0x02, 0xFF}},   {9600, {0x06, 0x02, 0xFF}},
    {14400, {0x06, 0x06, 0xFF}},  {19200, {0x07, 0x02, 0xFF}},  {28800, {0x07, 0x06, 0xFF}},
    {38400, {0x08, 0x02, 0xFF}},  {57600, {0x08, 0x06, 0xFF}},  {115200, {0x09, 0x06, 0xFF}},
    {230400, {0x0A, 0x06, 0xFF}}, {460800, {0x0B, 0x06, 0xFF}}, {921600, {0x0C, 0x06, 0xFF}},
};

// Model numbers of the sector-protocol family besides the Vexa.
constexpr int sectorModels[] = {44, 46, 48, 64};
// Models that show a "." prompt once they run (eight) and those that answer
// "BN0" (nine); every other model is probed with "ID".
constexpr int promptModels[] = {20, 21, 22, 25, 26, 27, 28, 29};
constexpr int bn0Models[] = {50, 51, 52, 53, 55, 56, 57, 58, 59};

template <std::size_t N>
bool Contains(const int (&list)[N], int value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

}  // namespace

const MemoryArea* FindArea(int index)
{
    return index >= 0 && index < areaCount ? &areas[index] : nullptr;
}

const char* ProductErrorText(int code)
{
    return code >= 0 && code < int(std::size(errorTexts)) ? errorTexts[code] : nullptr;
}

std::optional<std::array<unsigned char, 3>> SectorRateCode(int rate)
{
    for (const RateCode& row : rateCodes)
        if (row.rate == rate)
            return row.code;
    return std::nullopt;
}

bool UsesSectorProtocol(const char* modelName, int modelNumber)
{
    // The name needs only to begin with "Vexa"; the other models go by number. A null name is not
    // allowed.
    return std::string_view(modelName).starts_with("Vexa") || Contains(sectorModels, modelNumber);
}

CommandModeProbe ProbeFor(int modelNumber)
{
    // Model 20 gives Prompt and 50 gives Bn0, while 54 is in neither list and gives Identify.
    if (Contains(promptModels, modelNumber))
        return CommandModeProbe::Prompt;
    if (Contains(bn0Models, modelNumber))
        return CommandModeProbe::Bn0;
    return CommandModeProbe::Identify;
}

}  // namespace Maintenance
