#pragma once

// The byte budget of the caches that make loading a definition file again
// cheap: the parsed files (ParsedDefinitions, counted by the heap their text and trees hold) and the
// recordings of loads (DefinitionRecordings, counted by the copies they keep).
// Together they hold at most the budget: a recording that would pass it makes
// the oldest recordings go, a parsed file that would pass it empties both.

#include <cstddef>

namespace DefinitionCaches {

inline constexpr std::size_t kDefaultBudgetBytes = std::size_t{16} << 20;

void SetBudget(std::size_t bytes);
std::size_t GetBudget();
// What the two caches hold now.
std::size_t HeldBytes();

}  // namespace DefinitionCaches
