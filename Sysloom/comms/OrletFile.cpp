/*
 * Reads, writes and erases a product's memory over a serial line, or works on area files when the
 * product is simulated. The first memory call resets the product into its boot loader, and later
 * calls find it there until it is sent back to command mode or the file is closed. Each command
 * must answer the challenge taken by the latest ReadIdentity, so an exchange ends by reading the
 * next one. Data travels in checked blocks of 128 bytes, and a Stop takes effect between blocks.
 * The mode field records what Close has to undo.
 */
#include "comms/OrletFile.h"

#include "comms/MaintenanceData.h"
#include "comms/ProductCommands.h"
#include "foundation/CancelToken.h"
#include "foundation/ChangeRecord.h"
#include "foundation/ErrorText.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "foundation/SystemErrorException.h"
#include "foundation/Timing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace MFCUtil {

const char* const notBackInCommandModeText =
    "The product did not return from its maintenance mode and may not respond. Turn the power to the product off "
    "and on again, wait until the front panel is blank, and then retry.";

namespace {

// One flag for the whole process. While it is set, Read and Write only add their count to the
// progress and EraseSegments returns at once, so a job can be run through to learn its size
// without touching a product.
std::atomic<bool> countOnly = false;
// Not owned here: the object must live for as long as it is set. Null switches off the handing
// over of ports.
IProgramPeers* programPeers = nullptr;
// An empty identity means that no product is simulated; IsSimulated tests nothing else.
Simulation::Settings simulation;
// The area files are the simulated product's memory: one set for the process.
Simulation::Areas& SimulatedAreas()
{
    // Built at the first call and then kept, so all COrletFile objects see the same simulated
    // memory.
    static Simulation::Areas areas;
    return areas;
}

// Whole blocks only, as a product's transfer would report them.
void AdvanceSimulatedProgress(TransferProgress* progress, int count)
{
    if (!progress)
        return;
    // The division drops a remainder: 300 bytes give two steps, 256 bytes in all, and fewer than
    // 128 give none.
    for (int block = 0; block < count / 128; ++block) {
        progress->done += 128;
        Util::ReportProgress(static_cast<std::uint64_t>(progress->done), static_cast<std::uint64_t>(progress->total));
    }
}

void NoteChange(const ProductCommands::Change& change)
{
    Util::GetCurrentChangeRecord()->Note(change.kind, change.told);
}

const char* const waitingForResetText = "Waiting for product to reset...";

// The pause after a reset before the product is probed, shown in steps.
constexpr int kRestartPauseMs = 2000;
constexpr int kWaitStepMs = 100;
// The rate a product answers at once it has restarted: its text firmware's,
// and its boot loader's from its DC4 on.
constexpr int kRestartedRate = 9600;

const char* ModeName(int mode)
{
    // Anything but measurement mode reads as "maintenance", normal mode included, so ask only
    // about a loader mode.
    return mode == COrletFile::measurementMode ? "measurement" : "maintenance";
}

// What closing says of a product that went into its boot loader and never
// answered there.
Util::String NotEnteredText(int mode)
{
    return Util::String::Format("The product did not enter its %s mode and may not respond. Turn the power to the "
                                "product off and on again, wait until the front panel is blank, and then retry.",
                                ModeName(mode));
}

const Maintenance::MemoryArea& AreaOf(int index)
{
    // Turns the null of a bad index into an exception, so callers can use the reference without a
    // check of their own.
    const Maintenance::MemoryArea* area = Maintenance::FindArea(index);
    if (!area)
        throw Util::Exception(Util::String::Format("Unknown memory area %d.", index).c_str());
    return *area;
}

unsigned char Sum(const unsigned char* data)
{
    // The caller must supply 128 readable bytes. Only the low byte of the sum is kept: 128 bytes
    // of 0xFF add up to 0x7F80 and give 0x80.
    unsigned sum = 0;
    for (int i = 0; i < 128; ++i)
        sum += data[i];
    return static_cast<unsigned char>(sum);
}

// Identity bytes come off the wire: keep them printable.
Util::String Printable(const unsigned char* bytes, int count)
{
    Util::String text;
    for (int i = 0; i < count; ++i)
        text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '?';
    return text;
}

// Polling stops for a baud change or a spray and resumes on every way out.
class PollingPause {
public:
    explicit PollingPause(WinUtil::CSerial& link) : link(link), interval(link.SetPolling(0, false, 0)) {}
    ~PollingPause() { link.SetPolling(interval, false, 0); }
    PollingPause(const PollingPause&) = delete;
    PollingPause& operator=(const PollingPause&) = delete;

private:
    // Held by reference, so the pause must end before the link does. It cannot be copied, since a
    // second destructor would set the interval again.
    WinUtil::CSerial& link;
    int interval;
};

}  // namespace

COrletFile::COrletFile() = default;

COrletFile::~COrletFile()
{
    // If the product is still in its boot loader, Close first brings it back to command mode, so
    // destroying the object can take many seconds.
    Close(false);
}

void COrletFile::SetProgramPeers(IProgramPeers* peers)
{
    programPeers = peers;
}

void COrletFile::SetSimulation(const Util::String& identity, std::uint32_t flashBase, int flashLayout)
{
    // Open hands these settings to the area files, so they have to be set before it is called.
    simulation.identity = identity;
    simulation.flashBase = flashBase;
    simulation.flashLayout = flashLayout;
}

void COrletFile::SetFirmwareImage(const std::filesystem::path& image)
{
    simulation.firmwareImage = image;
}

bool COrletFile::IsSimulated()
{
    return !simulation.identity.empty();
}

Util::String COrletFile::GetSimulatedIdentity()
{
    return simulation.identity;
}

bool COrletFile::IsOpen() const
{
    // With area files the serial port stays closed, so its own state would say nothing about
    // whether the file is open.
    return UsesAreaFiles() ? SimulatedAreas().IsOpen() : CSerial::IsOpen();
}

bool COrletFile::IsCountOnly()
{
    return countOnly;
}

COrletFile::CountOnlyScope::CountOnlyScope()
{
    // The scope clears the flag again in its destructor, so counting ends even when the counted
    // job throws.
    countOnly = true;
}

COrletFile::CountOnlyScope::~CountOnlyScope()
{
    countOnly = false;
}

void COrletFile::SetCounting(bool on)
{
    countOnly = on;
}

void COrletFile::OnTextLineSent(const Util::String& line, const Util::String* answer)
{
    if (const std::optional<ProductCommands::Change> change = ProductCommands::ChangeOf(line, answer, identity))
        NoteChange(*change);
}

