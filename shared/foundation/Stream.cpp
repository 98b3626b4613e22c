/*
 * Gathers text into lines, sends bytes through a cache window to the device operations of a
 * subclass, and shapes and counts reports. Printed text collects in pendingLine until EndLine adds
 * the indentation and hands it to Write, which advances a position kept in bits. The printf-style
 * functions meet in FormatTo, which either prints the text or reports it at a level. The free
 * functions act on a thread-local current stream, while the report counters are shared by the
 * whole process. A DoubleStream counts a report once and passes it to the streams below it.
 */
#include "foundation/Stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>


#include "foundation/MessageBoxTypes.h"
#include "foundation/Progress.h"
#include "foundation/StandardOutput.h"
#include "foundation/XHTML.h"

namespace Util {

namespace {

// Indexed directly by level, 0 to 2, and atomic because reports from all threads add to the same
// counters.
std::atomic<unsigned> reportCounters[3];

// Set while a DoubleStream passes a report it has already counted to the
// streams below it.
thread_local bool countingSuppressed = false;

// Also guards the array index: LEVEL_PLAIN is 3, one past the last counter.
bool IsCountedLevel(int level)
{
    return level >= Stream::LEVEL_INFO && level <= Stream::LEVEL_ERROR;
}

void CountReport(int level)
{
    if (IsCountedLevel(level) && !countingSuppressed)
        ++reportCounters[level];
}

// One answer typed on standard input: up to 79 bytes, ending at a line feed.
String ReadAnswerLine()
{
    String line;
    // The length is tested before the read, so a full line takes no further byte; the rest of a
    // longer line stays in the input for the next call.
    for (int ch = 0; line.size() < 79 && (ch = std::fgetc(stdin)) != EOF && ch != '\n';)
        line += static_cast<char>(ch);
    return line;
}

constexpr std::size_t copyBlockSize = 100000;
constexpr std::size_t findBlockSize = 50000;

}  // namespace

ReportCounts GetReportCounts()
{
    return ReportCounts{reportCounters[Stream::LEVEL_INFO].load(), reportCounters[Stream::LEVEL_WARNING].load(),
                        reportCounters[Stream::LEVEL_ERROR].load()};
}

Stream::Stream(unsigned flags) : flags(flags)
{
    Stream::Reset();
}

// The subclass part is already gone here, so virtual calls reach the base's empty device
// operations. A subclass whose pending output must arrive has to close itself in its own
// destructor.
Stream::~Stream()
{
    if (!(flags & (CLOSED | STANDARD_DESCRIPTOR)))
        Stream::Close();
}

bool Stream::IsOpen() const
{
    return !(flags & CLOSED);
}

void Stream::Close()
{
    if (IsOpen()) {
        try {
            WritePending();
        } catch (...) {
            // Closing never fails; what could not be written is lost.
        }
    }
    // Replaces all flags, so the format and the open mode are gone as well; whatever depends on
    // them must run before this.
    flags = CLOSED;
}

void Stream::WritePending()
{
    // The order matters: a started line belongs before the end of the document, and the flush
    // comes last because both earlier steps can put bytes into the window.
    if (!pendingLine.empty())
        EndLine();
    if (IsMarkup())
        GetWriter().EndDocument();
    FlushCache();
}

std::uint64_t Stream::GetPosition() const
{
    return position / 8;
}

void Stream::EndLine()
{
    WritePendingLine("\r\n");
}

void Stream::WritePendingLine(const char* lineEnd)
{
    // Indentation is added only now, when the line is written. With indent 4 and pending text "a",
    // EndLine writes 7 bytes: four blanks, the letter, CR and LF.
    lineOut.assign(static_cast<std::size_t>(std::max(indent, 0)), ' ');
    lineOut += pendingLine;
    lineOut += lineEnd;
    // Cleared before the write, so that a line the device refuses is not written again by a later
    // Close.
    pendingLine.clear();
    Write(lineOut.data(), lineOut.size());
}

void Stream::Indent()
{
    // The indentation in force when a line ends applies to all of it, so a started line is ended
    // first and keeps the old one.
    if (!pendingLine.empty())
        EndLine();
    indent += indentStep;
}

void Stream::Unindent()
{
    if (!pendingLine.empty())
        EndLine();
    indent -= indentStep;
    // More Unindent than Indent calls would make the indentation negative; it goes back to 0.
    if (!Check(indent >= 0))
        indent = 0;
}

XHTML::Writer& Stream::GetWriter()
{
    // Made when first needed: most streams (a file read, an error count) write no markup.
    if (!writer)
        writer = std::make_unique<XHTML::Writer>(*this);
    return *writer;
}

void Stream::Truncate()
{
    // Changed window bytes go out first, so that none comes back after the cut.
    FlushCache();
    size = position;
}

// A single stream has nothing to choose between, so the selector is ignored.
void Stream::ReportTo(const char* text, int level, int)
{
    Report(text, level);
}

void Stream::Report(const char* text, int level)
{
    // Counted before anything else, so a report counts even when its text is empty or writing it
    // throws.
    CountReport(level);
    String sentence(text);
    sentence.Trim();
    if (sentence.empty())
        return;
    sentence = sentence.Capitalised();
    if (sentence.back() != '.')
        sentence += '.';

    // Only XHTML gets elements; XML and coloured output take the text form below, although
    // IsMarkup includes them. A LEVEL_PLAIN text writes nothing here.
    if (GetFormat() == FORMAT_XHTML) {
        if (level == LEVEL_INFO) {
            GetWriter().WriteElement("p", sentence.c_str());
        } else if (level == LEVEL_WARNING || level == LEVEL_ERROR) {
            const bool warning = level == LEVEL_WARNING;
            {
                // The inner block ends the box before the line break element starts.
                XHTML::Element box(GetWriter(), "div", XHTML::Attributes("class", "errorwarningbox"));
                GetWriter().WriteElement("span", warning ? "Warning:" : "Error:",
                                         XHTML::Attributes("class", warning ? "warningbox" : "errorbox"));
                GetWriter().WriteElement("span", sentence.c_str(),
                                         XHTML::Attributes("class", warning ? "warningtext" : "errortext"));
            }
            XHTML::Element lineBreak(GetWriter(), "br");
        }
        return;
    }
    if (level == LEVEL_PLAIN) {
        Printf("%s\n", sentence.c_str());
        return;
    }
    // Both prefixes are nine characters wide, so the sentences of warnings and errors line up. A
    // blank line follows these two levels but not information.
    const char* prefix = level == LEVEL_WARNING ? "Warning: " : level == LEVEL_ERROR ? "Error:   " : "";
    Printf("%s%s\n%s", prefix, sentence.c_str(), level == LEVEL_INFO ? "" : "\n");
}

int Stream::Ask(const char* question, const char*, unsigned type)
{
    std::printf("\n%s ", question ? question : "");
    // Only the low three bits of the type are compared; anything above them is ignored. A type
    // other than yes/no shows the question and returns IDOK without waiting for input.
    if (type % 8 != WinUtil::MB_YESNO) {
        std::fflush(stdout);
        return WinUtil::IDOK;
    }
    int answer = 0;
    while (answer == 0) {
        std::printf("(y/n) ");
        std::fflush(stdout);
        String reply = ReadAnswerLine();
        // An empty reply alone may just be the Enter key, which asks again; only together with the
        // end of input does it mean no.
        if (reply.empty() && std::feof(stdin)) {
            answer = WinUtil::IDNO;  // no input left to ask: no
            break;
        }
        // Only the text before the first white space counts: "yes please" is a yes, while a reply
        // starting with a blank becomes empty and repeats the question.
        reply.erase(std::find_if(reply.begin(), reply.end(), IsWhiteSpace), reply.end());
        if (reply.CompareNoCase("y") == 0 || reply.CompareNoCase("yes") == 0)
            answer = WinUtil::IDYES;
        else if (reply.CompareNoCase("n") == 0 || reply.CompareNoCase("no") == 0)
            answer = WinUtil::IDNO;
        else
            std::printf("\n%s ", question ? question : "");
    }
    if (!pendingLine.empty())
        EndLine();
    return answer;
}

// The base has no device: reads find the end at once and writes vanish. NullStream overrides
// neither, which is how it discards its output.
void Stream::ReadAt(std::uint64_t, void*, std::size_t, std::size_t& countRead)
{
    countRead = 0;
}

void Stream::WriteAt(std::uint64_t, const void*, std::size_t) {}

// Empties the cache window without writing it back, so changed bytes that must survive need a
// FlushCache first. Name, flags and indentStep stay as they are.
void Stream::Reset()
{
    if (writer)
        writer->Reset();
    indent = 0;
    position = 0;
    size = 0;
    pendingLine.clear();
    lineNumber = 1;
    cacheFirst = 0;
    cacheLast = -1;
    cacheModified = false;
}

void Stream::CheckOpen(const char* operation) const
{
    if (!IsOpen())
        throw DerivedException<Exception>(String::Format("%s error: the stream is not open.", operation).c_str());
}

void Stream::Write(const void* bytes, std::size_t count)
{
    CheckOpen("write");
    // Whole bytes can be written only at a byte boundary. Writing 3 bytes at bit position 16 moves
    // it to 40, and the size grows only if it was smaller than that.
    Check(position % 8 == 0);
    WriteThroughCache(position / 8, bytes, count);
    position += static_cast<std::uint64_t>(count) * 8;
    size = std::max(size, position);
}

void Stream::WriteBuffer(const Buffer& buffer)
{
    // An empty buffer never reaches Write, so it does not throw even on a closed stream.
    if (!buffer.empty())
        Write(buffer.data(), buffer.size());
}

std::size_t Stream::Read(void* buffer, std::size_t count, std::size_t* countRead)
{
    CheckOpen("read");
    Check(position % 8 == 0);
    std::size_t got = ReadThroughCache(position / 8, buffer, count);
    position += static_cast<std::uint64_t>(got) * 8;
    // The caller chooses how a short read is handled: with countRead it is only told, without it
    // the read throws. By then the position has already moved past the bytes that were read.
    if (countRead)
        *countRead = got;
    else if (got < count)
        throw DerivedException<Exception>(String::Format("%s: read error", name.c_str()).c_str());
    return got;
}

void Stream::SetPosition(std::uint64_t bits)
{
    // The end itself is a valid position. The message shows bytes and remaining bits, so 21 bits
    // appear as 2.5.
    if (bits > size) {
        throw DerivedException<Exception>(
            String::Format("%s: error setting position to %llu.%d (stream size is %llu.%d)", name.c_str(),
                           static_cast<unsigned long long>(bits / 8), static_cast<int>(bits % 8),
                           static_cast<unsigned long long>(size / 8), static_cast<int>(size % 8))
                .c_str());
    }
    position = bits;
}

bool Stream::Find(const void* bytes, std::size_t length)
{
    // An empty pattern matches at the current position without reading.
    if (length == 0)
        return true;
    const auto* pattern = static_cast<const unsigned char*>(bytes);
    const std::size_t block = std::max(length, findBlockSize);
    // Room for one block behind the kept tail, which is at most length bytes.
    Buffer buffer(length + block);
    std::uint64_t bufferStart = GetPosition();  // byte position of buffer[0]
    std::size_t kept = 0;
    for (;;) {
        std::size_t got = 0;
        Read(buffer.data() + kept, block, &got);
        const std::size_t filled = kept + got;
        const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(filled);
        const auto match = std::search(buffer.begin(), end, pattern, pattern + length);
        if (match != end) {
            // The read has moved the position past the whole block, so it is set back to the start
            // of the match.
            SetPosition((bufferStart + static_cast<std::uint64_t>(match - buffer.begin())) * 8);
            return true;
        }
        if (got == 0)
            return false;
        // The tail moves to the front so that a match across two blocks is found. If "abc" starts
        // at byte 49998, the first 50000 bytes end in "ab"; 3 bytes are kept, bufferStart becomes
        // 49997, and the next search matches at index 1, giving 49998 again.
        kept = std::min(length, filled);
        std::copy(end - static_cast<std::ptrdiff_t>(kept), end, buffer.begin());
        bufferStart += filled - kept;
    }
}

String Stream::ReadAll()
{
    // Restores the position on return and also when a read throws.
    PushPosition keep(*this);
    String text;
    Buffer block(copyBlockSize);
    for (;;) {
        std::size_t got = 0;
        Read(block.data(), block.size(), &got);
        if (got == 0)
            return text;
        text.append(reinterpret_cast<const char*>(block.data()), got);
    }
}

std::uint64_t Stream::CopyTo(Stream& target, const char* text)
{
    Buffer block(copyBlockSize);
    std::uint64_t copied = 0;
    for (;;) {
        // Passed as an argument to "%s", so a percent sign in the text is not taken as a format.
        if (text)
            ReportStreamProgress(*this, "%s", text);
        std::size_t got = 0;
        Read(block.data(), block.size(), &got);
        if (got == 0)
            return copied;
        target.Write(block.data(), got);
        copied += got;
    }
}

Stream::PushPosition::PushPosition(Stream& stream) : stream(stream), bytePosition(stream.GetPosition()) {}

Stream::PushPosition::~PushPosition()
{
    // An exception leaving a destructor would end the program, so each kind is caught and
    // reported.
    try {
        stream.SetPosition(bytePosition * 8);
    } catch (const std::exception& error) {
        ReportCleanupFailure(stream, error.what());
    } catch (...) {
        ReportCleanupFailure(stream, "an unknown failure");
    }
}

void ReportCleanupFailure(const Stream& failing, const char* text) noexcept
{
    try {
        Stream& current = GetCurrentStream();
        (&current == &failing ? static_cast<Stream&>(GetTraceStream()) : current).Report(text, Stream::LEVEL_ERROR);
    } catch (...) {
        // Nowhere left to tell; the error counter has still counted it.
    }
}

bool Stream::IsMarkup() const
{
    const int format = GetFormat();
    return format == FORMAT_XML || format == FORMAT_XHTML || format == FORMAT_COLOURED;
}

void Stream::Print(const char* text)
{
    // A string_view must not be built from a null pointer; null prints nothing.
    Print(std::string_view(text ? text : ""));
}

void Stream::Print(std::string_view rest)
{
    for (std::size_t lineFeed = rest.find('\n'); lineFeed != std::string_view::npos; lineFeed = rest.find('\n')) {
        // The trim covers the whole pending line, including text from earlier Print calls.
        // Printing "a \nb" writes the line "a" and leaves "b" pending.
        pendingLine.append(rest.substr(0, lineFeed));
        pendingLine.TrimRight();
        EndLine();
        rest.remove_prefix(lineFeed + 1);
    }
    pendingLine.append(rest);
}

void Stream::PrintLine(const char* text)
{
    // Unlike Print, this neither splits the text at line feeds nor trims it; null just ends the
    // pending line.
    if (text)
        pendingLine += text;
    EndLine();
}

void Stream::TruncateLine(std::size_t length)
{
    // The length excludes indentation, which is not yet added. Without the test, resize would pad
    // a shorter line with NUL characters.
    if (pendingLine.size() > length)
        pendingLine.resize(length);
}

namespace {

constexpr int printOnly = -1;  // FormatTo prints the text instead of reporting it

// The one formatting core of every printf-style output: the text is formatted
// once, then printed or reported at its level.
void FormatTo(Stream& stream, int level, const char* format, va_list arguments)
{
    const String text = String::FormatV(format, arguments);
    if (level == printOnly)
        stream.Print(text.c_str());
    else
        stream.Report(text.c_str(), level);
}

}  // namespace

// The body of each printf-style entry point: its arguments go to FormatTo.
#define ORVANE_FORMAT_TO(stream, level)      \
    va_list arguments;                        \
    va_start(arguments, format);              \
    EndArguments endArguments(arguments);     \
    FormatTo(stream, level, format, arguments)

void Stream::Printf(const char* format, ...)
{
    // The macro names the parameter in va_start, so each function using it must call its last
    // fixed parameter format.
    ORVANE_FORMAT_TO(*this, printOnly);
}

void Stream::Error(const char* format, ...)
{
    ORVANE_FORMAT_TO(*this, LEVEL_ERROR);
}

void Stream::Warning(const char* format, ...)
{
    ORVANE_FORMAT_TO(*this, LEVEL_WARNING);
}

void Stream::Info(const char* format, ...)
{
    ORVANE_FORMAT_TO(*this, LEVEL_INFO);
}

void Printf(const char* format, ...)
{
    ORVANE_FORMAT_TO(GetCurrentStream(), printOnly);
}

void Error(const char* format, ...)
{
    ORVANE_FORMAT_TO(GetCurrentStream(), Stream::LEVEL_ERROR);
}

void Warning(const char* format, ...)
{
    ORVANE_FORMAT_TO(GetCurrentStream(), Stream::LEVEL_WARNING);
}

void Info(const char* format, ...)
{
    ORVANE_FORMAT_TO(GetCurrentStream(), Stream::LEVEL_INFO);
}

#undef ORVANE_FORMAT_TO

void Print(const char* text)
{
    GetCurrentStream().Print(text);
}

void PrintLine(const char* text)
{
    GetCurrentStream().PrintLine(text);
}

void ReportError(const char* text)
{
    GetCurrentStream().Report(text, Stream::LEVEL_ERROR);
}

void ReportWarning(const char* text)
{
    GetCurrentStream().Report(text, Stream::LEVEL_WARNING);
}

void ReportStatus(const char* text)
{
    GetCurrentStream().Report(text, Stream::LEVEL_PLAIN);
}

void ReportStep(const char* text)
{
    PrintLine(text);
    ReportStatus(text);
}

namespace {
thread_local Stream* currentStream = nullptr;
}

Stream& GetCurrentStream()
{
    // The first use may set up the standard output object and change errno, which a caller may be
    // about to report.
    if (!currentStream) {
        const int savedError = errno;
        currentStream = &GetStandardOutput();
        errno = savedError;
    }
    return *currentStream;
}

Stream* SetCurrentStream(Stream* stream)
{
    // Taken through GetCurrentStream, so the returned pointer is never null and can be handed back
    // later. The new stream is not owned and must outlive its time as current; setting null makes
    // the next use fall back to standard output.
    Stream* previous = &GetCurrentStream();
    currentStream = stream;
    return previous;
}

// DoubleStream

DoubleStream::DoubleStream(Stream* first, Stream* second)
    : Stream(first ? (first->GetFlags() & FORMAT_MASK) : 0U), Pair<Stream*, Stream*>(first, second)
{
    if (first)
        name = first->GetName();
}

DoubleStream::~DoubleStream()
{
    // Sets CLOSED before the base destructor runs, which then skips its own Close.
    DoubleStream::Close();
}

void DoubleStream::Close()
{
    flags = CLOSED;
}

XHTML::Writer& DoubleStream::GetWriter()
{
    // Markup goes through the first stream's own writer, so both write into one document; the
    // pair's writer serves only when there is no first stream.
    return this->first ? this->first->GetWriter() : Stream::GetWriter();
}

void DoubleStream::ReportTo(const char* text, int level, int selector)
{
    // A level outside 0 to 3 is dropped here, neither counted nor passed on.
    if (!IsCountedLevel(level) && level != LEVEL_PLAIN) {
        BreakIfDebugging();
        return;
    }
    CountReport(level);
    Push<bool> alreadyCounted(countingSuppressed, true);
    Stream* first = this->first;
    // With selector 1, a missing or closed first stream lets the second take the report. If that
    // is not open either, the report is counted but shown nowhere.
    if (selector == 1 && first && first->IsOpen())
        first->Report(text, level);
    else if (this->second && this->second->IsOpen())
        this->second->Report(text, level);
}

void DoubleStream::Report(const char* text, int level)
{
    if (!IsCountedLevel(level) && level != LEVEL_PLAIN) {
        BreakIfDebugging();
        return;
    }
    CountReport(level);
    // Each stream's Report counts for itself. With the flag set, a warning sent to two open
    // streams raises the counter by 1 instead of 3, also when one of them is another DoubleStream.
    Push<bool> alreadyCounted(countingSuppressed, true);
    for (Stream* stream : {this->first, this->second})
        if (stream && stream->IsOpen())
            stream->Report(text, level);
}

int DoubleStream::Ask(const char*, const char*, unsigned)
{
    // Asks nobody, so callers must expect an answer that is neither yes nor no.
    return WinUtil::IDCANCEL;
}

void DoubleStream::ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead)
{
    // Set first, so that a missing or closed first stream reads as the end of the data.
    countRead = 0;
    if (this->first && this->first->IsOpen())
        this->first->ReadAt(bytePosition, buffer, count, countRead);
}

void DoubleStream::WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count)
{
    // Printed text collects in the pair's own pending line and arrives here through Write, which
    // is why the second stream sees reports only. Without an open first stream the bytes are
    // dropped silently.
    if (this->first && this->first->IsOpen())
        this->first->WriteAt(bytePosition, bytes, count);
}

}  // namespace Util
