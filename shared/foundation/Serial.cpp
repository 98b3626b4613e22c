/*
 * Runs one serial link: it opens a device, moves bytes both ways and exchanges echoed text
 * commands with the product. Input is read straight from the device, or, while polling is on, by a
 * thread that puts it in a queue for Read to empty. Command pauses polling, sends a line character
 * by character against its echo and reads the first answer line. answerLeft remembers whether the
 * product may still be sending, so that Discard and Close know when to drain. Bytes sent are also
 * gathered into lines and reported through OnTextLineSent.
 */
#include "foundation/Serial.h"

#include "foundation/CancelToken.h"
#include "foundation/CommFile.h"
#include "foundation/D2XXFile.h"
#include "foundation/ErrorText.h"
#include "foundation/Exception.h"
#include "foundation/SerialLog.h"
#include "foundation/SerialPorts.h"
#include "foundation/Timing.h"
#include "platform/Clock.h"
#include "platform/SerialWait.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace WinUtil {

void Trace(const char* format, ...)
{
    CSerial::LogStream& log = CSerial::GetLog();
    // Formatting is skipped while the log is closed, so traces cost little then.
    if (!log.IsOpen())
        return;
    va_list arguments;
    va_start(arguments, format);
    Util::String text = Util::String::FormatV(format, arguments);
    va_end(arguments);
    log.Append(text.c_str());
}

CSerial::LogStream& CSerial::GetLog()
{
    // Made on first use and shared by every link in the process.
    static LogStream log;
    return log;
}

CSerial::CSerial() = default;

CSerial::~CSerial()
{
    Close();
}

Util::String CSerial::GetErrorText() const
{
    if (device)
        return device->LastErrorText();
    // After a failed Open there is no device to ask, so the text was kept from it.
    return openErrorText;
}

bool CSerial::Open(const char* name, int rate, bool startLog)
{
    // An open link is left as it is; Close must come before another Open.
    if (device)
        return false;
    Util::String given = name ? name : "";
    int number = 0;
    char rest = 0;
    std::unique_ptr<CPhysical> opened;
    Util::String path = given;
    // The count is 1 only when the name ends after the digits: "USB0" matches, while "USB0x" also
    // fills rest, gives 2 and is opened as an ordinary port.
    if (std::sscanf(given.c_str(), "USB%d%c", &number, &rest) == 1) {
        opened = std::make_unique<CD2XXFile>();
    } else {
        opened = std::make_unique<CCommFile>();
        // "COM3" becomes \\.\COM3, the form Windows needs for port numbers above 9. A name with a
        // backslash or a leading slash is taken as a full path.
        if (given.find('\\') == Util::String::npos && given.rfind('/', 0) != 0)
            path = "\\\\.\\" + given;
    }
    // The device is handed to the link only once it has opened, so a failure leaves the link
    // closed.
    if (!opened->Open(path.c_str())) {
        openErrorText = opened->LastErrorText();
        return false;
    }
    openErrorText.clear();
    device = std::move(opened);
    portName = given;
    answerLeft = AnswerLeft::None;
    silence.clear();
    {
        std::lock_guard lock(receivedMutex);
        received.clear();
    }
    if (startLog)
        GetLog().Start();
    Trace("Opened %s\n", portName.c_str());
    SetBaudRate(rate);
    return true;
}

Util::String CSerial::CableAdvice(const Util::String& port)
{
    return Util::String::Format(
        "Please:\n1. Check that the product is connected to your computer on %s using a serial cable of the correct "
        "type.\n2. Verify the settings on the \"Serial Port\" tab of the \"View Options\" dialog.\n3. Turn the power "
        "to the product off and on again, wait until the front panel is blank, and then retry.\n",
        PortDisplayName(port).c_str());
}

// The first sight of a lost port fixes the text; later calls throw the same one without asking the
// device again, until Close clears it.
void CSerial::CheckLost()
{
    if (lostText.empty() && device && device->IsGone()) {
        Util::String reason = device->LastErrorText();
        Trace("*** Port lost: %s ***\n", reason.ReplaceUnprintable('?').c_str());
        lostText = Util::String::Format("The connection to the product on %s was lost (%s).\n", portName.c_str(),
                                        reason.c_str()) +
                   CableAdvice(portName);
    }
    if (!lostText.empty())
        throw PortLostException(lostText.c_str());
}