void COrletFile::Fail(const Util::String& text) const
{
    // The text goes to the trace before the throw, so the log has it even if a caller swallows the
    // exception. Control does not come back: functions such as WaitSohAck end in this call instead
    // of a return.
    WinUtil::Trace("*** %s ***\n", text.c_str());
    throw Util::Exception(text.c_str());
}

// The caller fetches the error code right after the failing call and passes it in, because calls
// made in between could replace the system's last error.
void COrletFile::FailWithLastError(const Util::String& text, int code) const
{
    Util::String full = text;
    Util::String reason = GetErrorText();
    if (!reason.empty())
        full += "\n" + reason;
    WinUtil::Trace("*** %s ***\n", full.c_str());
    throw Util::SystemErrorException(full.c_str(), code);
}

void COrletFile::CheckCancel() const
{
    Util::GetCurrentCancelToken()->ThrowIfCancelled();
}

void COrletFile::Pause(int ms) const
{
    CheckCancel();
    // The delay is counted in microseconds, and the widening comes before the multiplication so
    // that a long pause does not overflow an int. A Stop is noticed before and after the delay,
    // not during it, so long waits are cut into short pauses.
    WinUtil::Delay(std::int64_t(ms) * 1000);
    CheckCancel();
}

void COrletFile::Tell(const char* text)
{
    Util::ReportInfo(text);
    // PrepareWait compares against this, so that a run of many reads announces itself once and not
    // at each call.
    told = text;
}

void COrletFile::ShowWait(std::int64_t waitedMs, int timeoutMs) const
{
    // Both values are clamped before the cast to unsigned: a negative wait would turn into a huge
    // number, and the total must not be zero.
    Util::ReportProgress(static_cast<std::uint64_t>(std::max<std::int64_t>(waitedMs, 0)),
                         static_cast<std::uint64_t>(std::max(timeoutMs, 1)));
}

void COrletFile::AdvanceProgress(TransferProgress* progress, int bytes) const
{
    if (!progress)
        return;
    progress->done += bytes;
    Util::ReportProgress(static_cast<std::uint64_t>(progress->done), static_cast<std::uint64_t>(progress->total));
}

bool COrletFile::UsesSectorProtocol() const
{
    return Maintenance::UsesSectorProtocol(identity.GetModelName().c_str(), identity.GetModelNumber());
}

std::array<unsigned char, 10> COrletFile::MakeMemoryArgument(int areaCode, std::uint32_t offset, std::uint32_t count)
{
    // Layout: two bytes of area code, four of offset and four of count, each with the low byte
    // first. Area 0x1F20, offset 0x12345 and count 0x200 give 20 1F 45 23 01 00 00 02 00 00.
    std::array<unsigned char, 10> argument{};
    argument[0] = static_cast<unsigned char>(areaCode);
    argument[1] = static_cast<unsigned char>(areaCode >> 8);
    for (int i = 0; i < 4; ++i) {
        argument[2 + i] = static_cast<unsigned char>(offset >> (8 * i));
        argument[6 + i] = static_cast<unsigned char>(count >> (8 * i));
    }
    return argument;
}

// Connection

void COrletFile::HandOverPort(const char* portName)
{
    if (!programPeers)
        return;
    int number = WinUtil::ParsePortName(portName);
    for (const IProgramPeers::Peer& peer : programPeers->RunningPeers()) {
        std::optional<int> held = programPeers->HeldPort(peer);
        if (!held || *held != number)
            continue;
        std::optional<bool> busy = programPeers->IsBusy(peer);
        // Only a program that says it is idle is asked to let go of the port. No answer is treated
        // like busy and ends in the error below, so a transfer running elsewhere is not cut off.
        // The pause gives the other program time to close the port before we open it.
        if (busy && !*busy) {
            programPeers->Release(peer);
            Pause(500);
            return;
        }
        Fail(Util::String::Format("%s is in use by the Orvane %s.", portName, peer.displayName.c_str()));
    }
}

void COrletFile::Open(const char* portName, bool noIdentify, bool startLog)
{
    // Whatever the last connection learned is dropped first, since the model decides the protocol,
    // the block numbers and the probe. A connection still open is closed, and its product brought
    // back, before the port changes hands.
    identity = Util::ProductID();
    transferRate = 38400;
    if (IsOpen()) {
        Close(false);
        if (IsOpen())
            Fail(Util::String::Format("Could not open %s -- the file is already open", portName));
    }
    mode = normalMode;
    // The simulated product takes its identity from the settings and the call ends here, so
    // neither the peers nor the serial port are touched.
    if (UsesAreaFiles()) {
        identity = Util::ProductID(simulation.identity);
        Util::Warning("Simulating IO to %s", simulation.identity.c_str());
        SimulatedAreas().Open(simulation, identity);
        return;
    }
    HandOverPort(portName);
    if (!CSerial::Open(portName, 9600, startLog)) {
        const int code = Util::GetLastErrorCode();
        FailWithLastError(Util::String::Format("Could not open %s.", WinUtil::PortDisplayName(portName).c_str()), code);
    }
    // Without this step the identity stays empty until ReadIdentity fills in a name from the boot
    // loader's code.
    if (!noIdentify)
        identity = Identify();
}

void COrletFile::OpenSimulatedLine(const char* path)
{
    Close(true);
    // Set only after Close, which clears the flag, and before Open, which runs with it. If Open
    // fails, the second Close clears it again before the error goes on.
    onSimulatedLine = true;
    try {
        Open(path, false, true);
    } catch (...) {
        Close(true);
        throw;
    }
}

bool COrletFile::Close(bool quiet)
{
    SimulatedAreas().Close();
    bool back = true;
    if (CSerial::IsOpen()) {
        // A boot loader that has not answered since the reset gave no
        // challenge to answer: nothing sent now could bring it back.
        const bool entered = mode == normalMode || !silentSinceReset;
        // Problems in bringing the product back are thrown as exceptions inside this block, so
        // that they all meet in one handler. The port is closed after it either way, and the
        // caller learns of the trouble from the false result.
        try {
            // Whatever ended the run, a Stop among them: the product is
            // brought back before the port goes.
            const Util::UncancelledScope cleanUp;
            if (!entered)
                Fail(Util::String::Format("No answer since the reset into %s mode", ModeName(mode)));
            if (mode == maintenanceMode && !LeaveMaintenance(20000, quiet))
                Fail("No answer in command mode after leaving maintenance mode");
            // Measurement mode is left by a plain reset at 9600 baud, not by the leave command
            // that maintenance mode takes.
            if (mode == measurementMode)
                ResetToNormal(true);
        } catch (const std::exception& error) {
            // Closing goes on: the port is released whatever the product did,
            // and the user learns what to do about the product.
            WinUtil::Trace("*** %s ***\n", error.what());
            back = false;
            try {
                Util::ReportWarning(entered ? Util::String(notBackInCommandModeText).c_str()
                                            : NotEnteredText(mode).c_str());
            } catch (...) {
                // The line is lost, never the close.
            }
        }
        CSerial::Close();
    }
    // Cleared only now, because the steps above still needed the mode and the silence flag to
    // choose how to close and what to tell the user.
    silentSinceReset = false;
    told.clear();
    mode = normalMode;
    identity = Util::ProductID();
    onSimulatedLine = false;
    return back;
}

