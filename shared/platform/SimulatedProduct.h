#pragma once

// A product at the far end of a pseudo-terminal: the link opens SlavePath()
// like any port. The product echoes every byte and answers the text commands
// "ID" (identity lines, then an empty line), "TY<n>", "BN0" and "!<c>" ("Bye",
// then the "." prompt after its reset); further commands come from a handler
// table. It is developer mode's simulated product where that needs a line,
// and the tests' and benchmarks' product. Its clock (install it with
// Platform::ScopedClock) is a test's time:
// answers and faults are scheduled on it, and a link waiting for input moves it
// straight to the event that brings the bytes it waits for (or its deadline),
// so protocol time-outs and long answers cost no real time. Every
// byte it sends takes 10 bits at its current rate on that clock, one byte after
// another, so transfers take their line time there too.

#include "platform/SerialWait.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

class SimulatedProduct {
public:
    static constexpr std::int64_t never = Platform::PeerClock::never;

    enum class Fault {
        WrongEcho,     // every echo is another byte
        NoEcho,        // input is taken and answered, never echoed
        DroppedInput,  // input is lost: no echo, no answer
        Silence,       // input is taken, nothing is sent
        LateAnswers,   // everything sent leaves `delayMs` late
        CutLine,       // the line is cut: the port hangs up (from `from` on)
        LateLink,      // each pause the link takes on the product's clock lasts `delayMs`
                       // longer, as a thread of a busy machine wakes late
    };

    // An answer line for a command line (without its CR); the product sends it
    // followed by CR.
    using Handler = std::function<std::string(const std::string& line)>;
    // Takes one byte the link sent (as the product received it) before the
    // text command set sees it; true when it consumed the byte. For a second
    // program the product runs (its boot loader).
    using ByteHandler = std::function<bool(unsigned char byte, std::int64_t now)>;

    // The clock µs that `bytes` take on the line at `rate`: 10 bits a byte.
    static constexpr std::int64_t LineTime(std::int64_t bytes, int rate) { return bytes * 10'000'000 / rate; }

    explicit SimulatedProduct(std::string identity = "KLV-30\rS/N 12345");
    ~SimulatedProduct();
    SimulatedProduct(const SimulatedProduct&) = delete;
    SimulatedProduct& operator=(const SimulatedProduct&) = delete;

    const std::string& SlavePath() const { return slavePath; }
    Platform::PeerClock& Clock();
    std::int64_t Now();

    // The command's first word (up to a digit or the end) picks the handler.
    // Both answer the handler they replace: whoever installs a handler that
    // captures an object shorter-lived than the product puts the previous one
    // back before that object dies, since the product's thread may still be
    // taking in bytes the link wrote last.
    Handler SetHandler(const std::string& command, Handler handler);
    ByteHandler SetByteHandler(ByteHandler handler);
    // Called on the link's thread, outside the product's lock, each time the
    // link has read bytes the product sent, with how many.
    using ReadHandler = std::function<void(std::size_t count)>;
    ReadHandler SetReadHandler(ReadHandler handler);
    // Called on the sleeping thread, outside the product's lock, each time a
    // thread is about to sleep on the product's clock (a wait that asks
    // nothing of the line), with how long.
    using SleepHandler = std::function<void(std::int64_t microseconds)>;
    SleepHandler SetSleepHandler(SleepHandler handler);
    // The lock the handlers run under, for the test's thread to read or change
    // state that it shares with them.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex); }
    // For handlers only (they run under the product's lock): sends bytes after
    // a delay in clock µs, and changes the product's rate.
    void Reply(std::string bytes, std::int64_t delay = 0);
    void SetRateFromHandler(int newRate) { rate = newRate; }
    // For handlers only: the line is cut `delay` clock µs from now.
    void CutFromHandler(std::int64_t delay);
    // For handlers only: from now on the product takes input and sends nothing.
    void SilenceFromHandler();
    // For handlers only: the product is switched off and on, and forgets what
    // it was about to send and the line it was taking in. What the link sent
    // before is taken in first, as it was before the power went, however
    // late the product's thread is.
    void RestartFromHandler();
    void SetIdentity(std::string identity);
    // The rate the product talks at; a port set to another garbles every byte.
    void SetRate(int rate);
    // A fault active from `from` (clock µs) until `until`.
    void InjectFault(Fault fault, std::int64_t from, std::int64_t until = never, int delayMs = 0);
    // Ends every fault injected so far (not a cut line).
    void ClearFaults();
    // Sends bytes at a clock time (noise, an unasked line).
    void SendAt(std::int64_t when, std::string bytes);
    // Sends bytes `delay` clock µs after the next byte the product takes in:
    // what the product's own use sets off just as the link starts to talk.
    void SendOnNextInput(std::int64_t delay, std::string bytes);

