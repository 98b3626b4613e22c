#pragma once

// Definition files as parsed documents, kept once read: making a product again
// (every product of a document that is opened again) reads its files but does
// not parse them anew. A file whose text has changed since is parsed again; a
// file that stat shows unchanged since a read long after its last change is not
// read again.

#include "foundation/XML.h"
#include "platform/BoundedFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace ParsedDefinitions {

// Far larger than any product's definitions.
inline constexpr Platform::FileKind kDefinitionFile{"definition file", std::uint64_t(16) << 20};

// The parsed file; throws Util::Exception as Util::XMLDoc::Load does.
// located, when given, is what a stat of path found just before: it stands
// for the file's state as the read begins, and a file that no longer has
// that state once read is read again as it is then.
std::shared_ptr<const Util::XMLDoc> Read(const std::filesystem::path& path, const struct stat* located = nullptr);
// Forgets the kept files (documents in use stay with their items), so that the
// next read of each parses it: what a program's first read of it costs.
void Forget();
// The files kept, in no particular order.
std::vector<std::filesystem::path> KeptFiles();
// The heap the kept files hold: their text and their parsed trees.
std::size_t KeptBytes();

}  // namespace ParsedDefinitions
