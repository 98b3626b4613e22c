/*
 * Chooses how a writer that opens files by name may replace a target, then completes or undoes the
 * replacement. Begin tries a new file beside the target first and falls back to rewriting in
 * place; at most one of the two helpers is held, and Finish acts on whichever it is. With neither
 * held, the writer works on the target directly and Finish just returns its argument.
 */
#include "platform/NamedReplacement.h"

#include "platform/AtomicFile.h"
#include "platform/InPlaceFile.h"

#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

std::optional<NamedReplacement> NamedReplacement::Begin(const std::filesystem::path& target)
{
    NamedReplacement replacement;
    std::error_code error;
    // Links are resolved first, so the file a link leads to is replaced and the link itself stays.
    const std::filesystem::path file = std::filesystem::weakly_canonical(target, error);
    if (error)
        return std::nullopt;
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    if (exists && (!S_ISREG(info.st_mode) || ::access(file.c_str(), W_OK) != 0)) {
        // A device, or a file the writer will be refused as it stands.
        replacement.written_ = file;
        return replacement;
    }
    try {
        replacement.beside_ = std::make_unique<AtomicFile>(file);
        replacement.written_ = replacement.beside_->TemporaryPath();
        return replacement;
    } catch (const std::system_error& failure) {
        // Rewriting in place needs an existing file, and an error such as a full disk must not
        // lead to emptying it.
        if (!exists || !FolderTakesNoNewFile(failure.code().value()))
            return std::nullopt;
    }
    try {
        replacement.inPlace_ = std::make_unique<InPlaceFile>(file);
        replacement.written_ = file;
        return replacement;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

NamedReplacement::NamedReplacement(NamedReplacement&&) noexcept = default;
NamedReplacement& NamedReplacement::operator=(NamedReplacement&&) noexcept = default;

NamedReplacement::~NamedReplacement()
{
    Finish(false);
}

bool NamedReplacement::Finish(bool whole)
{
    try {
        if (beside_) {
            if (whole)
                beside_->Commit();
            else
                beside_->Discard();
        } else if (inPlace_) {
            if (whole)
                inPlace_->Commit();
            else
                inPlace_->Discard();
        }
    } catch (const std::system_error&) {
        whole = false;
    }
    // With both helpers gone, the Finish(false) in the destructor has nothing left to undo after a
    // commit.
    beside_.reset();
    inPlace_.reset();
    return whole;
}

}  // namespace Platform
