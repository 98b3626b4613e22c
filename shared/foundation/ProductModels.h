#pragma once

// The maker's product range as the products name themselves: the codes they
// answer to "ID", the model names those codes stand for, the model lists whose
// positions make the model mask of the simulation files, and the few models
// that answer without a model number. The product catalogue extends this data;
// it does not repeat it.

#include <span>

namespace Util::ProductModels {

struct ModelCode {
    const char* code;  // as a product answers it, hyphens removed
    const char* name;  // the model name
};

// Searched in order; the first row whose code equals a name exactly wins.
std::span<const ModelCode> ModelNameTable();

// Mask bit n stands for entry n of list A, bit 64 + n for entry n of list B.
std::span<const char* const> MaskListA();
std::span<const char* const> MaskListB();

// The family that answers with its three-letter code instead of a model number.
const char* CodeModelFamily();

// Models that answer with a name but no number (besides the Hovan family,
// whose names all begin with "H", and the code-model family).
std::span<const char* const> NumberlessModels();

// Model numbers shared by variants that only the suffix tells apart.
std::span<const int> SuffixComparedNumbers();

// A one-letter suffix of a mask entry that also stands for a longer variant
// suffix that begins with it.
struct SuffixVariant {
    const char* entrySuffix;
    const char* answerSuffix;
};
SuffixVariant EquivalentSuffixes();

}  // namespace Util::ProductModels
