#include "platform/SimulatedProduct.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace Platform {

class SimulatedProduct::ProductClock : public Platform::PeerClock {
public:
    explicit ProductClock(SimulatedProduct& product) : product(product) {}

    // The product's thread sees the bytes arrive on its own; a link that
    // waits settles first, which takes them in.
    void NoteWritten(std::size_t count) override
    {
        std::lock_guard lock(product.mutex);
        product.linkWritten += count;
    }
    void NoteRead(std::size_t count) override
    {
        ReadHandler told;
        {
            std::lock_guard lock(product.mutex);
            product.linkRead += count;
            told = product.readHandler;
        }
        if (told)
            told(count);
    }
    std::int64_t Settle(std::size_t wanted) override { return product.SettleForLink(wanted); }
    void Flush(int fd) override { product.FlushForLink(fd); }
    std::int64_t NowMicroseconds() override
    {
        return realTime ? system.NowMicroseconds() : ManualClock::NowMicroseconds();
    }
    void Sleep(std::int64_t microseconds) override
    {
        SleepHandler told;
        int lateMs = 0;
        {
            std::lock_guard lock(product.mutex);
            told = product.sleepHandler;
            product.Active(Fault::LateLink, NowMicroseconds(), &lateMs);
        }
        if (told)
            told(microseconds);
        ManualClock::Sleep(microseconds + std::int64_t(lateMs) * 1000);
    }

    std::atomic<bool> realTime{false};

private:
    SimulatedProduct& product;
    Platform::SystemClock system;
};

namespace {

// What a byte becomes when the two ends run at different rates.
unsigned char Garbled(unsigned char byte)
{
    return static_cast<unsigned char>(byte * 7 + 3);
}

void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("simulated product: ") + what + " failed");
}

}  // namespace

SimulatedProduct::SimulatedProduct(std::string identityText)
    : clock(std::make_unique<ProductClock>(*this)), identity(std::move(identityText))
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    Check(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "posix_openpt");
    slavePath = ptsname(master);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // Keeping a slave descriptor open spares the master an EIO whenever the
    // link closes its port.
    slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    Check(slave >= 0, "opening the slave");
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave, TCSANOW, &settings);
    Platform::SetTermiosRate(slave, 9600);
    wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Check(wake >= 0, "eventfd");

    handlers["ID"] = [this](const std::string&) { return identity + "\r"; };
    handlers["TY"] = [](const std::string&) { return std::string("OK"); };
    handlers["BN0"] = [](const std::string&) { return std::string("B.+0.0  "); };
    handlers["!"] = [this](const std::string&) {
        Send(".", clock->NowMicroseconds(), 100'000);
        return std::string("Bye");
    };
    thread = std::thread([this] { Run(); });
}

SimulatedProduct::~SimulatedProduct()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        Wake();
    }
    thread.join();
    if (master >= 0)
        close(master);
    close(slave);
    close(wake);
}

Platform::PeerClock& SimulatedProduct::Clock()
{
    return *clock;
}

std::int64_t SimulatedProduct::Now()
{
    return clock->NowMicroseconds();
}

SimulatedProduct::Handler SimulatedProduct::SetHandler(const std::string& command, Handler handler)
{
    std::lock_guard lock(mutex);
    return std::exchange(handlers[command], std::move(handler));
}

SimulatedProduct::ByteHandler SimulatedProduct::SetByteHandler(ByteHandler handler)
{
    std::lock_guard lock(mutex);
    return std::exchange(byteHandler, std::move(handler));
}

SimulatedProduct::ReadHandler SimulatedProduct::SetReadHandler(ReadHandler handler)
{
    std::lock_guard lock(mutex);
    return std::exchange(readHandler, std::move(handler));
}

SimulatedProduct::SleepHandler SimulatedProduct::SetSleepHandler(SleepHandler handler)
{
    std::lock_guard lock(mutex);
    return std::exchange(sleepHandler, std::move(handler));
}

void SimulatedProduct::Reply(std::string bytes, std::int64_t delay)
{
    Send(std::move(bytes), clock->NowMicroseconds(), delay);
    Wake();
}

void SimulatedProduct::SetIdentity(std::string text)
{
    std::lock_guard lock(mutex);
    identity = std::move(text);
}

