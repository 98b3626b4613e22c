/*
 * Puts a Stream on a file descriptor. Open chooses between a plain descriptor, a replacement that
 * is committed over the target, and a rewrite in place that keeps the old content; ReadAt and
 * WriteAt then move the bytes. A writer must finish with Commit, because Close, and the destructor
 * through it, discards a replacement or rewrite. Both end in CloseAndTell, which returns a problem
 * as text for Commit to throw and Close to report. A table of open files, guarded by a mutex, lets
 * CloseFilesOpenedSince close what was left open.
 */
#include "foundation/File.h"

#include "foundation/ErrorText.h"
#include "foundation/Exception.h"
#include "foundation/OwnerClosedFiles.h"
#include "foundation/XHTML.h"
#include "platform/AtomicFile.h"
#include "platform/InPlaceFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util {
namespace {

using FileError = DerivedException<Exception>;

constexpr int fileTableSize = 64;
constexpr std::size_t standardInputReadLimit = 10000;
constexpr char xhtmlBodyEnd[] = "    </body>";

// Guards the table, ownerClosed and openCounter. It is not recursive, so no File may be closed
// while it is held: Unregister takes it too.
std::mutex fileTableMutex;
// Indexed by descriptor. A file whose descriptor is 64 or higher has no slot, so
// CloseFilesOpenedSince does not find it.
File* fileTable[fileTableSize] = {};
std::set<const File*> ownerClosed;  // open files left to their owner
unsigned openCounter = 0;

const char* Verb(unsigned mode)
{
    switch (mode) {
    case Stream::OPEN:
        return "open";
    case Stream::CREATE:
    case Stream::CREATE_NOCLOBBER:
        return "create";
    default:
        return "update";
    }
}

const char* StandardName(int descriptor)
{
    switch (descriptor) {
    case 0:
        return "<stdin>";
    case 1:
        return "<stdout>";
    case 2:
        return "<stderr>";
    default:
        return "";
    }
}

// A regular file that a new one may safely replace through a renamed temporary
// file; anything else (a device, a file we may not write) is opened directly.
bool IsReplaceable(const FileName& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), W_OK) == 0;
}

}  // namespace

File::File() : Stream(CLOSED) {}

File::File(const String& path, unsigned flags) : File()
{
    Open(path, flags);
}

// Wraps a descriptor that is already open. STANDARD_DESCRIPTOR keeps the destructor and
// CloseFilesOpenedSince from closing it.
File::File(int descriptor, unsigned flags) : Stream(flags | STANDARD_DESCRIPTOR), descriptor(descriptor)
{
    name = StandardName(descriptor);
    if (descriptor >= 0)
        Register();
}

File::~File()
{
    if (!(flags & (CLOSED | STANDARD_DESCRIPTOR)))
        Close();
    // Needed for a standard descriptor too, which skips Close: the table must not keep a pointer
    // to a destroyed File.
    Unregister();
}

