/*
 * Holds the fixed tables by which products are recognised and hands them out as views. ProductID
 * turns codes into names with the first table, then takes a model's mask bit from its position in
 * one of the two lists, so the order of those lists is part of the data. The remaining values
 * steer the comparison of names, numbers and suffixes.
 */
#include "foundation/ProductModels.h"

#include <iterator>

namespace Util::ProductModels {
namespace {

// Each model name is the code of the model's row in the product catalogue.
const ModelCode kModelNames[] = {
    // Surround controllers and processors.
    {"TAV40", "9TV40"},
    {"TAV60", "9TV60"},
    {"TAV80", "9TV80"},
    {"KLV30", "9KL30"},
    {"KLV40", "9KL40"},
    {"KLV41", "9KL41"},
    {"MRT10", "9MR10"},
    {"MRT10I", "9MR10i"},
    {"MRT30", "9MR30"},
    {"MRT50", "9MR50"},
    {"MRT60", "9MR60"},
    {"SRV10", "9SV10"},
    {"SRV20", "9SV20"},
    {"SRV30", "9SV30"},
    {"VEXA", "Vexa"},
    {"HOVAN10", "HVN10"},
    {"HOVAN11", "HVN11"},
    {"HOVAN12", "HVN12"},
    {"HOVAN13", "HVN13"},
    {"HOVAN14", "HVN14"},
    {"HOVAN15", "HVN15"},
    {"HOVAN16", "HVN16"},
    {"HOVAN17", "HVN17"},
    {"HOVAN18", "HVN18"},
    {"HOVAN22", "H2VN22"},
    {"HOVAN30", "HVX30"},
    {"PIREL20", "PIR20"},
    {"TESMO20T", "TSM20T"},
    {"TESMO25TR", "TSM25TR"},
    {"KEMRO22", "KMR22"},
    {"JULTZ11", "JLT11"},
    // Tuners, disc players and other sources.
    {"FALVO10", "FLV10"},
    {"FALVO20", "FLV20"},
    {"FALVOS30", "FLS30"},
    {"ISTREL40", "IST40"},
    {"OMBREL", "Ombrel"},
    {"GRELT3", "GRL3"},
    {"GRELT4", "GRL4"},
    {"LURVO15", "LR15"},
    {"LURVO27", "LR27"},
    {"LURVO39", "LR39"},
    {"CINDRO473", "CND473"},
    {"PELLO", "Pello"},
    {"MAVET", "Mavet"},
    {"MAVET2", "MVT2"},
    {"BRALO", "Bralo"},
    // Codes that early firmware answered.
    {"TAVIN40", "9TV40"},
    {"TAVIN60", "9TV60"},
    {"KALVO30", "9KL30"},
    {"MIRTA10", "9MR10"},
    {"LURVO5", "LR15"},
    {"FALVO1", "FLV10"},
    // Boot-loader product codes: three characters that the boot loader
    // answers in place of a model name.
    {"T40", "9TV40"},
    {"T60", "9TV60"},
    {"T80", "9TV80"},
    {"K30", "9KL30"},
    {"K40", "9KL40"},
    {"K41", "9KL41"},
    {"M10", "9MR10"},
    {"M1I", "9MR10i"},
    {"M30", "9MR30"},
    {"M50", "9MR50"},
    {"M60", "9MR60"},
    {"S10", "9SV10"},
    {"S20", "9SV20"},
    {"S30", "9SV30"},
    {"VXA", "Vexa"},
    {"HVN", "HVN10"},
    {"H22", "H2VN22"},
    {"HVX", "HVX30"},
    {"PIR", "PIR20"},
    {"KMR", "KMR22"},
    {"JLT", "JLT11"},
    {"I40", "IST40"},
    {"G03", "GRL3"},
    {"G04", "GRL4"},
};

// The index is the bit: "9TV40" at index 3 sets bit 3, the value 8. Inserting or moving an entry
// would change the bits of those after it, so a new model belongs at the end.
const char* const kListA[] = {
    "9KL30", "9KL40", "9KL41", "9TV40", "9TV60", "HVN10", "PIR20", "9MR10", "9MR10i", "9MR30",
    "9SV10", "GRL3", "FLV10", "FLV20", "FLS30", "LR15", "LR27", "JLT11", "CND473", "KMR22",
    "Bralo", "Mavet", "Pello", "IST40", "LDM",
};

// Counted from bit 64: "9TV80" has bit 64 and "TSM25TR" bit 77. A longer list A does not move
// these.
const char* const kListB[] = {
    "9TV80", "HVX30", "H2VN22", "9MR50", "9MR60", "9SV20", "9SV30", "Vexa", "GRL4", "LR39",
    "MVT2", "Ombrel", "TSM20T", "TSM25TR",
};

const char* const kNumberless[] = {"Pello", "Bralo", "Mavet", "Ombrel"};

// The Novra series all read as number 9; their suffixes tell them apart.
const int kSuffixCompared[] = {9, 20, 30};

// A 65th entry in list A would take bit 64, which is the first of list B.
static_assert(std::size(kListA) <= 64 && std::size(kListB) <= 21);

}  // namespace

// The views refer to static arrays and stay valid for the whole run; ModelNamesByCode relies on
// that for its keys.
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

// The same text must stand in a mask list for the family to get a bit, and IsCodeModel compares it
// with exactly three characters of the answer.
const char* CodeModelFamily()
{
    return "LDM";
}

std::span<const char* const> NumberlessModels()
{
    return kNumberless;
}

// For other numbers the first letter and the number suffice, so "TSM25" matches "TSM25TR".
std::span<const int> SuffixComparedNumbers()
{
    return kSuffixCompared;
}

// Lets "TSM20TDB" match the entry "TSM20T"; it works one way only, from entry to answer.
SuffixVariant EquivalentSuffixes()
{
    return {"T", "TDB"};
}

}  // namespace Util::ProductModels