bool COrletFile::SetBaudRate(int rate)
{
    // Returns true or throws, so callers need not test the result. The error code is saved before
    // CheckLost, which may make system calls of its own.
    if (!CSerial::SetBaudRate(rate)) {
        const int code = Util::GetLastErrorCode();
        // A port that went away refuses the rate too: the user learns that it went.
        CheckLost();
        FailWithLastError("Could not change baud rate.", code);
    }
    return true;
}

// Resets and modes

bool COrletFile::Reset(char letter, bool spray, bool waitForCommandMode, bool quiet, int rate)
{
    // Sends "!", the letter and a carriage return, and waits for "Bye". With spray set it then
    // catches the boot loader as it starts. Unless the letter is 'C' or the caller declines, it
    // finally waits until the product answers again, and the result says whether it did. A missing
    // "Bye" or a failed spray throws instead.
    CheckCancel();
    if (!quiet)
        Tell(letter == 'D'   ? "Resetting to measurement mode..."
             : letter == 'Z' ? "Resetting to maintenance mode..."
                             : "Resetting...");
    CSerial::SetBaudRate(rate);
    // Old input is thrown away so that a "Bye" found below belongs to this request.
    Discard();
    // Cleared before the line goes: a line that fails leaves no earlier
    // reset's answer behind.
    resetAnswered = false;
    const char request[] = {'!', letter, '\0'};
    Command(request, 500);
    WriteByte('\r');
    Util::String received;
    if (!WaitForText("Bye", 5000, received))
        Fail("No response to reset request");
    resetAnswered = true;
    // Into its boot loader: silent to us until its identity comes.
    silentSinceReset = spray;
    unsigned char after;
    int got = 0;
    // Takes the byte that may follow "Bye", waiting 10 ms at most; its value is not used.
    // Otherwise it would be the first thing the next step reads.
    CSerial::Read(&after, 1, &got, 10);
    if (spray && !Spray(20000, quiet))
        Fail("Failed to reset product");
    if (letter == 'C' || !waitForCommandMode)
        return true;
    // The product answers at its restarted rate as soon as it can: the port
    // is at that rate before the pause, so that however late this thread
    // wakes from it, what came meanwhile is read whole.
    SetBaudRate(kRestartedRate);
    // The product's restart: the bar moves through the pause.
    for (int waited = 0; waited < kRestartPauseMs; waited += kWaitStepMs) {
        // Twenty steps of 100 ms make up the two seconds, so the bar moves and a Stop, where one
        // is allowed, is noticed within a step.
        ShowWait(waited, kRestartPauseMs);
        Pause(kWaitStepMs);
    }
    return WaitForCommandMode(20000, quiet);
}

void COrletFile::ResetToNormal(bool quiet)
{
    Reset('R', false, true, quiet, 9600);
    mode = normalMode;
}

void COrletFile::EnterLoaderMode(char letter, Mode target, ProductCommands::MaintenanceCommand command)
{
    CheckCancel();
    // From the reset's first byte the product is on its way into its boot
    // loader: a Stop waits until it is there and listening, and the run's
    // clean-up brings it back. The mode counts once the product said it goes.
    const Util::UncancelledScope whole;
    // The two flags tell three outcomes apart. If Reset throws before "Bye", the product never
    // left and the mode stays as it was. If it throws after "Bye", the product is on its way and
    // Close must know. If it returns false, the product went but did not answer.
    bool answered = false;
    try {
        answered = Reset(letter, true, true, false, kRestartedRate);
    } catch (...) {
        if (resetAnswered)
            mode = target;
        throw;
    }
    // In its boot loader now, whether or not its identity comes: closing
    // brings it back.
    mode = target;
    // What it sent after its sign was taken with the probes: no identity
    // follows.
    if (!answered)
        Fail(Util::String::Format("The product did not answer after its reset into %s mode.", ModeName(target)));
    // The order is fixed: the first read takes the challenge that the command has to answer, and
    // the second takes the one that follows the command, ready for the next. The mode had to be
    // set after Reset, because WaitForCommandMode sets it to normal when it succeeds.
    ReadIdentity(true);
    IssueCommand(command, nullptr, 0);
    ReadIdentity(true);
}

void COrletFile::EnterMaintenanceMode()
{
    WinUtil::Trace("Enter maintenance mode\n");
    EnterLoaderMode('Z', maintenanceMode, ProductCommands::enterMaintenanceCommand);
}

void COrletFile::EnterMeasurementMode()
{
    WinUtil::Trace("Enter measurement mode\n");
    EnterLoaderMode('D', measurementMode, ProductCommands::enterMeasurementCommand);
}

bool COrletFile::LeaveMaintenance(int timeoutMs, bool quiet)
{
    // The way back to command mode runs whole: a Stop that came meanwhile
    // (the one that asked for it among them) ends the run after it.
    const Util::UncancelledScope whole;
    // A product that has just let a whole time-out pass in silence is not
    // asked again and waited for a second time: it is given up on at once.
    if (!GetSilence().empty())
        Fail(GetSilence());
    // Has to be sent while the mode still says maintenance; in normal mode IssueCommand would
    // first reset the product into its boot loader again.
    IssueCommand(ProductCommands::leaveMaintenanceCommand, nullptr, 0);
    // Only now does the product reset.
    if (!quiet)
        Tell(waitingForResetText);
    const bool answered = WaitForCommandMode(timeoutMs, true);
    // Set whether or not the product answered. The leave command has been accepted, so there is no
    // boot loader left to talk to, and the result alone reports the silence.
    mode = normalMode;
    return answered;
}

void COrletFile::LeaveMaintenanceMode(bool quiet, bool fast)
{
    // Does not report whether the product came back; use ReturnToCommandMode where silence must be
    // an error.
    LeaveMaintenance(fast ? 2000 : 20000, quiet);
}