void File::Open(const String& path, unsigned newFlags)
{
    Check(descriptor < 0);
    Check(!path.empty());
    Reset();
    flags = newFlags;
    const unsigned mode = flags & MODE_MASK;
    // Marks the object closed before throwing, as no descriptor has been opened yet that would
    // need closing.
    auto fail = [this](const String& message) {
        flags = CLOSED;
        throw FileError(message.c_str());
    };

    if (mode > UPDATE_EXISTING)
        fail(String::Format("Cannot open %s.\nAn illegal file mode was requested.", path.c_str()));
    const String base = String::Format("Cannot %s %s.", Verb(mode), path.c_str());
    const FileName fullPath = FileName(path).GetFullPath();
    if (fullPath.IsDirectory())
        fail(base + "\nIt is a directory.");
    if (flags & CREATE_DIRECTORIES)
        fullPath.CreateParentDirectories();

    OpenDescriptor(fullPath, mode);
    if (descriptor < 0) {
        // Saved at once, since writing the trace line may change errno.
        int code = errno;
        GetTraceStream().PrintLine(String::Format("%s : CWD=%s", base.c_str(),
                                                  FileName::GetCurrentDirectory().c_str()).c_str());
        flags = CLOSED;
        throw FileError(base.c_str(), code);
    }
    // The object may have been open before; an old failure must not make Commit refuse the new
    // file.
    writeFailed = false;
    Register();

    if (IsTerminal()) {
        // A terminal has no end to seek to, so the largest value stands for its size.
        size = ~std::uint64_t(0);
    } else {
        off_t end = lseek(descriptor, 0, SEEK_END);
        if (end < 0 || lseek(descriptor, 0, SEEK_SET) < 0) {
            // Close also discards a replacement or rewrite begun above, so the target keeps its
            // old content.
            Close();
            throw FileError((base + "\nCould not seek to end of file.").c_str());
        }
        // The size is counted in bits: a file of 100 bytes gives 800.
        size = static_cast<std::uint64_t>(end) * 8;
    }
    deviceOffset = 0;
    // The full path still names the file for messages and for the unlink at closing if the current
    // directory changes.
    name = fullPath;

    if (IsDebuggerAttached()) {
        GetTraceStream().Print(String::Format("%s %s handle=%x this=%p %s\n",
                                              (flags & CREATED_TRACE) ? "Created" : "Opened", name.c_str(),
                                              static_cast<unsigned>(descriptor), static_cast<void*>(this),
                                              GetModeText().c_str()).c_str());
    }
    if (GetFormat() == FORMAT_NONE)
        SetFormat(fullPath.GetFileType());
    // Applies to updates of a file with content; one that was just truncated has size 0 and starts
    // a new document.
    if (mode != OPEN && size > 0)
        ContinueDocument();
}

void File::OpenTemporary(const char* extension, const char* namePart)
{
    // UPDATE_EXISTING opens without O_CREAT, so MakeTemporary has to have created the file
    // already. It is deleted by Commit as well as by Close.
    Open(FileName::MakeTemporary(extension, namePart), UPDATE_EXISTING | DELETE_ON_CLOSE);
}

void File::OpenDescriptor(const FileName& fullPath, unsigned mode)
{
    // Keeps programs started by this process from inheriting the descriptor.
    int openFlags = O_CLOEXEC;
    switch (mode) {
    case OPEN:
        openFlags |= O_RDONLY;
        break;
    case CREATE:
        // A file that does not exist yet is not replaceable and is created directly, as is one
        // that is deleted at closing and so needs no safe replacement.
        if (!(flags & DELETE_ON_CLOSE) && IsReplaceable(fullPath)) {
            OpenReplacement(fullPath);
            return;
        }
        openFlags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case CREATE_NOCLOBBER:
        // O_EXCL makes the open fail when the name exists, with no gap between test and creation.
        openFlags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    case UPDATE:
        openFlags |= O_RDWR | O_CREAT;
        break;
    default:
        openFlags |= O_RDWR;
        break;
    }
    descriptor = ::open(fullPath.c_str(), openFlags, 0666);
}

