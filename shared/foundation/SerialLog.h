#pragma once

// The serial log: one text file per user (the program's base name followed by
// "Log.txt" in the Personal folder, mode 0600) with start and end banners, a
// "%03d.%03d " time stamp (seconds within the hour, milliseconds) before every
// line and a fixed rendering of data bytes. Every thread builds its own line;
// whole lines are written under one lock, so a poll thread's data line never
// lands inside an operation's trace. Above 1,000,000 bytes at start it is
// renamed to "<name>.old" and begun anew.

#include "foundation/File.h"
#include "foundation/Serial.h"

#include <cstdint>
#include <mutex>

namespace WinUtil {

class CSerial::LogStream : public Util::File {
public:
    static constexpr std::int64_t rotateAbove = 1'000'000;

    LogStream() = default;
    ~LogStream() override;

    // Opens the log (nothing when open); a failure is a warning on the current
    // stream and the link goes on without its log.
    virtual void Start();
    // Writes the end banner, then closes.
    void Close() override;
    // Puts the time stamp in front of a non-empty line.
    void EndLine() override;

    // Appends text to the calling thread's pending log line; each "\n" writes
    // a line. Nothing while closed.
    void Append(const char* text);
    // A sent (->) or received (<-) run of bytes as one line, after whatever the
    // thread has pending ("Discarded: ").
    void DataLine(bool sent, const void* bytes, std::size_t count);

    // "-> 49 I", "<- [81 bytes]", ...; "" for no bytes.
    static Util::String FormatDataLine(bool sent, const void* bytes, std::size_t count);
    // "%03d.%03d " for microseconds since the start.
    static Util::String FormatTimeStamp(std::int64_t elapsedMicroseconds);
    // Where the log of this program lies.
    static Util::FileName GetPath();

private:
    std::recursive_mutex mutex;
    std::int64_t startMicroseconds = 0;
};

}  // namespace WinUtil