void COrletFile::ReturnToCommandMode(int timeoutMs)
{
    // Does nothing outside maintenance mode, so it may be called at the end of a job that never
    // touched the memory.
    if (mode != maintenanceMode)
        return;
    if (!LeaveMaintenance(timeoutMs, false))
        Fail("No response from the product after its reset: the settings may not have been stored.");
}

void COrletFile::LeaveMaintenanceAndAwaitCommandMode(int timeoutMs)
{
    if (mode == maintenanceMode) {
        LeaveMaintenance(timeoutMs, true);
        return;
    }
    // Outside maintenance mode there is no command to send: the product is expected to come up by
    // itself, and this only waits for it. Silence is not reported in either branch.
    WaitForCommandMode(timeoutMs, true);
    mode = normalMode;
}

bool COrletFile::WaitForText(const char* text, int timeoutMs, Util::String& received)
{
    // Reads one byte at a time and stops with the last byte of the text, so what follows stays in
    // the port for the next reader. Zero bytes are skipped. When the time runs out, received still
    // holds what did arrive.
    received.clear();
    std::int64_t start = WinUtil::GetMilliseconds();
    do {
        CheckCancel();
        unsigned char byte = 0;
        int got = 0;
        CSerial::Read(&byte, 1, &got, 50);
        if (got == 1 && byte != 0) {
            received += static_cast<char>(byte);
            if (received.find(text) != Util::String::npos)
                return true;
        }
    } while (WinUtil::GetMilliseconds() - start < timeoutMs);
    return false;
}

bool COrletFile::Spray(int timeoutMs, bool quiet)
{
    if (timeoutMs == -1)
        WinUtil::Trace("Spraying rate=%d\n", 50);
    else
        WinUtil::Trace("Spraying timeout=%d rate=%d\n", timeoutMs, 50);
    // Sends SI over and over at 38400 baud until the boot loader answers with DC4. A time-out of
    // -1 means to go on until DC4 comes, a Stop is made or the port is lost.
    SetBaudRate(38400);
    PollingPause paused(*this);
    Discard();
    std::int64_t start = WinUtil::GetMilliseconds();
    std::int64_t lastSecond = start / 1000;
    for (;;) {
        CheckCancel();
        std::int64_t turn = WinUtil::GetMilliseconds();
        if (timeoutMs != -1 && turn > start + timeoutMs) {
            WinUtil::Trace("\n");
            return false;
        }
        WriteByte(SI);
        unsigned char byte = 0;
        int got = 0;
        try {
            CSerial::Read(&byte, 1, &got, 50);
        } catch (const Util::CancelException&) {
            // A Stop and a lost port must end the spraying, so their handlers stand before the
            // general one. Other read errors count as a turn without an answer, and the next SI
            // goes out.
            throw;
        } catch (const WinUtil::PortLostException&) {
            throw;
        } catch (const Util::Exception&) {
            got = 0;
        }
        if (got == 1 && byte == DC4) {
            WinUtil::Trace("Spray DC4 detected\n");
            return true;
        }
        std::int64_t now = WinUtil::GetMilliseconds();
        if (timeoutMs != -1)
            ShowWait(now - start, timeoutMs);
        if (timeoutMs != -1 && !quiet && now / 1000 != lastSecond && now - start > 2000) {
            lastSecond = now / 1000;
            WinUtil::Trace(".");
            WinUtil::Trace("Waiting for product to be reset... %d\n", int((start + timeoutMs - now) / 1000));
        }
        // A turn lasts at least 50 ms even when the read returns early with a wrong byte, so no
        // more than about twenty SI bytes go out per second.
        std::int64_t spent = WinUtil::GetMilliseconds() - turn;
        if (spent < 50)
            Pause(int(50 - spent));
    }
}

bool COrletFile::WaitForCommandMode(int timeoutMs, bool quiet)
{
    SetBaudRate(kRestartedRate);
    if (!quiet)
        Tell(waitingForResetText);
    WinUtil::Trace("Waiting %d.%d sec for command mode...\n", timeoutMs / 1000, (timeoutMs % 1000) / 100);
    std::int64_t start = WinUtil::GetMilliseconds();
    // The model picks the cheapest sign of life that it is known to give; an unlisted model is
    // asked to identify itself.
    Maintenance::CommandModeProbe probe = Maintenance::ProbeFor(identity.GetModelNumber());
    for (;;) {
        // The time is checked only at the start of a turn, so the half-second pause and a probe
        // already begun can run past the limit. With -1 there is no limit.
        std::int64_t elapsed = WinUtil::GetMilliseconds() - start;
        if (timeoutMs != -1 && elapsed >= timeoutMs)
            return false;
        if (timeoutMs != -1)
            ShowWait(elapsed, timeoutMs);
        CheckCancel();
        Pause(500);
        bool detected = false;
        try {
            if (probe == Maintenance::CommandModeProbe::Prompt) {
                // Up to the prompt and no further: a boot loader's challenge
                // may follow it already, for the identity's read.
                detected = TakePrompt(10);
                // A listed model that shows no prompt within ten seconds is asked for its identity
                // from the next turn on, so a missed prompt does not use up the whole wait.
                if (!detected && WinUtil::GetMilliseconds() - start >= 10000)
                    probe = Maintenance::CommandModeProbe::Identify;
            } else if (probe == Maintenance::CommandModeProbe::Bn0) {
                WriteText("BN0\r");
                char bytes[9];
                int got = 0;
                CSerial::Read(bytes, sizeof bytes, &got, 500);
                // All nine bytes must match; a shorter or different answer leaves the product
                // undetected for this turn.
                detected = got == 9 && std::memcmp(bytes, "B.+0.0  \r", 9) == 0;
            } else {
                detected = Identify().IsIdentified();
            }
        } catch (const Util::CancelException&) {
            // As in Spray, these two handlers come first so that a Stop or a lost port is not
            // taken for a failed probe and tried again.
            throw;
        } catch (const WinUtil::PortLostException&) {
            throw;
        } catch (const Util::Exception&) {
            // This turn's probe failed; the next turn tries again.
        }
        if (detected) {
            mode = normalMode;
            WinUtil::Trace("Command mode detected within %d msec\n", int(WinUtil::GetMilliseconds() - start));
            return true;
        }
    }
}

bool COrletFile::TakePrompt(int most)
{
    for (int taken = 0; taken < most; ++taken) {
        char byte = 0;
        int got = 0;
        // The time-out of 0 takes only what has already arrived. An empty port ends the search,
        // and the caller's half-second turn supplies the waiting.
        CSerial::Read(&byte, 1, &got, 0);
        if (got == 0)
            return false;
        if (byte == '.')
            return true;
    }
    return false;
}