// Ends in one of three ways: descriptor is set; it stays below 0 with errno holding the reason,
// which Open turns into its message; or a FileError is thrown when not even a rewrite in place is
// possible.
void File::OpenReplacement(const FileName& fullPath)
{
    std::error_code error;
    // Resolves symbolic links, so that the file a link points to is replaced and not the link
    // itself.
    const std::filesystem::path target = std::filesystem::canonical(fullPath.c_str(), error);
    if (error) {
        errno = error.value();
        return;
    }
    try {
        replacement = std::make_unique<Platform::AtomicFile>(target);
        descriptor = replacement->Descriptor();
        return;
    } catch (const std::system_error& failure) {
        // A full disk or quota, or a process out of files: the old file is
        // not touched, and the open fails with the reason.
        if (!Platform::FolderTakesNoNewFile(failure.code().value())) {
            errno = failure.code().value();
            return;
        }
    }
    // The folder takes no new file: the file is rewritten in place, its old
    // content kept safe elsewhere until the new one is whole.
    try {
        rewrite = std::make_unique<Platform::InPlaceFile>(target);
        // A descriptor of the file's own, which stays valid (and so is never
        // taken by another file) after the rewrite is abandoned.
        descriptor = ::fcntl(rewrite->Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            // Destroying the rewrite may change errno, which Open reads next.
            const int code = errno;
            rewrite.reset();
            errno = code;
        }
    } catch (const std::system_error& failure) {
        // This throw bypasses the failure branch in Open, so the object is marked closed here.
        flags = CLOSED;
        throw FileError(String::Format("Cannot create %s.\nIts folder takes no new file, and no copy of the file "
                                       "as it is could be kept while it is written again:\n%s",
                                       fullPath.c_str(), GetWin32ErrorText(failure.code().value()).c_str())
                            .c_str());
    }
}

// An abandoned rewrite object is kept until closing, because RewriteOutcome still asks it for the
// kept copy; its descriptor below 0 marks the state.
bool File::RewriteAbandoned() const
{
    return rewrite && rewrite->Descriptor() < 0;
}

// What became of a file rewritten in place whose new content failed.
String File::RewriteOutcome() const
{
    if (rewrite->KeptCopy().empty())
        return "The file was put back as it was.";
    return String::Format("The file could not be put back as it was; its earlier content is kept in %s.",
                          rewrite->KeptCopy().c_str());
}

// Gives empty text when there is nothing to put back or it was done before. Otherwise the text
// starts with a line break, because ThrowDeviceError appends it straight after the system's error
// text.
String File::AbandonRewrite()
{
    if (!rewrite || RewriteAbandoned())
        return {};
    rewrite->Discard();
    return "\n" + RewriteOutcome();
}

String File::CloseRewrite(bool commit)
{
    String problem;
    if (!commit) {
        // A failed write told what became of the file; a writer that did not
        // commit hears of it only when the old content is not back.
        if (!RewriteAbandoned() && !rewrite->Discard())
            problem = RewriteOutcome();
    } else {
        try {
            rewrite->Commit();
        } catch (const std::system_error& error) {
            problem = String::Format("Cannot write %s.\n%s\n%s", name.c_str(),
                                     GetWin32ErrorText(error.code().value()).c_str(), RewriteOutcome().c_str());
        }
    }
    // Comes last, since RewriteOutcome above reads the name of the kept copy from this object.
    rewrite.reset();
    return problem;
}

void File::ContinueDocument()
{
    XHTML::Writer& writer = GetWriter();
    switch (GetFormat()) {
    case FORMAT_XML:
        writer.headWritten = true;
        Indent();
        break;
    case FORMAT_XHTML:
        // New output replaces the closing lines, which closing the file writes again.
        writer.headWritten = true;
        Indent();
        Indent();
        // The length leaves out the terminating null that sizeof counts, which is not part of the
        // text in the file.
        if (Find(xhtmlBodyEnd, sizeof xhtmlBodyEnd - 1)) {
            Truncate();
            writer.ContinueDocument();
        }
        break;
    default:
        break;
    }
}

void File::PrintText(const char* text)
{
    // Wipes a progress line first, so that the text does not run on behind it.
    ClearProgressLine();
    Print(text);
}

void File::WriteBytes(const void* bytes, std::size_t count)
{
    ClearProgressLine();
    Write(bytes, count);
}

bool File::IsOpen() const
{
    // Asks the system as well, so a descriptor that was closed behind this object's back counts as
    // not open.
    return Stream::IsOpen() && descriptor >= 0 && fcntl(descriptor, F_GETFD) != -1;
}

bool File::IsTerminal() const
{
    return descriptor >= 0 && isatty(descriptor);
}

FileName File::GetName() const
{
    return FileName(name);
}

