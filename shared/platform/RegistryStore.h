#pragma once

// Reading and changing a hive file: readers see one complete file without
// locking; a change re-reads the file under the hive's exclusive lock, applies
// itself and writes the result atomically when anything changed.

#include "platform/RegistryText.h"

#include <functional>
#include <memory>

namespace Platform::RegistryStore {

// The hive as it is now; empty when its file is missing or damaged (a damaged
// file is reported and set aside). Failure to read an existing file sets errno
// and answers null. A hive is parsed once and kept until its file changes
// (device, inode, size or modification time), so reading an unchanged hive
// costs one stat.
std::shared_ptr<const RegistryText::Key> Read(RegistryHive hive);

// Runs change on the current hive under the lock, re-reading the file there.
// The file is replaced atomically; a hive file that is a symbolic link has its
// target replaced, and the file keeps its mode. A hive without any write
// permission is left alone: the change is refused with EACCES and reported once. change answers whether it
// changed anything, or throws ChangeRefused with an errno value to give up.
// Answers false with errno set when the change was refused or the hive could
// not be read or written.
struct ChangeRefused {
    int error;
};
bool Change(RegistryHive hive, const std::function<bool(RegistryText::Key& root)>& change);

void Warn(const std::string& message);

// Removes the keys that hold neither a value nor a key (a key emptied so goes
// too), and a hive left with nothing loses its file and its lock file. Answers
// false with errno set when the hive could not be read or written.
bool RemoveEmptyKeys(RegistryHive hive);

}  // namespace Platform::RegistryStore
