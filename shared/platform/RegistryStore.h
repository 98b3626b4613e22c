#pragma once

// Reading and changing a hive file: readers see one complete file without
// locking; a change re-reads the file under the hive's exclusive lock, applies
// itself and writes the result atomically when anything changed.

#include "platform/RegistryText.h"

#include <functional>

namespace Platform::RegistryStore {

// The hive as it is now; empty when its file is missing or damaged (a damaged
// file is reported and set aside). Failure to read an existing file sets errno
// and answers false.
bool Read(RegistryHive hive, RegistryText::Key& root);

// Runs change on the current hive under the lock. change answers whether it
// changed anything, or throws ChangeRefused with an errno value to give up.
// Answers false with errno set when the change was refused or the hive could
// not be read or written.
struct ChangeRefused {
    int error;
};
bool Change(RegistryHive hive, const std::function<bool(RegistryText::Key& root)>& change);

void Warn(const std::string& message);

}  // namespace Platform::RegistryStore