// Commands

void COrletFile::ReadIdentity(bool sendDc4)
{
    // The challenge answers the next command, the clean-up's among them.
    const Util::UncancelledScope whole;
    WinUtil::Trace("Reading challenge...\n");
    // The challenge may take ten seconds, since the product can be busy or restarting. The six
    // identity bytes, three of code and three of version, follow directly and get 500 ms.
    CSerial::Read(challenge, 2, nullptr, 10000);
    WinUtil::Trace("Reading identity...\n");
    unsigned char bytes[6];
    CSerial::Read(bytes, 6, nullptr, 500);
    Util::String code = Printable(bytes, 3);
    Util::String version = Printable(bytes + 3, 3);
    if (code == Maintenance::olderBriscaCode)
        code = Maintenance::hovanCode;
    // A name that Open found earlier is kept, because the boot loader's code tells less: codes
    // beginning with '8' all get one series name. The BIOS version is set each time.
    if (!identity.IsIdentified()) {
        if (!code.empty() && code[0] == '8')
            identity.NormaliseModelName("Kalvo series product");
        else
            identity.NormaliseModelName(code);
    }
    identity.SetProperty("BIOS", version);
    silentSinceReset = false;
    if (sendDc4)
        WriteByte(DC4);
}

// One exchange runs: two response bytes, the command, the arguments, the product's ACK or NAK, its
// echo of what it received, our ACK and its "OK". With ok null, a refusal throws. With ok given, a
// refusal or a missing "OK" only sets it to false, and the caller must read the new challenge
// itself, as SetTransferBaud does. On success, too, reading the next identity is left to the
// caller, because some commands transfer data first.
void COrletFile::IssueCommand(ProductCommands::MaintenanceCommand command, const unsigned char* arguments, int count,
                              bool* ok)
{
    WinUtil::Trace("MFCUtil::COrletFile::IssueCommand\n");
    Discard();
    const bool legacy = command == ProductCommands::legacyFetchCommand;
    // The entering command is exempt because EnterMaintenanceMode sends it through this same
    // method; without the exemption the two could call each other without end.
    if (mode != maintenanceMode && mode != measurementMode && !legacy &&
        command != ProductCommands::enterMaintenanceCommand)
        EnterMaintenanceMode();
    CheckCancel();
    // Once the frame goes out the boot loader waits for the whole exchange:
    // a Stop ends the run after it, never with the loader waiting for us.
    const Util::UncancelledScope exchange;
    // Computed only here, because entering maintenance mode above replaces the challenge.
    std::array<unsigned char, 2> response = Maintenance::ChallengeResponse(challenge[0], challenge[1]);
    WinUtil::Trace("Sending response to challenge %02x%02x:\n", challenge[0], challenge[1]);
    CSerial::Write(response.data(), 2);
    WinUtil::Trace("Issuing command %d (%s)...\n", int(command), ProductCommands::NameOf(command));
    WriteByte(static_cast<unsigned char>(command));
    Pause(5);
    std::vector<unsigned char> frame;
    // A normal frame starts with the argument count: 19200 baud on a sector model goes out as 03
    // 07 02 FF. The legacy command sends two bare bytes without a count, so its caller must pass
    // at least two.
    if (!legacy) {
        frame.push_back(static_cast<unsigned char>(count));
        frame.insert(frame.end(), arguments, arguments + count);
    } else {
        frame.assign(arguments, arguments + 2);
        count = 2;
    }
    CSerial::Write(frame.data(), int(frame.size()));

    unsigned char answer = GetProtocolByte(10000);
    if (answer != ACK && answer != NAK)
        Fail("ACK not received 10s after sending response and command");
    // The product repeats the command and the frame: a read with ten argument bytes is echoed as
    // twelve. The echo is taken even after a NAK, since its bytes would otherwise be mistaken for
    // the next challenge.
    std::vector<unsigned char> echo(1 + frame.size());
    CSerial::Read(echo.data(), int(echo.size()), nullptr, 5000);
    if (echo[0] != command)
        Fail("Command number readback does not match");
    const unsigned char* echoedArguments = echo.data() + 1;
    if (!legacy) {
        if (echo[1] != count)
            Fail("Argument count readback does not match");
        ++echoedArguments;
    }
    // Commands without arguments pass null, which memcmp must not be given even for zero bytes.
    if (count > 0 && std::memcmp(echoedArguments, arguments, static_cast<std::size_t>(count)) != 0)
        Fail("Command argument readback does not match");

    const char* outcome = "Command rejected";
    if (answer == NAK && !ok) {
        // The product goes on to a new challenge: it is read here, or the
        // next command (the clean-up's way out of maintenance mode among
        // them) would answer the old one and be refused in turn.
        ReadIdentity(true);
        Fail(outcome);
    }
    if (answer == ACK) {
        WriteByte(ACK);
        unsigned char confirmation[2];
        CSerial::Read(confirmation, 2, nullptr, 2000);
        if (confirmation[0] == 'O' && confirmation[1] == 'K') {
            // A write changes the memory with each block the product takes.
            if (ProductCommands::EffectOf(command) == ProductCommands::Effect::Changes &&
                command != ProductCommands::writeCommand)
                NoteChange(ProductCommands::MemoryWritten());
            if (ok)
                *ok = true;
            return;
        }
        outcome = "'OK' not received after sending response";
    }
    if (!ok)
        Fail(outcome);
    *ok = false;
}

unsigned char COrletFile::GetProtocolByte(int timeoutMs)
{
    WinUtil::Trace("MFCUtil::COrletFile::GetProtocolByte\n");
    unsigned char byte = 0;
    CSerial::Read(&byte, 1, nullptr, timeoutMs);
    // CAN announces an error code, which is turned into an exception here. Callers therefore get
    // only other bytes back and need no check for CAN.
    if (byte != CAN)
        return byte;
    unsigned char code = 0;
    CSerial::Read(&code, 1, nullptr, timeoutMs);
    if (const char* text = Maintenance::ProductErrorText(code)) {
        Util::String message = Util::String::Format("Product reported %s", text);
        if (code == 2)
            message += " If you are downloading a DSP file, please ensure you use automatic reset.";
        Fail(message);
    }
    Fail(Util::String::Format("Operation cancelled by product (error %d)", code));
}

