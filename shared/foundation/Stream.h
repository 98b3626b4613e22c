#pragma once

// Util::Stream: the abstract byte stream of the system and the channel of every
// user-facing message. It keeps a position and size in bits, reads and writes
// bytes over two device operations (ReadAt, WriteAt) that subclasses supply,
// builds output line by line with indentation, owns an XHTML writer for markup
// output and reports texts at four levels in the form its format asks for.
//
// Each thread has a current report stream; library code reports to it without
// knowing where the text ends up.

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/String.h"
#include "foundation/Vector.h"

namespace Util {

namespace XHTML {
class Writer;
}
class XMLElement;

class Stream {
public:
    enum Format : int {
        FORMAT_NONE = 0,
        FORMAT_XML = 1,
        FORMAT_XHTML = 2,
        FORMAT_COLOURED = 3,  // markup shown as coloured HTML text
        FORMAT_CSV = 4,
        FORMAT_TEXT = 5,
    };

    enum Flags : unsigned {
        FORMAT_MASK = 0x1F,  // bits of the Format

        MODE_MASK = 0xE0,
        OPEN = 0x00,
        CREATE = 0x20,
        CREATE_NOCLOBBER = 0x40,
        UPDATE = 0x60,
        UPDATE_EXISTING = 0x80,

        CREATED_TRACE = 0x100,        // only chooses the word of a file's open trace
        CLOSED = 0x200,
        STANDARD_DESCRIPTOR = 0x400,  // never closed by the destructor
        CREATE_DIRECTORIES = 0x10000,
        DELETE_ON_CLOSE = 0x20000,
    };

    enum Level : int {
        LEVEL_INFO = 0,
        LEVEL_WARNING = 1,
        LEVEL_ERROR = 2,
        LEVEL_PLAIN = 3,  // status text: not counted, not decorated
    };

