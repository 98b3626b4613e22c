#pragma once

// WinUtil::CSerial: the byte link to one product over one port (a COM port or
// a USB adapter). It traces all traffic into the serial log, reads with
// time-outs on the current clock (cancellable through the thread's cancel
// token), optionally receives through a poll thread into a queue, and speaks
// the products' text commands: every byte echoed, the answer one line.

#include "foundation/Exception.h"
#include "foundation/Physical.h"
#include "foundation/ProductID.h"
#include "foundation/SentTextLines.h"
#include "foundation/String.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Util {
class CancelToken;
}

namespace WinUtil {

// Printf-style text into the serial log's pending line (each "\n" ends a line);
// nothing while the log is closed.
void Trace(const char* format, ...) ORVANE_PRINTF(1, 2);

// The failure of a link whose port has gone (the device unplugged, or hung
// up). The link's own retries let it through, and every later read or write
// of the link fails with it again at once.
class PortLostException : public Util::Exception {
public:
    using Util::Exception::Exception;
};

class CSerial {
public:
    class LogStream;

    // A line ends at a carriage return, or at this many bytes.
    static constexpr int maxLineLength = 4096;
    // A product that has said nothing for this long has ended its answer.
    static constexpr int answerQuietMs = 200;
    // The most time spent taking in the rest of an answer left unread.
    static constexpr int answerDrainLimitMs = 2000;
    // Discard drops at most this much per call, so noise cannot hold it.
    static constexpr int maxDiscard = 64 * 1024;

    CSerial();
    virtual ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // Opens "USBn" as an FTDI adapter; any other name as a COM port ("COMn", or
    // as it stands when it holds "\" or begins with "/"). False when a device
    // is open already or the open fails (GetErrorText then says why).
    bool Open(const char* portName, int baudRate, bool startLog);
    void Close();
    bool IsOpen() const { return device != nullptr; }

    virtual bool SetBaudRate(int rate);
    int GetBaudRate() const { return baudRate; }
    // Reads count bytes within timeoutMs (-1: no limit, 0: one look). With
    // countRead a shortfall is no error; without it one throws "Timeout reading
    // from %s. No response received in %d mSec.".
    virtual void Read(void* buffer, int count, int* countRead, int timeoutMs);
    // Throws "Error writing to %s." when the device takes nothing.
    virtual void Write(const void* bytes, int count);
    void WriteText(const char* text);
    void WriteByte(unsigned char byte);
    // One line up to a carriage return (not kept), at most maxLineLength bytes;
    // NUL bytes vanish, other unprintables become spaces; "" when nothing came.
    // An empty line ends a text answer of several lines.
    Util::String ReadLine(int timeoutMs);
    // The failure of the last read that waited its whole time for an answer
    // and got nothing, as long as nothing has come since; empty otherwise.
    const Util::String& GetSilence() const { return silence; }
    // Drops what has arrived; after a command whose answer was cut short, also
    // what the product still sends of it, until the line is quiet.
    void Discard();
    // Sends text byte by byte, checking every echo, and reads the answer line.
    // Throws "Port is not open." or "Error executing \"%s\" command.". The
    // caller may read further lines of the answer; what it leaves unread when
    // it goes no further (a Stop, a failure) is taken in before the port
    // closes, so that the product's next question meets a quiet line.
    virtual Util::String Command(const char* text, int timeoutMs);
    // Interval 0 stops the poll thread; answers the previous interval.
    int SetPolling(int intervalMs, bool logOnly, int readTimeoutMs);
    bool IsPolling() const { return pollInterval != 0; }
    // The connected product's identity ("product", not identified, when none
    // answers "ID" in two tries). Never throws but for a cancel.
    Util::ProductID Identify();

    Util::String GetPortName() const { return portName; }
    // The device's error text while there is one, else that of the last failed
    // open (kept, since errno is long gone when a chooser asks).
    Util::String GetErrorText() const;

    // The process's one serial log.
    static LogStream& GetLog();
    // What to check when no product answers on the port, or the port went away.
    static Util::String CableAdvice(const Util::String& port);

protected:
    // Each text line the link sent, once its carriage return went out, with
    // the answer Command read for it (null when none was read). Bytes sent
    // while the product does not speak text are no line.
    virtual void OnTextLineSent(const Util::String& /*line*/, const Util::String* /*answer*/) {}
    virtual bool SpeaksText() const { return true; }

    void PushReceived(const unsigned char* bytes, std::size_t count);
    std::size_t PopReceived(unsigned char* buffer, std::size_t count);
    void PollThread();
    // Throws PortLostException when the device has gone, or went before.
    void CheckLost();

private:
    // One pass of Read through the queue: waits up to the deadline (clock µs,
    // -1 none) for bytes and takes up to count.
    std::size_t ReadQueued(unsigned char* buffer, std::size_t count, std::int64_t deadline);
    void StopPolling();
    void RestorePolling(int intervalMs);
    void TakeSentBytes(const unsigned char* bytes, int count);
    // Reads and drops what comes until the line has been quiet for
    // answerQuietMs (at most answerDrainLimitMs), whatever cancels the run.
    void DrainAnswer();
    // Command's line is told with its answer, once that has been read.
    class AnswerAwaited;
    void TellLineSent(const Util::String& line, const Util::String* answer) noexcept;

    std::deque<unsigned char> received;
    std::mutex receivedMutex;
    std::condition_variable receivedChanged;
    std::thread pollThread;
    std::shared_ptr<Util::CancelToken> pollStop;
    // Read by the poll thread while the owner changes them.
    std::atomic<int> pollInterval = 0;
    std::atomic<int> pollReadTimeout = 0;
    std::atomic<bool> logOnly = false;
    Util::String portName;
    std::unique_ptr<CPhysical> device;
    int baudRate = 0;
    Util::String openErrorText;
    // The message of the port's loss; empty while it is there.
    Util::String lostText;
    SentTextLines sentLines;
    bool awaitingAnswer = false;
    std::optional<Util::String> lineAwaitingAnswer;
    // How much of the last command's answer may still be on its way: none
    // (read to its end, or the program went on to another command), some
    // (its reader may have stopped early: drained before the port closes),
    // or some after a command that failed half-way (drained before anything
    // more is sent, too).
    enum class AnswerLeft { None, Maybe, Cut };
    AnswerLeft answerLeft = AnswerLeft::None;
    Util::String silence;
};

}  // namespace WinUtil