std::int64_t COrletFile::WaitSohAck(int timeoutMs)
{
    WinUtil::Trace("Data transfer completed - waiting in SOH/ACK loop...\n");
    std::int64_t start = WinUtil::GetMilliseconds();
    unsigned char byte;
    do {
        CheckCancel();
        // While it works, the product sends SOH to show that it is alive. The time-out applies
        // twice: to the wait for each byte and, below, to the whole operation, so a product that
        // sends SOH for ever is given up on as well.
        byte = GetProtocolByte(timeoutMs);
        // Each keep-alive moves the bar while the product works.
        ShowWait(WinUtil::GetMilliseconds() - start, timeoutMs);
        if (WinUtil::GetMilliseconds() - start > timeoutMs) {
            ReadIdentity(true);
            Fail("Operation timeout");
        }
    } while (byte == SOH);
    if (byte == ACK)
        return WinUtil::GetMilliseconds() - start;
    if (byte == NAK)
        Fail("Command failed");
    Fail("ACK not received from product");
}

void COrletFile::SetTransferBaud(int rate)
{
    bool ok = false;
    {
        PollingPause paused(*this);
        if (UsesSectorProtocol()) {
            // A rate missing from the table sends no command at all: ok stays false, and the
            // warning below tells of it.
            if (std::optional<std::array<unsigned char, 3>> code = Maintenance::SectorRateCode(rate)) {
                WinUtil::Trace("Request change baud rate to %d\n", rate);
                IssueCommand(ProductCommands::changeBaudCommand, code->data(), 3, &ok);
            }
        } else {
            WinUtil::Trace("Request change baud rate to %d\n", rate);
            // Only the four offset bytes of the memory argument are used, as a plain way to put a
            // number low byte first: 38400 is sent as 00 96 00 00.
            std::array<unsigned char, 10> bytes = MakeMemoryArgument(0, static_cast<std::uint32_t>(rate), 0);
            IssueCommand(ProductCommands::changeBaudCommand, bytes.data() + 2, 4, &ok);
        }
        // The port follows only once the product has agreed, and before the identity is read,
        // since the product goes on at the new rate. After a refusal both stay at the old rate.
        // That is slower but works, and the next transfer asks again.
        if (ok)
            SetBaudRate(rate);
        else
            Util::Warning("Failed to change baud rate to %d", rate);
    }
    // A sector model asked for a rate it lacks was sent nothing, so nothing answers.
    if (ok || !UsesSectorProtocol() || Maintenance::SectorRateCode(rate))
        ReadIdentity(true);
}

// Blocks

COrletFile::BlockEndStopScope::BlockEndStopScope(COrletFile& link, std::shared_ptr<const Util::CancelToken> stop)
    : link(link), previous(std::exchange(link.blockEndStop, std::move(stop)))
{
}

COrletFile::BlockEndStopScope::~BlockEndStopScope()
{
    // Puts back the token found at the start, so scopes may be nested as long as they end in
    // reverse order.
    link.blockEndStop = std::move(previous);
}

bool COrletFile::IsStopAsked() const
{
    return blockEndStop && blockEndStop->IsCancelled();
}

bool COrletFile::IsStoppedAtBlockEnd() const
{
    // Without a token, or while stopsHeld is not zero, this says no. A held Stop is not lost: its
    // token stays cancelled and counts once the hold ends.
    return stopsHeld == 0 && IsStopAsked();
}

void COrletFile::SendBlock(const unsigned char* data, int number)
{
    // Frame: SOH, the number, its complement, 128 data bytes and the checksum, 132 bytes in all.
    // Block 5 begins 01 05 FA, so a damaged number does not pass as another one.
    unsigned char frame[132];
    frame[0] = SOH;
    frame[1] = static_cast<unsigned char>(number);
    frame[2] = static_cast<unsigned char>(255 - frame[1]);
    std::memcpy(frame + 3, data, 128);
    frame[131] = Sum(data);
    int retries = 0;
    for (;;) {
        CSerial::Write(frame, sizeof frame);
        unsigned char answer = GetProtocolByte(10000);
        if (answer == ACK)
            return;
        if (answer != NAK)
            Fail(Util::String::Format("Unexpected response 0x%02x from product", answer));
        // What else arrived with the NAK is dropped, or it could be read as the answer to the
        // block sent again. The first sending is not counted, so a block goes out at most maxTries
        // + 1 times.
        Discard();
        if (retries == maxTries)
            Fail("Maximum retries exceeded");
        ++retries;
        WinUtil::Trace("Resending block %d (retry %d)...\n", number, retries);
    }
}

bool COrletFile::IsStopAskedAtBlockEnd(const Util::UncancelledScope& transfer) const
{
    // The UncancelledScope hides a Stop from the normal checks, so the token that was current
    // before it has to be asked directly. The block-end token is the second way to stop.
    return transfer.GetPrevious()->IsCancelled() || IsStoppedAtBlockEnd();
}

void COrletFile::StoreBlocks(const unsigned char* data, int count, TransferProgress* progress)
{
    // A Stop ends the transfer between blocks, with the boot loader told.
    const Util::UncancelledScope transfer;
    // The product opens the transfer by sending NAK when it is ready for the first block.
    if (GetProtocolByte(10000) != NAK)
        Fail("NAK not received before store");
    Discard();
    std::int64_t start = WinUtil::GetMicroseconds();
    std::int64_t previous = -1;
    // A part block counts as a whole one: 300 bytes make three blocks, the last with 44 bytes of
    // data and 84 zeros.
    int blocks = (count + 127) / 128;
    // Sector models number their blocks from 0, the others from 1. The number is cut to one byte,
    // so counting from 1 the block after 255 is 0.
    int firstNumber = UsesSectorProtocol() ? 0 : 1;
    for (int index = 0; index < blocks; ++index) {
        if (IsStopAskedAtBlockEnd(transfer)) {
            // The boot loader takes the blocks so far and listens for commands.
            WinUtil::Trace("Store stopped after %d blocks\n", index);
            // Ending as if the data were complete, and then reading the identity, leaves the
            // product with a fresh challenge, so Close can still send its leave command.
            WriteByte(EOT);
            if (GetProtocolByte(10000) != ACK)
                Fail("Final acknowledgement not received");
            ReadIdentity(true);
            throw StoppedAtBlockEnd();
        }
        unsigned char piece[128] = {};
        std::memcpy(piece, data + index * 128, static_cast<std::size_t>(std::min(128, count - index * 128)));
        if (previous >= 0) {
            // Keeps at least packetDelayMs between the starts of two blocks. Time spent sending
            // and waiting for the ACK counts towards it, and the first block does not wait.
            std::int64_t wait = std::int64_t(packetDelayMs) * 1000 - (WinUtil::GetMicroseconds() - previous);
            if (wait > 0)
                WinUtil::Delay(wait);
        }
        previous = WinUtil::GetMicroseconds();
        SendBlock(piece, (index + firstNumber) & 0xFF);
        NoteChange(ProductCommands::MemoryWritten());
        AdvanceProgress(progress, 128);
    }
    WriteByte(EOT);
    // The identity that follows a complete store is read by Write, not here.
    if (GetProtocolByte(10000) != ACK)
        Fail("Final acknowledgement not received");
    std::int64_t elapsedMs = std::max<std::int64_t>((WinUtil::GetMicroseconds() - start) / 1000, 1);
    WinUtil::Trace("Wrote %d bytes in %d sec (%d bytes/sec)\n", blocks * 128, int(elapsedMs / 1000),
                   int(std::int64_t(blocks) * 128000 / elapsedMs));
}