void CSerial::Close()
{
    lostText.clear();
    if (device) {
        Trace("Closing %s\n", portName.c_str());
        pollReadTimeout = 0;
        logOnly = false;
        // The poll thread uses the device, so it must have ended before the device is released
        // below.
        StopPolling();
        // The product keeps sending what it was asked for after the reader
        // stopped: the next program on the port would take it for its answer.
        if (answerLeft != AnswerLeft::None)
            DrainAnswer();
        GetLog().Close();
        portName.clear();
        device.reset();
    }
    sentLines.Forget();
    baudRate = 0;
    pollInterval = 0;
    answerLeft = AnswerLeft::None;
    silence.clear();
}

bool CSerial::SetBaudRate(int rate)
{
    if (!device)
        return false;
    // A rate already in force is not sent to the device again. Close resets baudRate to 0, so the
    // next Open does set its rate.
    if (rate == baudRate) {
        Trace("Keeping baud rate at %d\n", rate);
        return true;
    }
    Trace("Setting baud rate to %d\n", rate);
    bool changed = device->SetBaudRate(rate);
    baudRate = rate;
    if (!changed) {
        Trace("*** Failed to change baud rate ***\n");
        return false;
    }
    Trace("Set baud rate to %d\n", rate);
    return true;
}

void CSerial::Write(const void* bytes, int count)
{
    if (!device)
        return;
    const auto* data = static_cast<const unsigned char*>(bytes);
    // Throws before a byte goes out if the port is gone.
    CheckLost();
    // The program goes on to its next exchange: what it reads next answers that.
    if (answerLeft == AnswerLeft::Maybe)
        answerLeft = AnswerLeft::None;
    // The device may take only part of the bytes; the rest goes in further rounds.
    while (count > 0) {
        int put = device->Write(data, count);
        // A port that has gone is reported as lost, with advice; the plain write error is for one
        // that is still there.
        if (put < 1)
            CheckLost();
        if (put < 1)
            throw Util::Exception(Util::String::Format("Error writing to %s.", portName.c_str()).c_str());
        GetLog().DataLine(true, data, static_cast<std::size_t>(put));
        // Only the bytes the device took count as sent.
        TakeSentBytes(data, put);
        data += put;
        count -= put;
    }
}

void CSerial::TakeSentBytes(const unsigned char* bytes, int count)
{
    // While the link does not speak text, a half-gathered line is dropped so it cannot join later
    // text.
    if (!SpeaksText()) {
        sentLines.Forget();
        return;
    }
    for (const Util::String& line : sentLines.Take(bytes, static_cast<std::size_t>(count))) {
        if (!awaitingAnswer) {
            TellLineSent(line, nullptr);
            continue;
        }
        // Only the last line sent within an exchange can get the answer; one held before it is
        // told without.
        if (lineAwaitingAnswer)
            TellLineSent(*lineAwaitingAnswer, nullptr);
        lineAwaitingAnswer = line;
    }
}

// Must not throw, because the destructor of AnswerAwaited calls it.
void CSerial::TellLineSent(const Util::String& line, const Util::String* answer) noexcept
{
    try {
        OnTextLineSent(line, answer);
    } catch (...) {
        // What a line changed goes unrecorded, never the link's own way.
    }
}

// Marks an exchange for as long as it lives. A line completed meanwhile is held back and told on
// destruction, with the answer if one was set, or with null when the exchange failed first.
class CSerial::AnswerAwaited {
public:
    explicit AnswerAwaited(CSerial& link) : link(link) { link.awaitingAnswer = true; }
    ~AnswerAwaited()
    {
        // The flag and the held line are cleared before the line is told, so the handler finds the
        // link outside the exchange.
        link.awaitingAnswer = false;
        if (std::optional<Util::String> line = std::exchange(link.lineAwaitingAnswer, std::nullopt))
            link.TellLineSent(*line, answer ? &*answer : nullptr);
    }
    AnswerAwaited(const AnswerAwaited&) = delete;
    AnswerAwaited& operator=(const AnswerAwaited&) = delete;
    // The answer read: the line is told with it.
    std::optional<Util::String> answer;

private:
    CSerial& link;
};