    explicit Stream(unsigned flags = 0);
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Virtual operations.
    virtual bool IsOpen() const;
    virtual void Close();  // never throws; the stream is closed afterwards
    // Writes what is pending: the pending line, the end of a markup document
    // and the cache window. Throws when the device refuses it.
    void WritePending();
    virtual std::uint64_t GetPosition() const;  // whole bytes
    virtual void EndLine();
    virtual void Indent();
    virtual void Unindent();
    virtual XHTML::Writer& GetWriter();
    virtual void Truncate();  // the size becomes the position
    virtual void ReportTo(const char* text, int level, int selector);
    virtual void Report(const char* text, int level);
    // A message-box answer (IDOK, IDCANCEL, IDYES, IDNO) for a question with
    // message-box type `type` (foundation/MessageBoxTypes.h); the base asks on
    // the console.
    virtual int Ask(const char* question, const char* unused, unsigned type);
    virtual void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead);
    virtual void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count);
    virtual void Reset();

    // Byte access at the position.
    void Write(const void* bytes, std::size_t count);
    void WriteBuffer(const Buffer& buffer);
    // Reads up to count bytes. Without countRead a short read throws "%s: read error".
    std::size_t Read(void* buffer, std::size_t count, std::size_t* countRead = nullptr);
    // Throws "<operation> error: the stream is not open." when closed.
    void CheckOpen(const char* operation) const;
    void SetPosition(std::uint64_t bits);
    std::uint64_t GetBitPosition() const { return position; }
    std::uint64_t GetBitSize() const { return size; }
    std::uint64_t GetByteSize() const { return (size + 7) / 8; }
    // Searches forward for bytes; true with the position at the match, else
    // false with the position at the end.
    bool Find(const void* bytes, std::size_t length);
    String ReadAll();  // the rest from the position; the position is kept
    // Copies the rest to target; reports progress before each block when text is given.
    std::uint64_t CopyTo(Stream& target, const char* text = nullptr);

    // Remembers the bit position, moves to a new one (SetPosition: beyond the
    // end throws) and restores the old one when destroyed (reported, never
    // thrown, when that fails).
    class PushBitPosition {
    public:
        PushBitPosition(Stream& stream, std::uint64_t bitPosition);
        virtual ~PushBitPosition();
        PushBitPosition(const PushBitPosition&) = delete;
        PushBitPosition& operator=(const PushBitPosition&) = delete;

    private:
        Stream& stream;
        std::uint64_t savedBits;
    };

    // Remembers the position (whole bytes) and restores it when destroyed. A
    // restore that fails (the stream became shorter) is reported, never thrown.
    class PushPosition {
    public:
        explicit PushPosition(Stream& stream);
        ~PushPosition();
        PushPosition(const PushPosition&) = delete;
        PushPosition& operator=(const PushPosition&) = delete;

    private:
        Stream& stream;
        std::uint64_t bytePosition;
    };

    String GetName() const { return name; }
    unsigned GetFlags() const { return flags; }
    int GetFormat() const { return static_cast<int>(flags & FORMAT_MASK); }
    // The text format of what is written from now on (a console program's
    // help page switches its output to XHTML).
    void SetFormat(int format) { flags = (flags & ~FORMAT_MASK) | (static_cast<unsigned>(format) & FORMAT_MASK); }
    bool IsMarkup() const;
    unsigned GetOpenMode() const { return flags & MODE_MASK; }
    bool IsWritable() const { return GetOpenMode() != OPEN; }
    unsigned GetBitOffset() const { return static_cast<unsigned>(position & 7); }
    // Lines read by ReadLine since the reset, plus 1.
    int GetLineNumber() const { return lineNumber; }

    // Moves the position back or on by whole bytes (SetPosition's checks apply:
    // before the start or beyond the end throws).
    void StepBack(std::uint64_t bytes);
    void Skip(std::uint64_t bytes);
    // Reads the next line without its end (CR LF, CR or LF; text up to a NUL) and
    // moves past the bytes the line used. False at the end.
    bool ReadLine(String& line);

    // The cache window: up to cacheSize bytes of the device held in memory.
    // MapBits fills it so that a caller can work on a bit range in place; reads
    // and writes at the position go through a filled window. Bytes changed
    // through the pointer reach the device only once marked (MarkCacheModified)
    // and written back (FlushCache, Close).
    static constexpr std::size_t cacheSize = 51200;
    // Whether the bytes of the bit range lie inside the window.
    bool IsInCache(std::uint64_t bitPosition, std::uint64_t bitLength) const;
    std::uint64_t GetCacheWindowSize() const;
    // The cache byte that holds the first bit of the range, the window moved
    // there when needed (bits must stay within cacheSize bytes).
    unsigned char* MapBits(std::uint64_t bitPosition, std::uint64_t bitCount);
    // Marks bytes of the window changed; a range beyond the stream's end extends it.
    void MarkCacheModified(std::uint64_t bitPosition, std::uint64_t bitCount);
    // Writes a changed window back to the device and empties it.
    void FlushCache();

    void ReportInfo(const char* text);  // level 0
    // "[<file> line L column C] <element>: text" at error, warning and info level.
    void ReportXmlError(const XMLElement& element, const char* text);
    void ReportXmlWarning(const XMLElement& element, const char* text);
    void ReportXmlInfo(const XMLElement& element, const char* text);
    void ReportXmlErrorF(const XMLElement& element, const char* format, ...) ORVANE_PRINTF(3, 4);
    void ReportXmlWarningF(const XMLElement& element, const char* format, ...) ORVANE_PRINTF(3, 4);
    void ReportXmlInfoF(const XMLElement& element, const char* format, ...) ORVANE_PRINTF(3, 4);

    // Lines and indentation.
    void Print(const char* text);
    void Print(std::string_view text);
    void Printf(const char* format, ...) ORVANE_PRINTF(2, 3);
    void PrintLine(const char* text = nullptr);
    void TruncateLine(std::size_t length);
    const String& GetPendingLine() const { return pendingLine; }
    int GetIndent() const { return indent; }

    void Error(const char* format, ...) ORVANE_PRINTF(2, 3);
    void Warning(const char* format, ...) ORVANE_PRINTF(2, 3);
    void Info(const char* format, ...) ORVANE_PRINTF(2, 3);

protected:
    // Writes the pending line (after indentation) and a line end through Write.
    void WritePendingLine(const char* lineEnd);

    int indent = 0;
    int indentStep = 4;
    String name;
    std::unique_ptr<XHTML::Writer> writer;
    std::uint64_t position = 0;  // bits
    std::uint64_t size = 0;      // bits
    unsigned flags = 0;
    String pendingLine;
    int lineNumber = 1;