    // Replies of several bytes leave as one piece, due when their last byte
    // has left, after whatever is still being sent: the line time stays, with
    // one event in place of one per byte. For tests that move whole memory
    // areas and look at no single byte's time.
    void SendRepliesWhole(bool on);

    // For the program and benchmarks, which install no clock: the product's clock follows the
    // system clock, and every byte takes the time of 10 bits at the product's
    // rate on the line, both ways (a reply starts once its cause has arrived,
    // and leaves when its last byte would have). Call before the link opens.
    void RunInRealTime();

    // Every byte the product took in, and every command line it answered.
    std::string Received();
    std::vector<std::string> Commands();

private:
    class ProductClock;
    struct Event {
        std::int64_t due;
        std::string bytes;
        int rate;  // the product's rate when it sent them
    };
    struct ScheduledFault {
        Fault fault;
        std::int64_t from, until;
        int delayMs;
    };

    void Run();
    // Under the lock: cuts the line when due (on the product's own thread),
    // takes in what the link wrote and sends what is due.
    void Step(bool onOwnThread);
    void TakeIn(const std::string& bytes, std::int64_t now);
    std::string Answer(const std::string& line, std::int64_t now);
    void Send(std::string bytes, std::int64_t now, std::int64_t delay = 0);
    void Schedule(Event event);
    void ScheduleByteByByte(const std::string& bytes, std::int64_t start);
    void ScheduleWhole(std::string bytes, std::int64_t start);
    void EmitDue(std::int64_t now);
    bool Active(Fault fault, std::int64_t now, int* delayMs = nullptr) const;
    // The rate the link's port runs at (0: unknown); bytes at another rate
    // arrive garbled.
    int PortRate() const;
    static bool Garbles(int portRate, int productRate);
    // Under the lock: takes in every byte the link has written so far.
    void TakeInWritten();
    std::int64_t SettleForLink(std::size_t wanted);
    void FlushForLink(int fd);
    // When the link can have `wanted` more bytes than it has now (see
    // Platform::PeerClock::Settle).
    std::int64_t ReadyFor(std::size_t wanted) const;
    bool Idle(std::int64_t now) const;
    void Wake();

    std::int64_t ByteTime() const { return LineTime(1, rate); }

    std::unique_ptr<ProductClock> clock;
    mutable std::mutex mutex;
    int master = -1;
    int slave = -1;
    int wake = -1;
    std::string slavePath;
    std::thread thread;
    bool stopping = false;

    std::string identity;
    int rate = 9600;
    std::map<std::string, Handler> handlers;
    ByteHandler byteHandler;
    ReadHandler readHandler;
    SleepHandler sleepHandler;
    std::vector<ScheduledFault> faults;
    std::vector<std::pair<std::int64_t, std::string>> onNextInput;  // delay, bytes
    std::deque<Event> events;
    std::string line;
    std::string received;
    std::vector<std::string> commands;
    std::uint64_t linkWritten = 0, linkRead = 0, consumed = 0, sent = 0;
    std::int64_t cutAt = never;
    bool realTime = false;
    bool wholeReplies = false;
    std::int64_t inputDoneAt = 0, outputDoneAt = 0;
    bool cut = false;
};

}  // namespace Platform