void SimulatedProduct::SetRate(int newRate)
{
    std::lock_guard lock(mutex);
    rate = newRate;
}

void SimulatedProduct::InjectFault(Fault fault, std::int64_t from, std::int64_t until, int delayMs)
{
    std::lock_guard lock(mutex);
    faults.push_back({fault, from, until, delayMs});
    if (fault == Fault::CutLine)
        cutAt = std::min(cutAt, from);
}

void SimulatedProduct::ClearFaults()
{
    std::lock_guard lock(mutex);
    std::erase_if(faults, [](const ScheduledFault& scheduled) { return scheduled.fault != Fault::CutLine; });
}

void SimulatedProduct::CutFromHandler(std::int64_t delay)
{
    cutAt = std::min(cutAt, clock->NowMicroseconds() + delay);
    Wake();
}

void SimulatedProduct::SilenceFromHandler()
{
    faults.push_back({Fault::Silence, clock->NowMicroseconds(), never, 0});
}

void SimulatedProduct::RestartFromHandler()
{
    // What the link sent before the switch had reached the product by then,
    // whether or not its thread has got round to it yet.
    TakeInWritten();
    events.clear();
    onNextInput.clear();
    line.clear();
    outputDoneAt = 0;
}

void SimulatedProduct::SendAt(std::int64_t when, std::string bytes)
{
    std::lock_guard lock(mutex);
    std::int64_t now = clock->NowMicroseconds();
    Send(std::move(bytes), now, std::max<std::int64_t>(when - now, 0));
    Wake();
}

void SimulatedProduct::SendOnNextInput(std::int64_t delay, std::string bytes)
{
    std::lock_guard lock(mutex);
    onNextInput.emplace_back(delay, std::move(bytes));
}

std::string SimulatedProduct::Received()
{
    std::lock_guard lock(mutex);
    return received;
}

std::vector<std::string> SimulatedProduct::Commands()
{
    std::lock_guard lock(mutex);
    return commands;
}

void SimulatedProduct::RunInRealTime()
{
    std::lock_guard lock(mutex);
    clock->realTime = true;
    realTime = true;
}

void SimulatedProduct::SendRepliesWhole(bool on)
{
    std::lock_guard lock(mutex);
    wholeReplies = on;
}

void SimulatedProduct::Wake()
{
    eventfd_write(wake, 1);
}

bool SimulatedProduct::Active(Fault fault, std::int64_t now, int* delayMs) const
{
    for (const ScheduledFault& scheduled : faults)
        if (scheduled.fault == fault && now >= scheduled.from && now < scheduled.until) {
            if (delayMs)
                *delayMs = scheduled.delayMs;
            return true;
        }
    return false;
}

int SimulatedProduct::PortRate() const
{
    return Platform::GetTermiosRate(slave);
}

bool SimulatedProduct::Garbles(int portRate, int productRate)
{
    return portRate != 0 && portRate != productRate;
}

void SimulatedProduct::Send(std::string bytes, std::int64_t now, std::int64_t delay)
{
    int lateMs = 0;
    if (Active(Fault::LateAnswers, now, &lateMs))
        delay += std::int64_t(lateMs) * 1000;
    if (!realTime) {
        if (wholeReplies && bytes.size() > 1)
            ScheduleWhole(std::move(bytes), now + delay);
        else
            ScheduleByteByByte(bytes, now + delay);
        return;
    }
    std::int64_t due = std::max(std::max(now, inputDoneAt) + delay, outputDoneAt) +
                       std::int64_t(bytes.size()) * ByteTime();
    outputDoneAt = due;
    Schedule(Event{due, std::move(bytes), rate});
}

void SimulatedProduct::Schedule(Event event)
{
    auto place = std::upper_bound(events.begin(), events.end(), event.due,
                                  [](std::int64_t value, const Event& queued) { return value < queued.due; });
    events.insert(place, std::move(event));
}

