#pragma once

// MFCUtil::COrletFile: the serial link that speaks the products' maintenance
// protocol. A product is reset into its boot loader, every command carries the
// answer to the product's last two-byte challenge and comes back echoed, and
// memory areas move in 132-byte checked blocks. It is the model's product link.
// Every command it carries, text or numbered, is noted in the calling thread's
// record of changes (Util::GetCurrentChangeRecord) when it changes the product.

#include "comms/ProductCommands.h"
#include "comms/ProgramPeers.h"
#include "comms/SimulatedAreas.h"
#include "foundation/Serial.h"
#include "model/products/ProductLink.h"

#include <array>
#include <atomic>
#include <memory>

namespace Util {
class CancelToken;
class UncancelledScope;
}

namespace MFCUtil {

// What closing the link says when the product could not be brought back to
// command mode.
extern const char* const notBackInCommandModeText;

// A block transfer that a block-end Stop ended: the boot loader listens for
// commands again.
class StoppedAtBlockEnd : public Util::CancelException {};

class COrletFile : public WinUtil::CSerial, public IProductLink {
public:
    static constexpr unsigned char SOH = 0x01, EOT = 0x04, ACK = 0x06, SI = 0x0F, DC4 = 0x14,
                                   NAK = 0x15, CAN = 0x18;
    static constexpr int maxTries = 10;
    // One count byte follows the area code of an erase.
    static constexpr int maxEraseSegments = 253;

    enum Mode { normalMode = 0, maintenanceMode = 1, measurementMode = 2 };

    // The link stops at its next step when the thread's current cancel token
    // (Util::GetCurrentCancelToken) is cancelled.
    COrletFile();
    ~COrletFile() override;

    // Port hand-over asks these peers first; null asks nobody.
    static void SetProgramPeers(IProgramPeers* peers);

    // Count-only pass of a two-pass operation: transfers only add to progress.
    static bool IsCountOnly();
    class CountOnlyScope {
    public:
        CountOnlyScope();
        ~CountOnlyScope();
        CountOnlyScope(const CountOnlyScope&) = delete;
        CountOnlyScope& operator=(const CountOnlyScope&) = delete;
    };

    // Developer mode's simulated product: on while the identity text is not
    // empty; the links then read and write area files instead of a port.
    static void SetSimulation(const Util::String& identity, std::uint32_t flashBase, int flashLayout);
    // A firmware image that stands in for area 0 (empty: the simulation folder's file).
    static void SetFirmwareImage(const std::filesystem::path& image);
    static bool IsSimulated();
    // The identity the simulated product answers with; empty when none is.
    static Util::String GetSimulatedIdentity();

    virtual void Open(const char* portName, bool noIdentify, bool startLog);
    // While a product is simulated: talks to the simulated controller on the
    // serial line at `path` (a pseudo-terminal) instead of the area files,
    // until the link closes.
    void OpenSimulatedLine(const char* path);
    bool IsOnSimulatedLine() const { return onSimulatedLine; }
    // False when the product could not be brought back to command mode: the
    // user was told to switch it off and on (notBackInCommandModeText).
    virtual bool Close(bool quiet);
    bool IsOpen() const;
    bool IsSimulating() const override { return IsSimulated(); }
    void SetCounting(bool on) override;
    bool IsCounting() const override { return IsCountOnly(); }
    Util::CancelToken* GetCancelToken() override { return nullptr; }
    void HoldStops(bool on) override { stopsHeld += on ? 1 : -1; }
    bool AreStopsHeld() const override { return stopsHeld > 0; }
    // The block-end Stop (BlockEndStopScope) has come.
    bool IsStopAsked() const override;
    Util::ProductID GetProductID() const override { return identity; }
    int GetMode() const { return mode; }
    // Records where the product is when a text command moved it (room
    // correction's measurement mode), so that closing brings it back.
    void SetMode(Mode newMode) { mode = newMode; }
    bool SetBaudRate(int rate) override;
    void SetPacketDelay(int ms) { packetDelayMs = ms; }
    void SetTransferRate(int rate) { transferRate = rate; }
    bool UsesSectorProtocol() const;

    // False when, waited for, the product did not show that it listens again.
    bool Reset(char letter, bool spray, bool waitForCommandMode, bool quiet, int rate);
    void ResetToNormal(bool quiet);
    void EnterMaintenanceMode();
    void EnterMeasurementMode();
    void LeaveMaintenanceMode(bool quiet, bool fast);
    // False when the product did not answer within the time-out.
    bool WaitForCommandMode(int timeoutMs, bool quiet);
    bool CloseLink(bool quiet) override { return Close(quiet); }
    void AwaitCommandMode(int timeoutMs) override { WaitForCommandMode(timeoutMs, true); }
    void ReturnToCommandMode(int timeoutMs) override;
    void LeaveMaintenanceAndAwaitCommandMode(int timeoutMs) override;
    bool Spray(int timeoutMs, bool quiet);
    bool WaitForText(const char* text, int timeoutMs, Util::String& received);

