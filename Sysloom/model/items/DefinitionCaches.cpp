/*
 * Keeps one budget for both caches in an atomic, so threads can read and set it without a lock;
 * setting it evicts nothing here.
 */
#include "model/items/DefinitionCaches.h"

#include "model/items/DefinitionRecording.h"
#include "model/items/ParsedDefinitions.h"

#include <atomic>

namespace DefinitionCaches {

namespace {

std::atomic<std::size_t> budget = kDefaultBudgetBytes;

}  // namespace

void SetBudget(std::size_t bytes)
{
    budget = bytes;
}

std::size_t GetBudget()
{
    return budget;
}

std::size_t HeldBytes()
{
    return ParsedDefinitions::KeptBytes() + DefinitionRecordings::KeptBytes();
}

}  // namespace DefinitionCaches