void COrletFile::ReadBlocks(Util::Buffer& out, int& received, TransferProgress* progress, int limit)
{
    WinUtil::Trace("MFCUtil::COrletFile::ReadBlocks\n");
    received = 0;
    out.clear();
    // A Stop ends the transfer between blocks, with the boot loader told.
    const Util::UncancelledScope transfer;
    // Rounded up because the product sends whole blocks: a request for 300 bytes may bring 384.
    const int maxBytes = (limit + 127) / 128 * 128;
    int counter = 0;
    const int numberBase = UsesSectorProtocol() ? 0 : 1;
    Discard();
    // Here our side opens the transfer with NAK, the reverse of StoreBlocks.
    WriteByte(NAK);
    std::int64_t start = WinUtil::GetMilliseconds();
    std::int64_t lastGood = start;
    int tries = 1;
    while (tries <= maxTries) {
        unsigned char byte = GetProtocolByte(10000);
        if (byte == SOH) {
            WinUtil::Trace("Fetch block %d\n", counter);
            unsigned char rest[131];
            int got = 0;
            CSerial::Read(rest, sizeof rest, &got, 500);
            const unsigned char expected = static_cast<unsigned char>((counter + numberBase) & 0xFF);
            // The length is tested first, because a short read leaves part of the array unset. The
            // number must be the expected one and match its complement, so a repeated or skipped
            // block is refused along with a damaged one.
            if (got == 131 && Sum(rest + 2) == rest[130] && rest[0] == expected && (rest[0] ^ rest[1]) == 0xFF) {
                WinUtil::Trace("Block read on try %d - %d of %d bytes\n", tries, got, 131);
                // Checked before the block is stored, so the output does not grow past the rounded
                // limit. CAN tells the product to end the transfer.
                if (received + 128 > maxBytes) {
                    WriteByte(CAN);
                    Fail("Product sent more data than requested.");
                }
                out.insert(out.end(), rest + 2, rest + 130);
                received += 128;
                ++counter;
                AdvanceProgress(progress, 128);
                if (IsStopAskedAtBlockEnd(transfer)) {
                    // The boot loader waits for the answer to the block it sent.
                    WinUtil::Trace("Transfer stopped\n");
                    WriteByte(CAN);
                    throw StoppedAtBlockEnd();
                }
                WriteByte(ACK);
                // The tries count per block: a good one clears them, so scattered faults in a long
                // transfer do not add up to a failure.
                tries = 1;
                lastGood = WinUtil::GetMilliseconds();
                continue;
            }
            if (got != 131)
                WinUtil::Trace("*** Not all bytes read on try %d - %d of %d bytes ***\n", tries, got, 131);
            else if (Sum(rest + 2) != rest[130])
                WinUtil::Trace("*** Bad checksum ***\n");
            else
                WinUtil::Trace("*** Bad block number : expected %02x%02x, got %02x%02x ***\n", expected,
                               255 - expected, rest[0], rest[1]);
            // A Stop is honoured after a bad block too, so a line on which no block gets through
            // can still be stopped.
            if (IsStopAskedAtBlockEnd(transfer)) {
                WriteByte(CAN);
                throw StoppedAtBlockEnd();
            }
            // The pause lets the rest of the damaged block arrive, so that it can be thrown away
            // before NAK asks for the block again.
            Pause(100);
            Discard();
            WriteByte(NAK);
            ++tries;
            lastGood = WinUtil::GetMilliseconds();
        } else if (byte == EOT) {
            WriteByte(ACK);
            std::int64_t elapsedMs = std::max<std::int64_t>(WinUtil::GetMilliseconds() - start, 1);
            WinUtil::Trace("Read %d bytes in %d sec (%d bytes/sec)\n", received, int(elapsedMs / 1000),
                           int(std::int64_t(received) * 1000 / elapsedMs));
            // EOT ends the loop whatever the amount received; Read compares it with the request.
            return;
        } else {
            WriteByte(NAK);
            // Noise alone uses no try, but ten seconds of it without a block do.
            if (WinUtil::GetMilliseconds() - lastGood > 10000) {
                ++tries;
                lastGood = WinUtil::GetMilliseconds();
            }
        }
    }
    WriteByte(CAN);
    Fail("Maximum retries exceeded");
}

// Memory

void COrletFile::PrepareWait(const char* waitText)
{
    if (mode == normalMode)
        EnterMaintenanceMode();
    // The wait for the reset is over, or reading gave way to writing or
    // erasing: the user is told what is waited for now.
    if (told != waitText)
        Tell(waitText);
}

void COrletFile::PrepareTransfer(const char* waitText)
{
    // Entering the boot loader comes first: the change of rate is one of its commands, and the
    // reset leaves the port at 9600. Comparing the rates afterwards raises the rate again after
    // each reset and skips the command when it already fits.
    PrepareWait(waitText);
    if (GetBaudRate() != transferRate)
        SetTransferBaud(transferRate);
}