private:
    void NoteModified(std::uint64_t firstByte, std::uint64_t lastByte);
    // Device reads and writes that take the window's bytes where it holds them.
    std::size_t ReadThroughCache(std::uint64_t bytePosition, void* buffer, std::size_t count);
    void WriteThroughCache(std::uint64_t bytePosition, const void* bytes, std::size_t count);
    // The part of a byte range that the window holds, if any.
    bool CacheOverlap(std::uint64_t bytePosition, std::size_t count, std::uint64_t& first,
                      std::uint64_t& last) const;

    String lineOut;  // the line WritePendingLine writes, kept for its capacity
    Buffer cache;
    std::uint64_t cacheFirst = 0;
    std::int64_t cacheLast = -1;  // -1: empty
    bool cacheModified = false;
    std::uint64_t modifiedFirst = 0;  // the changed bytes, when cacheModified
    std::uint64_t modifiedLast = 0;
};

// Debugger output: each line goes to the trace file named by the environment
// variable ORVANE_TRACE_FILE, or else to standard error. Named "<stdtrace>".
class TraceStream : public Stream {
public:
    TraceStream();
    void EndLine() override;
    void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead) override;
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;
};

// Discards everything; reports are still counted.
class NullStream : public Stream {
public:
    NullStream();
};

// Reports to two streams (counted once); plain output goes to the first only.
class DoubleStream : public Stream, public Pair<Stream*, Stream*> {
public:
    DoubleStream(Stream* first, Stream* second);
    ~DoubleStream() override;

    void Close() override;  // only marks itself closed
    XHTML::Writer& GetWriter() override;
    // Selector 1: the first stream only (when open); else the second only.
    void ReportTo(const char* text, int level, int selector) override;
    void Report(const char* text, int level) override;
    int Ask(const char* question, const char* unused, unsigned type) override;  // IDCANCEL
    void ReadAt(std::uint64_t bytePosition, void* buffer, std::size_t count, std::size_t& countRead) override;
    void WriteAt(std::uint64_t bytePosition, const void* bytes, std::size_t count) override;
};

// Process-wide report counters (never reset by the library). Operations note
// them before they start and compare afterwards.
struct ReportCounts {
    unsigned information = 0;
    unsigned warnings = 0;
    unsigned errors = 0;
};
ReportCounts GetReportCounts();

// The calling thread's current report stream; standard output until set.
// Leaves the thread's last error code unchanged.
Stream& GetCurrentStream();
// Makes stream current for the calling thread; returns the previous one.
Stream* SetCurrentStream(Stream* stream);

// Makes a stream current for a scope.
class PushCurrentStream {
public:
    explicit PushCurrentStream(Stream& stream) : previous(SetCurrentStream(&stream)) {}
    ~PushCurrentStream() { SetCurrentStream(previous); }
    PushCurrentStream(const PushCurrentStream&) = delete;
    PushCurrentStream& operator=(const PushCurrentStream&) = delete;

private:
    Stream* previous;
};

// On the current stream.
void Print(const char* text);
void PrintLine(const char* text = nullptr);
void Printf(const char* format, ...) ORVANE_PRINTF(1, 2);
void ReportError(const char* text);    // level 2
void ReportWarning(const char* text);  // level 1
void ReportInfo(const char* text);     // level 0
void ReportXmlError(const XMLElement& element, const char* text);
void ReportXmlWarning(const XMLElement& element, const char* text);
void ReportXmlInfo(const XMLElement& element, const char* text);
void ReportXmlErrorF(const XMLElement& element, const char* format, ...) ORVANE_PRINTF(2, 3);
void ReportXmlWarningF(const XMLElement& element, const char* format, ...) ORVANE_PRINTF(2, 3);
void ReportXmlInfoF(const XMLElement& element, const char* format, ...) ORVANE_PRINTF(2, 3);
void ReportStatus(const char* text);   // level 3
// A step of an operation: a printed line, which only the first stream of a
// DoubleStream takes (an operation's log), and a status line, which both take
// (the operation's window shows it).
void ReportStep(const char* text);
void Error(const char* format, ...) ORVANE_PRINTF(1, 2);
void Warning(const char* format, ...) ORVANE_PRINTF(1, 2);
void Info(const char* format, ...) ORVANE_PRINTF(1, 2);

// For destructors, which must not throw: reports a failure met while cleaning
// up on a stream as an error on the thread's current stream, or on the trace
// stream when the failing stream is the current one. Never throws.
void ReportCleanupFailure(const Stream& failing, const char* text) noexcept;

// The calling thread's trace stream and null stream (one of each per thread,
// so that threads never share a pending line).
TraceStream& GetTraceStream();
NullStream& GetNullStream();

}  // namespace Util