void CSerial::WriteText(const char* text)
{
    // A null text sends nothing, and the terminating zero is not sent.
    if (text)
        Write(text, static_cast<int>(std::char_traits<char>::length(text)));
}

void CSerial::WriteByte(unsigned char byte)
{
    Write(&byte, 1);
}

void CSerial::PushReceived(const unsigned char* bytes, std::size_t count)
{
    {
        std::lock_guard lock(receivedMutex);
        received.insert(received.end(), bytes, bytes + count);
    }
    // Notified after the lock is released, so the woken reader can take it at once.
    receivedChanged.notify_all();
}

// Takes what is there, up to count, without waiting; an empty queue gives 0.
std::size_t CSerial::PopReceived(unsigned char* buffer, std::size_t count)
{
    std::lock_guard lock(receivedMutex);
    std::size_t taken = std::min(count, received.size());
    std::copy_n(received.begin(), taken, buffer);
    received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(taken));
    return taken;
}

// Waits until the queue holds something, then takes what fits. A negative deadline means no limit;
// a passed one gives 0, and a cancel throws.
std::size_t CSerial::ReadQueued(unsigned char* buffer, std::size_t count, std::int64_t deadline)
{
    auto token = Util::GetCurrentCancelToken();
    // Cancel wakes the wait; the callback takes no lock.
    Util::CancelToken::Subscription wake = token->OnCancel([this] { receivedChanged.notify_all(); });
    Platform::Clock& clock = Platform::CurrentClock();
    bool simulated = Platform::CurrentPeerClock() != nullptr;
    std::unique_lock lock(receivedMutex);
    while (received.empty()) {
        token->ThrowIfCancelled();
        std::int64_t now = clock.NowMicroseconds();
        if (deadline >= 0 && now >= deadline)
            return 0;
        // Under a simulation the poll thread moves the clock; look again soon.
        std::int64_t wait = simulated || deadline < 0 ? 1000 : deadline - now;
        // Waits at most 100 ms at a time. The cancel callback holds no lock, so its wake-up can
        // fall between the check and the wait; the cap bounds that delay.
        receivedChanged.wait_for(lock, std::chrono::microseconds(std::min<std::int64_t>(wait, 100'000)));
    }
    // PopReceived locks the same mutex itself.
    lock.unlock();
    return PopReceived(buffer, count);
}

// With a positive timeout it goes on until count bytes have come or the time is up; with 0 or a
// negative one it makes a single pass. A caller that passes countRead gets the number read, even
// 0; with null, a short read throws.
void CSerial::Read(void* buffer, int count, int* countRead, int timeoutMs)
{
    auto* position = static_cast<unsigned char*>(buffer);
    int total = 0;
    if (device && count > 0) {
        CheckLost();
        Platform::Clock& clock = Platform::CurrentClock();
        std::int64_t start = GetMilliseconds();
        std::int64_t lastLook = start;
        std::int64_t deadline = timeoutMs < 0 ? -1 : clock.NowMicroseconds() + std::int64_t(timeoutMs) * 1000;
        int wanted = count;
        do {
            int got = 0;
            // While polling is on the poll thread reads the device, so the bytes are taken from
            // its queue.
            if (pollInterval) {
                got = static_cast<int>(ReadQueued(position, static_cast<std::size_t>(wanted), deadline));
            } else {
                int available = device->BytesAvailable();
                // A device that counts its input is waited on, not asked in a loop.
                if (available == 0 && timeoutMs != 0) {
                    // What remains of the timeout at the last look; -1 waits without limit.
                    std::int64_t left = timeoutMs < 0 ? -1 : std::max<std::int64_t>(start + timeoutMs - lastLook, 0);
                    if (device->WaitForInput(static_cast<int>(left)))
                        available = device->BytesAvailable();
                }
                // A device that answers -1 cannot tell its count, so Read itself does the waiting.
                // Otherwise no more is asked for than has arrived.
                if (available == -1)
                    got = device->Read(position, wanted, timeoutMs);
                else if (available > 0)
                    got = device->Read(position, std::min(available, wanted), timeoutMs);
                if (got < 0) {
                    CheckLost();
                    break;
                }
                GetLog().DataLine(false, position, static_cast<std::size_t>(got));
            }
            total += got;
            position += got;
            wanted -= got;
            if (got > 0 && timeoutMs > 0) {
                // Measured up to the start of this pass: 600 ms gone out of 1000 gives 60% and is
                // logged as close to the timeout.
                std::int64_t elapsed = lastLook - start;
                std::int64_t percent = elapsed * 100 / timeoutMs;
                if (percent >= 51 && percent <= 99) {
                    Trace("!Close to timeout (%d/%dmsec) %d%%\n", static_cast<int>(elapsed), timeoutMs,
                          static_cast<int>(percent));
                    Trace("Pass %d\n", static_cast<int>(elapsed));
                    Trace("Read %d bytes out of %d\n", total, count);
                }
            }
            lastLook = GetMilliseconds();
        } while (wanted > 0 && timeoutMs > 0 && lastLook < start + timeoutMs);
        // Nothing for that long: whatever the product was answering has ended.
        if (total == 0 && timeoutMs >= answerQuietMs)
            answerLeft = AnswerLeft::None;
    }
    // Any byte ends the recorded silence, which is set below only when nothing at all came.
    if (total > 0)
        silence.clear();
    if (countRead) {
        *countRead = total;
        return;
    }
    if (total < count) {
        Util::String failure = Util::String::Format("Timeout reading from %s. No response received in %d mSec.",
                                                    portName.c_str(), timeoutMs);
        if (total == 0)
            silence = failure;
        throw Util::Exception(failure.c_str());
    }
}

// Ends at a carriage return, at a timeout or at maxLineLength. A timeout does not throw: what came
// so far is returned, so an empty result means an empty line or no answer.
Util::String CSerial::ReadLine(int timeoutMs)
{
    Util::String line;
    unsigned char byte = 0;
    int got = 0;
    for (Read(&byte, 1, &got, timeoutMs); got == 1; Read(&byte, 1, &got, timeoutMs)) {
        if (byte == '\r') {
            // The empty line that ends a list.
            if (line.empty())
                answerLeft = AnswerLeft::None;
            break;
        }
        if (byte == 0)
            continue;
        bool white = byte == ' ' || (byte >= '\t' && byte <= '\r');
        // Unprintable bytes become spaces so the text keeps its length; tabs and line feeds stay,
        // and zero bytes were dropped above.
        line += (byte >= 0x80 || (byte < 0x20 && !white) || byte == 0x7f) ? ' ' : static_cast<char>(byte);
        if (static_cast<int>(line.size()) >= maxLineLength)
            break;
    }
    return line;
}

void CSerial::Discard()
{
    if (!device)
        return;
    // A cut answer may still be on its way, so it is waited out instead of dropping only what has
    // arrived.
    if (answerLeft == AnswerLeft::Cut) {
        DrainAnswer();
        return;
    }
    // A simulated peer first delivers what it has sent by now, as a real line
    // would have, so that nothing already sent turns up after the discard.
    if (Platform::PeerClock* peer = Platform::CurrentPeerClock())
        peer->Settle();
    if (pollInterval) {
        // With polling on, the input to drop is in the queue, not in the device.
        std::vector<unsigned char> bytes(maxDiscard);
        std::size_t taken = PopReceived(bytes.data(), bytes.size());
        if (taken) {
            Trace("Discarded: ");
            GetLog().DataLine(false, bytes.data(), taken);
        }
        return;
    }
    if (device->BytesAvailable() == 0)
        return;
    unsigned char chunk[1024];
    // The limit ends the loop even when the product sends without pause.
    for (int dropped = 0; dropped < maxDiscard;) {
        int got = device->Read(chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        Trace("Discarded: ");
        GetLog().DataLine(false, chunk, static_cast<std::size_t>(got));
        dropped += got;
    }
}

void CSerial::DrainAnswer()
{
    answerLeft = AnswerLeft::None;
    if (!device)
        return;
    try {
        // Taken in whole whatever stopped the run: the Stop itself among them.
        const Util::UncancelledScope whole;
        Trace("Taking in the rest of the product's answer\n");
        const std::int64_t end = GetMilliseconds() + answerDrainLimitMs;
        unsigned char chunk[256];
        int got = 0;
        // Ends after a quiet spell of answerQuietMs, or at the overall limit if the product never
        // falls quiet. Passing got keeps silence from throwing.
        do {
            Read(chunk, sizeof chunk, &got, answerQuietMs);
        } while (got > 0 && GetMilliseconds() < end);
    } catch (...) {
        // A port that went has nothing more to take in; closing goes on.
    }
    answerLeft = AnswerLeft::None;
}

void CSerial::RestorePolling(int intervalMs)
{
    SetPolling(intervalMs, false, 0);
}

Util::String CSerial::Command(const char* text, int timeoutMs)
{
    if (!device)
        throw Util::Exception("Port is not open.");
    // A Stop already given is taken here, before the first byte goes out.
    Util::GetCurrentCancelToken()->ThrowIfCancelled();
    Util::String answer;
    {
        // Once its first byte is out, the line goes whole and its answer is
        // read: a Stop meanwhile would leave part of a line in the product,
        // which would take the next command for the rest of it. The Stop is
        // taken once the exchange is over.
        const Util::UncancelledScope whole;
        // Declared after the scope above and so destroyed before it: the line is told while a Stop
        // is still held back, and after polling is restored.
        AnswerAwaited answered(*this);
        pollReadTimeout = 0;
        logOnly = false;
        // Stops polling so that echo and answer are read here directly; the old interval is
        // restored on each way out.
        int interval = SetPolling(0, false, 0);
        Discard();
        try {
            for (const char* character = text; *character; ++character) {
                // Write turns Maybe back into None, so the mark is set anew after each character.
                WriteByte(static_cast<unsigned char>(*character));
                // The product holds part of a line and may answer it.
                answerLeft = AnswerLeft::Maybe;
                unsigned char echo = 0;
                // With null for the count, a missing echo throws and takes the failure path below.
                Read(&echo, 1, nullptr, timeoutMs);
                if (echo != static_cast<unsigned char>(*character))
                    throw Util::Exception(Util::String::Format("Wrong echo: sent 0x%02x, received 0x%02x.",
                                                               static_cast<unsigned char>(*character), echo)
                                              .c_str());
            }
        } catch (const Util::CancelException&) {
            // A cancel or a lost port reaches the caller unchanged; other failures are reworded
            // below.
            RestorePolling(interval);
            throw;
        } catch (const PortLostException&) {
            RestorePolling(interval);
            throw;
        } catch (const Util::Exception& failure) {
            // An echo that differs may be the product answering already: the
            // rest goes before anything more is sent.
            if (answerLeft == AnswerLeft::Maybe)
                answerLeft = AnswerLeft::Cut;
            RestorePolling(interval);
            // The cause goes to the log, while the caller's message names only the command.
            Util::String reason = failure.GetMessage();
            Trace("*** %s ***\n", reason.ReplaceUnprintable('?').c_str());
            Util::String shown = text;
            shown.Trim();
            shown.ReplaceUnprintable('?');
            throw Util::Exception(Util::String::Format("Error executing \"%s\" command.", shown.c_str()).c_str());
        }
        try {
            answer = ReadLine(timeoutMs);
        } catch (...) {
            RestorePolling(interval);
            throw;
        }
        // Set only after a complete read; an exception before this has the line told without an
        // answer.
        answered.answer = answer;
        RestorePolling(interval);
    }
    Util::GetCurrentCancelToken()->ThrowIfCancelled();
    // Only the first line has been read. Unless it was empty or the product stayed quiet long
    // enough, answerLeft is still Maybe, so the caller can read on and Close drains what is left.
    return answer;
}

// Tries twice at 9600 baud and returns an unidentified product when the port is closed or both
// tries fail. Ordinary failures are only logged; a cancel or a lost port ends it.
Util::ProductID CSerial::Identify()
{
    Util::ProductID identity("product");
    if (!device)
        return identity;
    SetBaudRate(9600);
    for (int attempt = 0; attempt < 2 && !identity.IsIdentified(); ++attempt) {
        try {
            Discard();
            Util::String answer;
            {
                // The identity is read to its last line before a Stop is
                // taken: a line left unread would be taken for the echo of the
                // next command.
                const Util::UncancelledScope whole;
                answer = Command("ID\r", 500);
                // An answer of up to two characters is taken as complete. A longer one is followed
                // by more lines up to an empty one, joined by carriage returns; no further line is
                // begun once 512 characters are reached.
                if (answer.size() > 2) {
                    while (answer.size() < 512) {
                        Util::String line = ReadLine(500);
                        if (line.empty())
                            break;
                        answer += '\r';
                        answer += line;
                    }
                }
            }
            Util::GetCurrentCancelToken()->ThrowIfCancelled();
            identity.Parse(answer);
        } catch (const Util::CancelException&) {
            throw;
        } catch (const PortLostException&) {
            throw;
        } catch (const Util::Exception& failure) {
            Util::String reason = failure.GetMessage();
            Trace("*** %s ***\n", reason.ReplaceUnprintable('?').c_str());
        }
    }
    return identity;
}

// Starts the thread, changes its settings or stops it, and returns the previous interval so a
// caller can restore it. onlyLog and the read timeout also apply to a thread already running.
int CSerial::SetPolling(int intervalMs, bool onlyLog, int readTimeoutMs)
{
    logOnly = onlyLog;
    pollReadTimeout = readTimeoutMs;
    int previous = pollInterval;
    if (intervalMs != 0 && !pollThread.joinable() && device) {
        Trace("Start polling: interval=%dmsec\n", intervalMs);
        // The interval and the stop token must be in place before the thread starts, since it
        // reads both.
        pollInterval = intervalMs;
        pollStop = std::make_shared<Util::CancelToken>();
        pollThread = std::thread([this] { PollThread(); });
    } else if (intervalMs == 0) {
        StopPolling();
    }
    pollInterval = intervalMs;
    return previous;
}

void CSerial::StopPolling()
{
    if (!pollThread.joinable())
        return;
    Trace("Stop polling\n");
    // The thread made this token its current one, so the cancel reaches it and the join can
    // finish. The poll thread must not call this itself, as it cannot join itself.
    pollStop->Cancel();
    pollThread.join();
    pollStop.reset();
}

// Moves input from the device to the log and the queue until it is cancelled or the device fails.
// Exceptions of the library end here in the log, because one that left the thread would end the
// program.
void CSerial::PollThread()
{
    Util::SetCurrentCancelToken(pollStop);
    std::vector<unsigned char> chunk(1024);
    try {
        for (;;) {
            int available = device->BytesAvailable();
            // -1 only means the device cannot count its input; anything lower is an error.
            if (available < -1)
                break;
            if (available != 0) {
                int wanted = available == -1 ? 1024 : std::min(available, 1024);
                int got = device->Read(chunk.data(), wanted, pollReadTimeout);
                if (got < 0)
                    break;
                if (got > 0) {
                    GetLog().DataLine(false, chunk.data(), static_cast<std::size_t>(got));
                    // In log-only mode the bytes are recorded but never reach a reader.
                    if (!logOnly)
                        PushReceived(chunk.data(), static_cast<std::size_t>(got));
                }
            }
            // Read anew each round, so a changed interval takes effect without a restart. Input
            // arriving early can end the wait.
            int interval = pollInterval;
            device->WaitForInput(interval > 0 ? interval : 50);
        }
        // Reached only when the device reported an error; a cancel leaves through its handler.
        Trace("*** Poll thread ended: %s ***\n", device->LastErrorText().ReplaceUnprintable('?').c_str());
    } catch (const Util::CancelException&) {
        Trace("*** Poll thread terminated ***\n");
    } catch (const Util::Exception& failure) {
        Util::String reason = failure.GetMessage();
        Trace("*** Poll thread terminated: %s ***\n", reason.ReplaceUnprintable('?').c_str());
    }
}

}  // namespace WinUtil