int COrletFile::Read(int area, int offset, void* buffer, int count, TransferProgress* progress)
{
    WinUtil::Trace("MFCUtil::COrletFile::Read\n");
    // The cheap ways out come first. An empty request does nothing, and a counting run reports the
    // full count without touching the buffer, the port or the area table.
    if (count <= 0)
        return 0;
    if (countOnly) {
        if (progress)
            progress->done += count;
        return count;
    }
    const Maintenance::MemoryArea& memory = AreaOf(area);
    // The sum is formed in 64 bits, where it cannot wrap, because offset and count travel as
    // 32-bit numbers.
    if (offset < 0 || std::uint64_t(offset) + std::uint64_t(count) > 0xFFFFFFFFu)
        Fail(Util::String::Format("Offset 0x%x and count %d lie outside the memory area.", offset, count));
    // Sector models read these areas in whole sectors of 512, so a crooked request is widened and
    // cut back. Offset 700 with count 100 becomes start 512 and length 512, and the wanted bytes
    // begin at 188. The inner call is aligned and does not come here again. Areas 0 and 12 are
    // read as asked.
    if (UsesSectorProtocol() && area != 0 && area != 12 && (offset % 512 != 0 || count % 512 != 0)) {
        int start = offset / 512 * 512;
        int length = (offset % 512 + count + 511) / 512 * 512;
        Util::Buffer whole(static_cast<std::size_t>(length));
        int got = Read(area, start, whole.data(), length, nullptr);
        int delivered = std::max(0, std::min(got - (offset - start), count));
        std::memcpy(buffer, whole.data() + (offset - start), static_cast<std::size_t>(delivered));
        return delivered;
    }
    WinUtil::Trace("Read area 0x%x %s byte offset=0x%x count=%d\n", memory.code, memory.name, offset, count);
    // The buffer gets a fixed pattern first, so bytes that do not arrive cannot pass for data that
    // was already in it.
    std::memset(buffer, 0xCC, static_cast<std::size_t>(count));
    if (UsesAreaFiles()) {
        AdvanceSimulatedProgress(progress, count);
        return SimulatedAreas().Read(area, static_cast<std::uint32_t>(offset), buffer, count);
    }
    PrepareTransfer("Reading from the product...");
    std::array<unsigned char, 10> argument =
        MakeMemoryArgument(memory.code, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(count));
    IssueCommand(ProductCommands::readCommand, argument.data(), 10);
    Util::Buffer blocks;
    int received = 0;
    ReadBlocks(blocks, received, progress, count);
    // Read before the length is judged, so that even after a short read the next command has its
    // challenge.
    ReadIdentity(true);
    // Drops the padding of the last block: of 384 bytes received for a request of 300, only 300
    // are copied. What did arrive is copied before a short read throws.
    int delivered = std::min(count, received);
    std::memcpy(buffer, blocks.data(), static_cast<std::size_t>(delivered));
    if (received < count)
        Fail(Util::String::Format("Short read: %d of %d bytes returned", received, count));
    return delivered;
}

void COrletFile::Write(int area, int offset, const void* data, int count, TransferProgress* progress)
{
    if (count <= 0)
        return;
    if (countOnly) {
        if (progress)
            progress->done += count;
        return;
    }
    const Maintenance::MemoryArea& memory = AreaOf(area);
    if (offset < 0 || std::uint64_t(offset) + std::uint64_t(count) > 0xFFFFFFFFu)
        Fail(Util::String::Format("Offset 0x%x and count %d lie outside the memory area.", offset, count));
    // Area 2 of a sector model is written in whole sectors, so the bytes around the data are read
    // first and written back unchanged. The inner call is aligned and goes straight to the
    // transfer.
    if (UsesSectorProtocol() && area == 2 && (offset % 512 != 0 || count % 512 != 0)) {
        int start = offset / 512 * 512;
        int length = (offset + count - start + 511) / 512 * 512;
        Util::Buffer whole(static_cast<std::size_t>(length));
        // From three sectors on, the middle ones are overwritten completely and need no reading.
        // Offset 500 with count 1100 covers 0 to 2047: only 0 to 511 and 1536 to 2047 are fetched.
        // With one or two sectors, a single read takes them all.
        if (length >= 1536) {
            Read(area, start, whole.data(), 512, nullptr);
            Read(area, start + length - 512, whole.data() + length - 512, 512, nullptr);
        } else {
            Read(area, start, whole.data(), length, nullptr);
        }
        std::memcpy(whole.data() + (offset - start), data, static_cast<std::size_t>(count));
        Write(area, start, whole.data(), length, progress);
        return;
    }
    WinUtil::Trace("Write area 0x%x %s byte offset=0x%x count=%d\n", memory.code, memory.name, offset, count);
    if (UsesAreaFiles()) {
        AdvanceSimulatedProgress(progress, count);
        SimulatedAreas().Write(area, static_cast<std::uint32_t>(offset), data, count);
        NoteChange(ProductCommands::MemoryWritten());
        return;
    }
    PrepareTransfer("Writing to the product...");
    std::array<unsigned char, 10> argument =
        MakeMemoryArgument(memory.code, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(count));
    IssueCommand(ProductCommands::writeCommand, argument.data(), 10);
    StoreBlocks(static_cast<const unsigned char*>(data), count, progress);
    // Reached only by a complete store; a stopped one has read its identity before it throws.
    ReadIdentity(true);
}

void COrletFile::EraseSegments(int area, const Util::Vector<int>& segments)
{
    if (countOnly)
        return;
    // Looked up before the simulation returns, so a wrong area is an error there too.
    const Maintenance::MemoryArea& memory = AreaOf(area);
    Util::String list;
    for (int segment : segments)
        list += (list.empty() ? "" : ",") + std::to_string(segment);
    WinUtil::Trace("Erase segments={%s}\n", list.c_str());
    // An erase the caller holds Stops off for goes on: the hold itself
    // refused a Stop that came before it.
    if (IsStoppedAtBlockEnd())
        throw StoppedAtBlockEnd();
    if (UsesAreaFiles())
        return;
    // Number and range of the segments are checked before PrepareWait, so a bad list fails without
    // resetting the product.
    if (segments.size() > std::size_t(maxEraseSegments))
        Fail(Util::String::Format("Too many segments to erase at once (%d).", int(segments.size())));
    // The area code, low byte first, is followed by one byte per segment: segments 3 and 4 of area
    // 0 give 01 00 03 04.
    std::vector<unsigned char> argument = {static_cast<unsigned char>(memory.code),
                                           static_cast<unsigned char>(memory.code >> 8)};
    for (int segment : segments) {
        if (segment < 0 || segment > 255)
            Fail("Segment out of range");
        argument.push_back(static_cast<unsigned char>(segment));
    }
    // PrepareWait and not PrepareTransfer: an erase moves no blocks, so a faster rate would gain
    // nothing.
    PrepareWait("Erasing memory...");
    IssueCommand(ProductCommands::eraseCommand, argument.data(), int(argument.size()));
    // The command's "OK" means only that the erase was accepted. Its end is the ACK after the
    // keep-alives, for which 30 seconds are allowed.
    WaitSohAck(30000);
    ReadIdentity(true);
}

}  // namespace MFCUtil