void SimulatedProduct::ScheduleByteByByte(const std::string& bytes, std::int64_t start)
{
    // Each byte occupies the line for its own 10 bits and is due when its last
    // bit has left; it goes out at the first free time from `start` on, so a
    // reply waits for whatever is still being sent, and bytes scheduled for
    // later (noise, a delayed answer) keep their own times. Times within an
    // unbroken run are reckoned from its start, so they gather no rounding.
    auto lineTime = [this](std::int64_t count) { return LineTime(count, rate); };
    std::int64_t runStart = start, inRun = 0;
    for (char byte : bytes) {
        std::int64_t at = runStart + lineTime(inRun);
        for (const Event& queued : events) {
            std::int64_t queuedStart = queued.due - LineTime(1, queued.rate);
            if (queued.due > at && queuedStart < at + lineTime(1)) {
                at = queued.due;
                runStart = at;
                inRun = 0;
            }
        }
        Schedule(Event{runStart + lineTime(inRun + 1), std::string(1, byte), rate});
        ++inRun;
    }
}

void SimulatedProduct::ScheduleWhole(std::string bytes, std::int64_t start)
{
    std::int64_t at = start;
    for (const Event& queued : events)
        at = std::max(at, queued.due);
    const std::int64_t due = at + LineTime(std::int64_t(bytes.size()), rate);
    Schedule(Event{due, std::move(bytes), rate});
}

std::string SimulatedProduct::Answer(const std::string& command, std::int64_t)
{
    const Handler* chosen = nullptr;
    std::size_t longest = 0;
    // A handler given back empty is no handler.
    for (const auto& [name, handler] : handlers)
        if (handler && command.compare(0, name.size(), name) == 0 && name.size() >= longest) {
            chosen = &handler;
            longest = name.size();
        }
    if (!chosen)
        return "?";
    return (*chosen)(command);
}

void SimulatedProduct::TakeIn(const std::string& bytes, std::int64_t now)
{
    bool garbling = Garbles(PortRate(), rate);
    if (realTime)
        inputDoneAt = std::max(inputDoneAt, now) + std::int64_t(bytes.size()) * ByteTime();
    for (auto& [delay, armed] : std::exchange(onNextInput, {}))
        Send(std::move(armed), now, delay);
    for (char raw : bytes) {
        auto byte = static_cast<unsigned char>(raw);
        if (garbling)
            byte = Garbled(byte);
        received += static_cast<char>(byte);
        if (Active(Fault::DroppedInput, now))
            continue;
        if (byteHandler && byteHandler(byte, now))
            continue;
        bool silent = Active(Fault::Silence, now);
        if (!silent && !Active(Fault::NoEcho, now))
            Send(std::string(1, static_cast<char>(Active(Fault::WrongEcho, now) ? byte + 1 : byte)), now);
        if (byte != '\r') {
            if (line.size() < 4096)
                line += static_cast<char>(byte);
            continue;
        }
        commands.push_back(line);
        std::string answer = Answer(line, now);
        line.clear();
        if (!silent)
            Send(answer + "\r", now);
    }
}

void SimulatedProduct::EmitDue(std::int64_t now)
{
    if (cut || events.empty() || events.front().due > now)
        return;
    // A rate mismatch is judged as the bytes arrive: the port may have
    // changed its rate since the product sent them.
    const int portRate = PortRate();
    // Everything due goes out in one write, as a line delivers what has
    // arrived by now in one piece.
    std::string due;
    while (!events.empty() && events.front().due <= now) {
        std::string& bytes = events.front().bytes;
        if (Garbles(portRate, events.front().rate))
            for (char& byte : bytes)
                byte = static_cast<char>(Garbled(static_cast<unsigned char>(byte)));
        due += bytes;
        events.pop_front();
    }
    std::size_t written = 0;
    while (written < due.size()) {
        ssize_t put = write(master, due.data() + written, due.size() - written);
        if (put <= 0)
            break;
        written += static_cast<std::size_t>(put);
    }
    sent += written;
}

