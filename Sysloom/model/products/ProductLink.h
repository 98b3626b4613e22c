#pragma once

// The link to the connected product: its identity, reads and writes of its
// memory areas through the maintenance protocol, and the serial line under it
// on which the text-protocol models talk directly. The communication layer
// registers its implementations; until then the closed link and line below
// answer, and every transfer fails with "Port is not open.".

#include "foundation/CancelToken.h"
#include "foundation/ProductID.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <memory>
#include <optional>

// The bytes of a whole operation and how many have moved; a transfer adds to
// done as it goes.
struct TransferProgress {
    std::int64_t total = 0;
    std::int64_t done = 0;
};

class IProductLink {
public:
    virtual ~IProductLink() = default;

    // The identity the link read from the connected product.
    virtual Util::ProductID GetProductID() const = 0;
    // Reads count bytes of a memory area; throws "Short read: %d of %d bytes
    // returned" when fewer come, and the link's own failures.
    virtual int Read(int area, int offset, void* data, int count, TransferProgress* progress) = 0;
    // Writes the bytes to the area; throws Util::Exception when it fails.
    virtual void Write(int area, int offset, const void* data, int count, TransferProgress* progress) = 0;
    void WriteBuffer(int area, int offset, const Util::Buffer& buffer, TransferProgress* progress)
    {
        Write(area, offset, buffer.data(), static_cast<int>(buffer.size()), progress);
    }
    // Erases the listed segments of the area.
    virtual void EraseSegments(int area, const Util::Vector<int>& segments) = 0;
    // Products are simulated, not connected.
    virtual bool IsSimulating() const = 0;
    // The running operation's cancel token; null outside an operation.
    virtual Util::CancelToken* GetCancelToken() = 0;
    // Count-only mode, for the first pass of a two-pass operation: reads and
    // writes move nothing and only add their byte count to the progress,
    // erases do nothing. Set it through CountingPass.
    virtual void SetCounting(bool on) = 0;
    virtual bool IsCounting() const = 0;
    // Closes the link (quiet: without leaving maintenance mode's traces); an
    // operation closes it on every way out of its worker. False when the
    // product could not be brought back to command mode and the user was told
    // to switch it off and on: nothing more is asked of it in that run.
    virtual bool CloseLink(bool quiet) = 0;
    // Waits up to the time-out for the product to answer in command mode
    // again; the wait ends quietly when it does not.
    virtual void AwaitCommandMode(int timeoutMs) = 0;
    // Leaves maintenance mode when the link is in it, then waits like
    // AwaitCommandMode. A link without modes only waits.
    virtual void LeaveMaintenanceAndAwaitCommandMode(int timeoutMs) { AwaitCommandMode(timeoutMs); }
    // The end of a store: a link in maintenance mode leaves it, and the
    // product must answer in command mode again within the time-out, or the
    // store fails (Util::Exception). A link in no maintenance mode does nothing.
    virtual void ReturnToCommandMode(int /*timeoutMs*/) {}
    // Stops held (any thread may ask): a store's writes are under way, and a
    // Stop lets them finish rather than leave the memory erased or half
    // written. Set it through StoreHold.
    virtual void HoldStops(bool /*on*/) {}
    virtual bool AreStopsHeld() const { return false; }
    // A Stop the link itself watches for (beside the thread's cancel token)
    // has come: transfers end at their next block end unless Stops are held.
    virtual bool IsStopAsked() const { return false; }
};

// Holds Stops off the link for a scope: a store, from its first write to its
// last (an erase and the writes that put the memory back among them), and lets
// them through again on every way out, on the thread that took it. A Stop
// that came before it begins ends it at once (Util::CancelException); one that
// comes later leaves the scope's transfers alone: they run under a token of
// their own. The outermost hold, left without an exception, tells the run's
// record of changes that what the store wrote went in whole.
class StoreHold {
public:
    explicit StoreHold(IProductLink& link);
    ~StoreHold();
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;

private:
    IProductLink& link;
    std::optional<Util::UncancelledScope> writes;
    bool outermost;
    int exceptionsAtStart;
};

// How the run's record of changes (Util::ChangeRecord) tells of writes into
// the product's memory, its settings sent as text among them: the link notes
// each one as half written, a store that ended whole tells them anew.
extern const char* const memoryChangeKind;
extern const char* const storeHalfWrittenText;
extern const char* const storeWrittenBeforeStopText;

// Whether what the calling thread's run wrote into the product went in whole
// (a store that wrote something ended with its writes done).
bool StoreWentInWhole();

// The link of a program without a port: closed; every transfer fails with
// "Port is not open.".
class CClosedProductLink : public IProductLink {
public:
    Util::ProductID GetProductID() const override { return Util::ProductID(); }
    int Read(int area, int offset, void* data, int count, TransferProgress* progress) override;
    void Write(int area, int offset, const void* data, int count, TransferProgress* progress) override;
    void EraseSegments(int area, const Util::Vector<int>& segments) override;
    bool IsSimulating() const override { return false; }
    Util::CancelToken* GetCancelToken() override { return nullptr; }
    void SetCounting(bool /*on*/) override {}
    bool IsCounting() const override { return false; }
    bool CloseLink(bool /*quiet*/) override { return true; }
    void AwaitCommandMode(int /*timeoutMs*/) override {}
};

// Keeps the link counting for a scope, and clears it on every way out.
class CountingPass {
public:
    explicit CountingPass(IProductLink& link) : link(link) { link.SetCounting(true); }
    ~CountingPass() { link.SetCounting(false); }
    CountingPass(const CountingPass&) = delete;
    CountingPass& operator=(const CountingPass&) = delete;

private:
    IProductLink& link;
};

class ISerialLine {
public:
    virtual ~ISerialLine() = default;

    // Sends the command byte by byte, each echo read back within the time-out,
    // then answers the reply line. Throws "Error executing \"%s\" command."
    // when an echo is missing or differs.
    virtual Util::String Command(const Util::String& command, int timeoutMs) = 0;
    // Bytes up to a carriage return; empty when nothing arrives in time.
    virtual Util::String ReadLine(int timeoutMs) = 0;
    // Up to count bytes; with countRead a time-out leaves the count short,
    // without it a time-out throws.
    virtual void Read(void* buffer, int count, int* countRead, int timeoutMs) = 0;
    virtual void Write(const void* data, int length) = 0;
    virtual void WriteText(const char* text) = 0;
    virtual void Discard() = 0;
    virtual void SetBaudRate(int rate) = 0;
};

// The serial line of a program without a port: every exchange fails with
// "Port is not open.".
class CClosedSerialLine : public ISerialLine {
public:
    Util::String Command(const Util::String& command, int timeoutMs) override;
    Util::String ReadLine(int timeoutMs) override;
    void Read(void* buffer, int count, int* countRead, int timeoutMs) override;
    void Write(const void* data, int length) override;
    void WriteText(const char* text) override;
    void Discard() override {}
    void SetBaudRate(int /*rate*/) override {}
};

void SetProductLink(IProductLink* link);
IProductLink& GetProductLink();
void SetSerialLine(ISerialLine* line);
ISerialLine& GetSerialLine();