String File::GetModeText() const
{
    static const char* const modes[] = {"OPEN", "CREATE", "CREATE(NOCLOBBER)", "UPDATE", "UPDATE_EXISTING"};
    // The mode sits from bit 5 upward, so the shift gives the index; the order of the names must
    // follow the mode values.
    const unsigned mode = (flags & MODE_MASK) >> 5;
    String text = mode < std::size(modes) ? modes[mode] : "";
    if (flags & CREATE_DIRECTORIES)
        text += "|CREATE_DIRECTORIES";
    if (flags & DELETE_ON_CLOSE)
        text += "|DELETE_ON_CLOSE";
    return text;
}

void File::ThrowDeviceError(const char* what, const String& outcome) const
{
    // Callers must arrive with errno still set by the failed call; it is read before tracing can
    // change it.
    int code = errno;
    if (IsDebuggerAttached()) {
        GetTraceStream().Print(String::Format("%s (%s) handle=%x %s error: %s\n", name.c_str(),
                                              GetModeText().c_str(), static_cast<unsigned>(descriptor), what,
                                              GetWin32ErrorText(code).c_str()).c_str());
    }
    // Without an outcome the exception's constructor adds the system text. With one, the text is
    // put together here so that the outcome comes after it.
    if (outcome.empty())
        throw FileError(String::Format("%s: %s error", name.c_str(), what).c_str(), code);
    throw FileError(String::Format("%s: %s error\n%s%s", name.c_str(), what, GetWin32ErrorText(code).c_str(),
                                   outcome.c_str()).c_str());
}