void SimulatedProduct::Step(bool onOwnThread)
{
    if (!cut && clock->NowMicroseconds() >= cutAt) {
        // What left before the cut still arrives.
        EmitDue(cutAt - 1);
        // The product's thread may be polling the master, which holds off the
        // hang-up until its poll ends: the cut is left to that thread.
        if (!onOwnThread) {
            Wake();
            return;
        }
        close(master);
        master = -1;
        cut = true;
    }
    if (cut)
        return;
    char chunk[4096];
    ssize_t got;
    // Read on the clock as it stands now: another thread may have moved it
    // since the wake, before the link wrote these bytes.
    while ((got = read(master, chunk, sizeof chunk)) > 0) {
        consumed += static_cast<std::uint64_t>(got);
        TakeIn(std::string(chunk, static_cast<std::size_t>(got)), clock->NowMicroseconds());
    }
    EmitDue(clock->NowMicroseconds());
}

void SimulatedProduct::Run()
{
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {wake, POLLIN, 0}};
        // A cut line's master is -1, which poll passes over.
        timespec timeout{0, 5'000'000};
        if (realTime) {
            std::lock_guard lock(mutex);
            if (!events.empty()) {
                std::int64_t wait = std::clamp<std::int64_t>(events.front().due - clock->NowMicroseconds(), 0, 5000);
                timeout.tv_nsec = long(wait * 1000);
            }
        }
        ppoll(fds, 2, &timeout, nullptr);
        eventfd_t drained;
        eventfd_read(wake, &drained);

        std::lock_guard lock(mutex);
        if (stopping)
            return;
        Step(true);
    }
}

bool SimulatedProduct::Idle(std::int64_t now) const
{
    if (cut)
        return true;
    if (now >= cutAt || consumed < linkWritten)
        return false;
    if (!events.empty() && events.front().due <= now)
        return false;
    // Sent bytes reach the link's end through a kernel worker. Whatever is
    // readable there already keeps the link from seeing an empty line.
    int waiting = 0;
    ioctl(slave, FIONREAD, &waiting);
    return waiting > 0 || linkRead >= sent;
}

std::int64_t SimulatedProduct::ReadyFor(std::size_t wanted) const
{
    const std::int64_t cutTime = cut ? never : cutAt;
    std::size_t coming = 0;
    for (const Event& event : events) {
        // The line is cut before an event due at the same time.
        if (event.due >= cutTime)
            return cutTime;
        coming += event.bytes.size();
        if (coming >= wanted || event.bytes.empty())
            return event.due;
    }
    return events.empty() ? cutTime : events.back().due;
}

void SimulatedProduct::TakeInWritten()
{
    // The kernel hands the link's bytes on to the master end on a worker of
    // its own: they are waited for, a little at a time, under the lock.
    constexpr int mostPolls = 2000;
    for (int polls = 0; polls < mostPolls; ++polls) {
        Step(false);
        if (cut || consumed >= linkWritten)
            return;
        pollfd fds[1] = {{master, POLLIN, 0}};
        poll(fds, 1, 1);
    }
}

std::int64_t SimulatedProduct::SettleForLink(std::size_t wanted)
{
    // The link's own thread does the product's work here, so that a wait
    // costs no hand-off between threads; only the kernel's delivery of bytes
    // between the terminal's two ends is waited for.
    std::unique_lock lock(mutex);
    for (;;) {
        Step(false);
        if (Idle(clock->NowMicroseconds()))
            break;
        // Waits for the bytes on their way, or for the product's thread to cut
        // the line.
        pollfd fds[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
        const bool cutting = !cut && clock->NowMicroseconds() >= cutAt;
        int waiting = 0;
        if (!cutting && consumed < linkWritten)
            fds[0].fd = master;
        if (!cutting && linkRead < sent && ioctl(slave, FIONREAD, &waiting) == 0 && waiting == 0)
            fds[1].fd = slave;
        lock.unlock();
        poll(fds, 2, 1);
        lock.lock();
    }
    return ReadyFor(wanted);
}

void SimulatedProduct::FlushForLink(int fd)
{
    std::lock_guard lock(mutex);
    struct stat port {}, own {};
    const bool ours = fstat(fd, &port) == 0 && fstat(slave, &own) == 0 && port.st_rdev == own.st_rdev;
    // What has arrived by now the product has taken in before the line drops
    // the rest; nothing it sends can slip in while the lock is held.
    if (ours)
        Step(false);
    tcflush(fd, TCIOFLUSH);
    if (!ours)
        return;
    consumed = linkWritten;
    linkRead = sent;
}

}  // namespace Platform