    void IssueCommand(ProductCommands::MaintenanceCommand command, const unsigned char* arguments, int count,
                      bool* ok = nullptr);
    void ReadIdentity(bool sendDc4);
    unsigned char GetProtocolByte(int timeoutMs);
    std::int64_t WaitSohAck(int timeoutMs);
    void SetTransferBaud(int rate);

    using CSerial::Read;
    using CSerial::Write;
    int Read(int area, int offset, void* buffer, int count, TransferProgress* progress) override;
    void Write(int area, int offset, const void* data, int count, TransferProgress* progress) override;
    void EraseSegments(int area, const Util::Vector<int>& segments) override;
    void EraseSegment(int area, int segment) { EraseSegments(area, Util::Vector<int>{segment}); }
    // While it lives, a cancel of `stop` ends block transfers at the end of a
    // block rather than in the middle of one: a read refuses the next block,
    // a write ends early, and the transfer throws StoppedAtBlockEnd with the
    // boot loader listening for commands. An erase after the cancel is
    // refused the same way; while Stops are held, transfers and erases go on.
    class BlockEndStopScope {
    public:
        BlockEndStopScope(COrletFile& link, std::shared_ptr<const Util::CancelToken> stop);
        ~BlockEndStopScope();
        BlockEndStopScope(const BlockEndStopScope&) = delete;
        BlockEndStopScope& operator=(const BlockEndStopScope&) = delete;

    private:
        COrletFile& link;
        std::shared_ptr<const Util::CancelToken> previous;
    };

    void ReadBlocks(Util::Buffer& out, int& received, TransferProgress* progress, int limit);
    void StoreBlocks(const unsigned char* data, int count, TransferProgress* progress);

    static std::array<unsigned char, 10> MakeMemoryArgument(int areaCode, std::uint32_t offset, std::uint32_t count);

protected:
    // Text lines count only while the product runs its text firmware; each
    // one that changes it is noted in the run's record of changes.
    bool SpeaksText() const override { return mode == normalMode; }
    void OnTextLineSent(const Util::String& line, const Util::String* answer) override;

private:
    [[noreturn]] void Fail(const Util::String& text) const;
    // Fails with the text, the port's error text and the system error code.
    [[noreturn]] void FailWithLastError(const Util::String& text, int code) const;
    void CheckCancel() const;
    void Pause(int ms) const;
    // Reports what the link waits for now; it is the line the user sees.
    void Tell(const char* text);
    // A wait the product makes: the progress bar at the share of its time-out.
    void ShowWait(std::int64_t waitedMs, int timeoutMs) const;
    void AdvanceProgress(TransferProgress* progress, int bytes) const;
    // Into maintenance mode; the user is told what the link waits for now
    // (waitText) unless that was the last thing told.
    void PrepareWait(const char* waitText);
    // The same, then the transfer rate.
    void PrepareTransfer(const char* waitText);
    void SendBlock(const unsigned char* data, int number);
    // Takes what has come, up to `most` bytes, until a "." prompt: whether
    // one came. What follows the prompt stays to be read.
    bool TakePrompt(int most);
    void HandOverPort(const char* portName);
    bool UsesAreaFiles() const { return IsSimulated() && !onSimulatedLine; }
    // Command 5, then the wait for command mode: answers whether the product
    // answered in time. No Stop cuts it short.
    bool LeaveMaintenance(int timeoutMs, bool quiet);
    bool IsStoppedAtBlockEnd() const;
    // Either Stop, the run's own or the block-end one, at the end of a block
    // of the transfer.
    bool IsStopAskedAtBlockEnd(const Util::UncancelledScope& transfer) const;
    // Resets into the boot loader and takes it into the mode with the mode's
    // own command, whole once the reset began.
    void EnterLoaderMode(char letter, Mode target, ProductCommands::MaintenanceCommand command);

    int packetDelayMs = 55;
    Util::ProductID identity;
    unsigned char challenge[2] = {0, 0};
    int transferRate = 38400;
    int mode = normalMode;
    // The last reset was answered: the product went into its boot loader.
    bool resetAnswered = false;
    // A reset into the boot loader was answered and no identity has come
    // since.
    bool silentSinceReset = false;
    // What the link last told the user it waits for.
    Util::String told;
    bool onSimulatedLine = false;
    std::shared_ptr<const Util::CancelToken> blockEndStop;
    std::atomic<int> stopsHeld = 0;
};

}  // namespace MFCUtil
