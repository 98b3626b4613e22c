/*
 * Turns traced text and data bytes into time-stamped lines of one shared log file. Text given to
 * Append, also by DataLine, gathers in a buffer of the calling thread; each newline takes one
 * finished line out of it and writes it under the mutex. EndLine stamps lines with the time since
 * Start. Start has to come first, since text is dropped while the log is closed.
 */
#include "foundation/SerialLog.h"

#include "foundation/Exception.h"
#include "foundation/OwnerClosedFiles.h"
#include "foundation/TimeStamp.h"
#include "foundation/Version.h"
#include "foundation/WinUtil.h"
#include "platform/Clock.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WinUtil {
namespace {

// One per thread, so a line built by several calls never mixes with another thread's pieces and
// needs no lock until it is complete.
thread_local Util::String pendingText;

// Null means no name: FormatDataLine then shows a printable byte as itself and any other as a dot.
const char* ByteName(unsigned char byte)
{
    switch (byte) {
    case 0: return "<0>";
    case 1: return "<SOH>";
    case 4: return "<EOT>";
    case 6: return "<ACK>";
    case 10: return "<LF>";
    case 13: return "<CR>";
    case 15: return "<SI>";
    case 20: return "<DC4>";
    case 21: return "<NAK>";
    case 24: return "<CAN>";
    case 32: return "<SP>";
    default: return nullptr;
    }
}

// The log holds serial numbers and stored documents: only its owner reads it.
void MakePrivate(const Util::FileName& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The mode given to open counts only for a file it creates; one that already exists is
        // narrowed here.
        fchmod(fd, 0600);
        ::close(fd);
    }
}

}  // namespace

// Hex first, then a readable form of at most 17 bytes; above 80 bytes only the size is given. Sent
// bytes 0x49 0x0d give "-> 490d I<CR>"; received 0x02 0x03 give "<- 0203" alone, since a form made
// up of dots is left out.
Util::String CSerial::LogStream::FormatDataLine(bool sent, const void* bytes, std::size_t count)
{
    if (count == 0)
        return {};
    const char* mark = sent ? "->" : "<-";
    if (count > 80)
        return Util::String::Format("%s [%zu bytes]", mark, count);
    const auto* data = static_cast<const unsigned char*>(bytes);
    Util::String line = mark;
    line += ' ';
    for (std::size_t i = 0; i < count; ++i)
        line += Util::String::Format("%02x", data[i]);
    Util::String shown;
    bool anyShown = false;
    for (std::size_t i = 0; i < count && i < 17; ++i) {
        unsigned char byte = data[i];
        if (const char* name = ByteName(byte)) {
            shown += name;
            anyShown = true;
        } else if (byte > 32 && byte < 127) {
            shown += static_cast<char>(byte);
            anyShown = true;
        } else {
            shown += '.';
        }
    }
    if (!anyShown)
        return line;
    line += ' ';
    line += shown;
    if (count > 17)
        line += "...";
    return line;
}

// The seconds start again at 0 after each hour and can take four digits. 3,725,042,000
// microseconds are 3725 seconds, so 2 * 60 + 5 = 125, and 42 milliseconds: "125.042 ".
Util::String CSerial::LogStream::FormatTimeStamp(std::int64_t elapsedMicroseconds)
{
    std::int64_t seconds = elapsedMicroseconds / 1'000'000;
    std::int64_t withinHour = (seconds / 60 % 60) * 60 + seconds % 60;
    std::int64_t milliseconds = elapsedMicroseconds / 1000 % 1000;
    return Util::String::Format("%03d.%03d ", static_cast<int>(withinHour), static_cast<int>(milliseconds));
}

Util::FileName CSerial::LogStream::GetPath()
{
    Util::String program = GetModuleFileName().GetBaseName();
    return Util::FileName(CFileName::GetPersonalFolder(), program + "Log.txt");
}

CSerial::LogStream::~LogStream()
{
    // Called here because the base's destructor could no longer reach this class's Close, which
    // writes the end banner.
    Close();
}

void CSerial::LogStream::Start()
{
    std::lock_guard lock(mutex);
    if (IsOpen())
        return;
    try {
        startMicroseconds = Platform::CurrentClock().NowMicroseconds();
        Util::TimeStamp started = Util::TimeStamp::Now();
        Util::FileName path = GetPath();
        if (path.GetSize() > rotateAbove) {
            // The rename replaces an earlier ".old" file, so only one old log is kept.
            Util::FileName old = path + ".old";
            if (std::rename(path.c_str(), old.c_str()) == 0)
                MakePrivate(old);
        }
        std::error_code ignored;
        std::filesystem::create_directories(path.GetDirectory().c_str(), ignored);
        MakePrivate(path);
        Open(path, UPDATE);
        // The link closes its log: an operation's end leaves it open for the
        // clean-up that follows a Stop, which still talks to the product.
        Util::LeaveToItsOwner(*this);
        SetPosition(GetBitSize());
        pendingText.clear();
        Print(Util::String::Format("\n*** Logging started %s\n", started.Format("%Y-%m-%d %H:%M:%S").c_str()).c_str());
        Print(Util::String::Format("*** %s\n", Util::Version::GetProgramVersionText().c_str()).c_str());
    } catch (const Util::Exception& failure) {
        // The base's Close, since this class's own would first try to write an end banner into the
        // file that failed.
        Util::File::Close();
        Util::ReportWarning(failure.GetMessage());
    }
}

void CSerial::LogStream::Close()
{
    std::lock_guard lock(mutex);
    if (!IsOpen())
        return;
    try {
        // EndLine locks the mutex again on this thread, which is why it is recursive.
        if (!pendingLine.empty())
            EndLine();
        Print(Util::String::Format("\n*** Logging ended %s\n", Util::TimeStamp::Now().Format("%Y-%m-%d %H:%M:%S").c_str())
                  .c_str());
    } catch (const Util::Exception&) {
        // The banner is lost with the file; closing goes on.
    }
    Util::File::Close();
}

void CSerial::LogStream::EndLine()
{
    std::lock_guard lock(mutex);
    // The clock is read under the lock, so the stamps follow the order of the lines in the file.
    if (IsOpen() && !pendingLine.empty())
        pendingLine.insert(0, FormatTimeStamp(Platform::CurrentClock().NowMicroseconds() - startMicroseconds));
    Util::File::EndLine();
}

void CSerial::LogStream::Append(const char* text)
{
    if (!IsOpen() || !text)
        return;
    pendingText += text;
    std::size_t end;
    while ((end = pendingText.find('\n')) != Util::String::npos) {
        Util::String line = pendingText.substr(0, end);
        pendingText.erase(0, end + 1);
        // Another thread may have closed the log since the check above, so it is checked again
        // under the lock that also covers the write.
        std::lock_guard lock(mutex);
        if (!IsOpen())
            break;
        try {
            PrintLine(line.c_str());
        } catch (const Util::Exception&) {
            // A log that cannot be written never stops the link.
        }
    }
}

void CSerial::LogStream::DataLine(bool sent, const void* bytes, std::size_t count)
{
    // Without this, the newline below would write out the thread's pending text as a line with no
    // data.
    if (count == 0)
        return;
    Append((FormatDataLine(sent, bytes, count) + "\n").c_str());
}

}  // namespace WinUtil
