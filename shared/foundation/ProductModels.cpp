#include "foundation/ProductModels.h"

#include <iterator>

namespace Util::ProductModels {
namespace {

const ModelCode kModelNames[] = {
    // Surround controllers and processors.
    {"KLV30", "Kalvo 30"},
    {"KLV40", "Kalvo 40"},
    {"KLV61", "Kalvo 61"},
    {"KLV61R", "Kalvo 61R"},
    {"KLV62", "Kalvo 62"},
    {"TAV50", "Tavin 50"},
    {"TAV60", "Tavin 60"},
    {"TAV80", "Tavin 80"},
    {"HOVAN", "Hovan"},
    {"HOVAN2", "Hovan II"},
    {"HOVANP", "Hovan Plus"},
    {"MRT6", "Mirta 6"},
    {"MRT8", "Mirta 8"},
    {"MRT8S", "Mirta 8S"},
    {"SRV3", "Sorvek 3"},
    {"SRV5", "Sorvek 5"},
    {"VEXA", "Vexa"},
    {"GRL3", "Grelt 3"},
    {"GRL4", "Grelt 4"},
    // Tuners, disc players and other sources.
    {"FLV10", "Falvo 10"},
    {"FLV20", "Falvo 20"},
    {"FLV20T", "Falvo 20T"},
    {"FLV20TDB", "Falvo 20TDB"},
    {"LRV5", "Lurvo 5"},
    {"LRV7", "Lurvo 7"},
    {"LRV9", "Lurvo 9"},
    {"JLT11", "Jultz 11"},
    {"JLT12", "Jultz 12"},
    {"CND35", "Cindro 35"},
    {"CND45", "Cindro 45"},
    {"PELLO", "Pello"},
    // Amplifiers.
    {"KMR22", "Kemro 22"},
    {"KMR24", "Kemro 24"},
    {"BRALO", "Bralo"},
    {"MAVET", "Mavet"},
    {"ISTREL", "Istrel"},
    // Codes that early firmware answered.
    {"KALVO61", "Kalvo 61"},
    {"TAVIN50", "Tavin 50"},
    {"TAVIN60", "Tavin 60"},
    {"MIRTA6", "Mirta 6"},
    {"LURVO5", "Lurvo 5"},
    {"FALVO10", "Falvo 10"},
};

const char* const kListA[] = {
    "Kalvo 30", "Kalvo 40", "Kalvo 61", "Kalvo 61R", "Tavin 50", "Tavin 60", "Hovan",    "Hovan II",
    "Mirta 6",  "Mirta 8",  "Sorvek 3", "Grelt 3",   "Falvo 10", "Falvo 20", "Falvo 20T", "Lurvo 5",
    "Lurvo 7",  "Jultz 11", "Cindro 35", "Kemro 22", "Bralo",    "Mavet",    "Pello",     "Istrel",
    "QNR",
};

const char* const kListB[] = {
    "Kalvo 62", "Tavin 80", "Hovan Plus", "Mirta 8S", "Sorvek 5", "Vexa",
    "Grelt 4",  "Lurvo 9",  "Jultz 12",   "Cindro 45", "Kemro 24",
};

const char* const kNumberless[] = {"Pello", "Bralo", "Mavet", "Istrel"};

const int kSuffixCompared[] = {61, 8, 20};

static_assert(std::size(kListA) <= 64 && std::size(kListB) <= 21);

}  // namespace

std::span<const ModelCode> ModelNameTable()
{
    return kModelNames;
}

std::span<const char* const> MaskListA()
{
    return kListA;
}

std::span<const char* const> MaskListB()
{
    return kListB;
}

const char* CodeModelFamily()
{
    return "QNR";
}

std::span<const char* const> NumberlessModels()
{
    return kNumberless;
}

std::span<const int> SuffixComparedNumbers()
{
    return kSuffixCompared;
}

SuffixVariant EquivalentSuffixes()
{
    return {"T", "TDB"};
}

}  // namespace Util::ProductModels
