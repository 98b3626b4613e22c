#pragma once

// Util::File: the report stream over a file descriptor. Opens a path in one of
// five modes (the open-mode flags of Util::Stream), optionally creating missing
// folders or deleting the file when it is closed; reads and writes at the
// stream's position; keeps a process-wide table of open files so that an
// operation that was stopped can close what it left open.
//
// A file opened in mode CREATE over an existing regular file is written to a new
// file beside it, which takes the old one's name only when the writer commits
// it (Commit): closing it otherwise drops what was written and leaves the old
// file as it was. Where its folder takes no new file, the file is rewritten in
// place, its old content kept in a copy elsewhere meanwhile and put back unless
// the writer commits (platform/InPlaceFile.h); a full disk or quota, or a
// process out of files, makes the open fail with the old file untouched. Opening an existing XML or XHTML file for
// writing continues the document: no second head is written, and XHTML output
// goes in front of the closing body tag (or at the end when there is none).

#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "platform/BoundedFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace Platform {
class AtomicFile;
class InPlaceFile;
}

namespace Util {

class File : public Stream {
public:
    // A file stream with no descriptor.
    File();
    // Constructs and opens; throws as Open does.
    File(const String& path, unsigned flags);
    // Binds a standard descriptor (0, 1 or 2; -1 for none).
    File(int descriptor, unsigned flags);
    ~File() override;

    // Throws Util::DerivedException<Util::Exception> "Cannot open|create|update
    // <path>.\n<reason>" on failure; the file is then closed.
    virtual void Open(const String& path, unsigned flags);
    // Opens a new, empty file in the temporary folder (FileName::MakeTemporary
    // creates it, exclusively) for reading and writing; it is deleted when the
    // stream closes.
    void OpenTemporary(const char* extension = nullptr, const char* namePart = nullptr);
    // Print and Write that first clear a progress line showing on a console.
    virtual void PrintText(const char* text);
    virtual void WriteBytes(const void* bytes, std::size_t count);

    bool IsOpen() const override;
    bool IsTerminal() const;
    // "<stdin>", "<stdout>", "<stderr>", or the full path given at Open.
    FileName GetName() const;
    // "OPEN", "CREATE", "CREATE(NOCLOBBER)", "UPDATE" or "UPDATE_EXISTING",
    // followed by "|CREATE_DIRECTORIES" and "|DELETE_ON_CLOSE" when set.
    String GetModeText() const;
    std::uint64_t GetSize() const { return GetByteSize(); }

    void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead) override;
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;
    // The file ends at the current position.
    void Truncate() override;
    // Writes what is pending, flushes the file to the disk and closes it; a
    // file that replaces another takes its place. Throws
    // Util::DerivedException<Util::Exception> "Cannot write <path>.\n<reason>"
    // (telling what became of the old file) when any of it failed, or when a
    // write failed before; the old file then stays as it was. The file is
    // closed afterwards either way. Copies of the file that earlier rewrites,
    // which did not finish, kept (platform/InPlaceFile.h) are named no more once
    // it is written whole; a warning on the current stream says so once.
    void Commit();
    // Never throws. A file that replaces another and was not committed is
    // dropped, the old file left (or put back) as it was; an old file that
    // could not be put back is reported as an error on the current stream.
    void Close() override;
    void Reset() override;

    // On a console with a progress line showing, blanks it out.
    void ClearProgressLine();
    // Whether this is an open console, where progress lines show.
    bool ShowsProgressLines() const;
    // Shows a progress line on a console (without a line end) in place of the
    // previous one; false, showing nothing, when this is not an open console.
    bool ShowProgressLine(const String& line);

    // The number the next opened file receives.
    static unsigned GetOpenCounter();
    // Closes every open file whose open number is not less than sequence.
    static void CloseFilesOpenedSince(unsigned sequence);

    // The calling thread's standard files.
    static File& StandardInput();   // "<stdin>"
    static File& StandardOutput();  // "<stdout>"
    static File& StandardError();   // "<stderr>"

private:
    void OpenDescriptor(const FileName& fullPath, unsigned mode);
    void OpenReplacement(const FileName& fullPath);
    bool RewriteAbandoned() const;
    String RewriteOutcome() const;
    // Puts the old content of a file rewritten in place back; answers the
    // line that tells what became of it (empty when nothing was abandoned).
    String AbandonRewrite();
    // Closes the file, committing it or not; answers what went wrong (empty
    // when nothing did).
    String CloseAndTell(bool commit);
    String CloseDescriptor(bool commit);
    void TellSettled(const std::vector<std::filesystem::path>& copies) const;
    String CloseRewrite(bool commit);
    void ContinueDocument();
    void Register();
    void Unregister();
    [[noreturn]] void ThrowDeviceError(const char* what, const String& outcome = {}) const;

    int descriptor = -1;
    int progressLineLength = 0;
    std::uint64_t deviceOffset = 0;
    unsigned openSequence = 0;
    // Set while a file in mode CREATE replaces an existing one: through a file
    // beside it, or in place where its folder takes no new file.
    std::unique_ptr<Platform::AtomicFile> replacement;
    std::unique_ptr<Platform::InPlaceFile> rewrite;
    bool writeFailed = false;
};

// The whole of a file from outside the program, read through the one bounded
// opener (platform/BoundedFile.h): throws Util::Exception with its refusal, or
// with the system's reason when it cannot be opened or read.
String ReadFileText(const String& path, const Platform::FileKind& kind);

}  // namespace Util