// Makes one successful read call at most, so countRead may be below count; it is 0 at the end of
// the file and when the file is not open.
void File::ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead)
{
    countRead = 0;
    if (!IsOpen())
        return;
    if (descriptor == 0)
        count = std::min(count, standardInputReadLimit);
    // deviceOffset mirrors where the system's file position stands, so reads that follow one
    // another need no seek. A terminal cannot seek.
    if (bytePosition != deviceOffset && !IsTerminal() &&
        lseek(descriptor, static_cast<off_t>(bytePosition), SEEK_SET) < 0)
        ThrowDeviceError("Read");
    ssize_t got;
    // A signal may interrupt the call before any byte arrives; that is no error, and the read is
    // repeated.
    do {
        got = ::read(descriptor, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        ThrowDeviceError("Read");
    countRead = static_cast<std::size_t>(got);
    deviceOffset = bytePosition + countRead;
}

void File::WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count)
{
    // Nothing more goes into a file whose old content was put back.
    if (!IsOpen() || RewriteAbandoned())
        return;
    ClearProgressLine();
    if (bytePosition != deviceOffset && !IsTerminal() &&
        lseek(descriptor, static_cast<off_t>(bytePosition), SEEK_SET) < 0) {
        // Remembered so that Commit refuses to finish the file even when the caller swallows this
        // exception.
        writeFailed = true;
        ThrowDeviceError("Write");
    }
    const char* rest = static_cast<const char*>(bytes);
    // One call may take only part of the bytes: if 4096 of 10000 are taken, the loop goes on with
    // the other 5904.
    for (std::size_t left = count; left > 0;) {
        ssize_t written = ::write(descriptor, rest, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing sets no error code, so one is supplied to give the
            // message a reason.
            if (written == 0)
                errno = ENOSPC;
            writeFailed = true;
            // A file rewritten in place gets its old content back at once,
            // so that the message can tell what became of it.
            const int code = errno;
            const String outcome = AbandonRewrite();
            // Putting the old content back may change errno, and ThrowDeviceError must report the
            // failed write.
            errno = code;
            ThrowDeviceError("Write", outcome);
        }
        rest += written;
        left -= static_cast<std::size_t>(written);
    }
    deviceOffset = bytePosition + count;
}

void File::Truncate()
{
    // The stream's own size is cut first; GetByteSize then gives the length to which the file on
    // disk is cut.
    Stream::Truncate();
    if (IsOpen() && ftruncate(descriptor, static_cast<off_t>(GetByteSize())) != 0) {
        int code = errno;
        throw FileError(String::Format("%s: failure truncating to %llu.", name.c_str(),
                                       static_cast<unsigned long long>(GetByteSize())).c_str(),
                        code);
    }
}

// Said once, when the file was written whole after saves that did not finish.
void File::TellSettled(const std::vector<std::filesystem::path>& copies) const
{
    for (const std::filesystem::path& copy : copies) {
        try {
            ReportWarning(String::Format("%s was saved whole. The copy of it as it was before an earlier save that "
                                         "did not finish, kept in %s, is no longer needed and is not named again. "
                                         "Delete that copy once you no longer need it.",
                                         name.c_str(), copy.c_str())
                              .c_str());
        } catch (...) {
            // The file is saved; with no stream to tell, the copy simply stays.
        }
    }
}

// Finishes or discards the file and releases its descriptor. Failures come back as text instead of
// being thrown, so that CloseAndTell can complete its remaining steps.
String File::CloseDescriptor(bool commit)
{
    const auto failure = [this](int code) {
        return String::Format("Cannot write %s.\n%s", name.c_str(), GetWin32ErrorText(code).c_str());
    };
    String problem;
    // Copies that earlier saves of the file, which did not finish, kept of it
    // are settled once it is written whole again.
    std::vector<std::filesystem::path> older;
    // Asked while replacement or rewrite still exists, as each is reset below and only they know
    // the resolved target.
    if (commit && (replacement || rewrite))
        older = Platform::KeptCopiesOf(replacement ? replacement->Target() : rewrite->Target());
    if (replacement) {
        if (commit) {
            try {
                replacement->Commit();
            } catch (const std::system_error& error) {
                problem = failure(error.code().value());
            }
        } else {
            replacement->Discard();
        }
        // There is no close call on this path: the descriptor was borrowed from the replacement.
        // The one used with a rewrite is a duplicate and is closed below.
        replacement.reset();
    } else {
        if (rewrite)
            problem = CloseRewrite(commit);
        // A file that is not a disk's (a pipe, a terminal) takes no flush.
        if (commit && problem.empty() && ::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS)
            problem = failure(errno);
        // close stands first in the condition so that it runs whatever the other tests say. Its
        // error is told only for a commit that has no earlier problem.
        if (::close(descriptor) != 0 && commit && problem.empty())
            problem = failure(errno);
    }
    if (problem.empty() && !older.empty())
        TellSettled(Platform::SettleKeptCopies(older));
    return problem;
}

// Leaves the file closed whether it succeeds or throws. Only here are a replacement or rewrite
// made final, and only if no write failed.
void File::Commit()
{
    if (descriptor < 0)
        throw FileError(String::Format("Cannot write %s.\nIt is not open.", name.c_str()).c_str());
    try {
        // Buffered output may fail only now; the file is then closed without commit and the same
        // exception goes on to the caller.
        WritePending();
    } catch (...) {
        Close();
        throw;
    }
    const bool whole = !writeFailed;
    String problem = CloseAndTell(whole);
    // CloseAndTell may already have told that the old content could not be put back, which matters
    // more than this general message.
    if (!whole && problem.empty())
        problem = String::Format("Cannot write %s.\nA write to it failed; it was not finished.", name.c_str());
    if (!problem.empty())
        throw FileError(problem.c_str());
}

void File::Close()
{
    const String problem = CloseAndTell(false);
    if (problem.empty())
        return;
    try {
        ReportError(problem.c_str());
    } catch (...) {
        // Closing never fails; with no stream to tell, the file's next reader
        // is told of the copy.
    }
}

String File::CloseAndTell(bool commit)
{
    // A second Close, or one after Commit, ends here without a problem.
    if (descriptor < 0) {
        flags = CLOSED;
        return {};
    }
    // Kept for the DELETE_ON_CLOSE test below, since closing the stream may change flags.
    const unsigned openFlags = flags;
    Stream::Close();
    // Must come while descriptor still holds its number and before the system can give that number
    // to another file, which would then claim the same slot.
    Unregister();
    const String problem = CloseDescriptor(commit);
    if (openFlags & DELETE_ON_CLOSE)
        unlink(name.c_str());
    descriptor = -1;
    progressLineLength = 0;
    return problem;
}

void File::Reset()
{
    Stream::Reset();
    progressLineLength = 0;
    deviceOffset = 0;
}

void File::ClearProgressLine()
{
    if (progressLineLength > 0 && IsTerminal()) {
        // A line of 12 bytes is wiped by a carriage return, 12 blanks and another carriage return.
        // It goes straight to the descriptor, past the stream's buffer.
        String blank = "\r" + String(static_cast<std::size_t>(progressLineLength), ' ') + "\r";
        [[maybe_unused]] ssize_t ignored = ::write(descriptor, blank.data(), blank.size());
    }
    progressLineLength = 0;
}

bool File::ShowsProgressLines() const
{
    // A descriptor that is closed is no terminal: the one check asks both.
    return Stream::IsOpen() && IsTerminal();
}

// Returns false when there is no terminal, so the caller knows that nothing was shown.
bool File::ShowProgressLine(const String& line)
{
    if (!ShowsProgressLines())
        return false;
    ClearProgressLine();
    [[maybe_unused]] ssize_t ignored = ::write(descriptor, line.data(), line.size());
    progressLineLength = static_cast<int>(line.size());
    return true;
}

void File::Register()
{
    std::lock_guard lock(fileTableMutex);
    // Numbers rise in the order of opening, and files without a slot in the table use them up too.
    openSequence = openCounter++;
    if (descriptor >= 0 && descriptor < fileTableSize)
        fileTable[descriptor] = this;
}

void File::Unregister()
{
    std::lock_guard lock(fileTableMutex);
    // The slot may belong to another File by now: each thread has its own standard files, and the
    // last to register for a descriptor holds its slot.
    if (descriptor >= 0 && descriptor < fileTableSize && fileTable[descriptor] == this)
        fileTable[descriptor] = nullptr;
    ownerClosed.erase(this);
}

// Exempts an open file from CloseFilesOpenedSince until it is closed, when Unregister drops the
// entry.
void LeaveToItsOwner(File& file)
{
    std::lock_guard lock(fileTableMutex);
    if (file.IsOpen())
        ownerClosed.insert(&file);
}

// The number the next file will get. Taken before some work and passed to CloseFilesOpenedSince
// afterwards, a 7 covers files numbered 7 and up.
unsigned File::GetOpenCounter()
{
    std::lock_guard lock(fileTableMutex);
    return openCounter;
}

void File::CloseFilesOpenedSince(unsigned sequence)
{
    // Files are gathered under the lock and closed after it is released, since Close locks the
    // same mutex in Unregister and would otherwise block forever.
    std::vector<File*> files;
    {
        std::lock_guard lock(fileTableMutex);
        for (File* file : fileTable) {
            if (file && file->openSequence >= sequence && !(file->flags & STANDARD_DESCRIPTOR) &&
                !ownerClosed.contains(file))
                files.push_back(file);
        }
    }
    for (File* file : files) {
        if (IsDebuggerAttached())
            GetTraceStream().PrintLine(("Closing file opened since: " + file->name).c_str());
        // Close does not commit, so a replacement or rewrite left open is discarded.
        file->Close();
    }
}

// One of each per thread: a stream's pending line and position are not shared
// safely between threads.
File& File::StandardInput()
{
    // When the thread ends, this object leaves the table but descriptor 0 stays open for the other
    // threads.
    thread_local File file(0, OPEN);
    return file;
}

File& File::StandardOutput()
{
    thread_local File file(1, UPDATE);
    return file;
}

File& File::StandardError()
{
    thread_local File file(2, UPDATE);
    return file;
}

}  // namespace Util
