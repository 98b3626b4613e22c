#pragma once

// The products' boot loader, run by a simulated product on a pseudo-terminal. The rule it follows
// (and that the link's exact sequence fits):
// - "!Z", "!D", "!C" (then CR) answer "Bye" and start the boot loader, which
//   listens at 38400 and answers the first SI after `dc4DelayMs` with DC4, then
//   talks at 9600. "!R" answers "Bye" and reboots the text firmware (a "."
//   prompt 100 ms later).
// - After DC4 it shows it runs the way its probe group expects: a "." 2100 ms
//   later, the answer to "BN0", or the echoed answer to "ID"; 600 ms after that it sends a
//   challenge and its identity (2 + 6 bytes). It sends them again after every
//   command and transfer.
// - A command frame whose response is wrong gets CAN 4; a listed command is
//   rejected with NAK; else ACK, the echo, and "OK" after the host's ACK.
// - Memory areas hold bytes (unwritten ones read as 0); reads send numbered
//   blocks, writes take them, erases send an SOH keep-alive each second.

#include "platform/SimulatedProduct.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Simulation {

class BootLoader {
public:
    enum class Probe { Prompt, Bn0, Identify };

    struct Options {
        std::string code = "K30";      // three-character product code
        std::string version = "112";   // boot-loader version
        Probe probe = Probe::Identify;
        std::string idAnswer = "KLV-30";  // its answer to an "ID" probe
        bool sector = false;           // blocks numbered from 0, 3-byte rate codes
        int dc4DelayMs = 300;
        int eraseSeconds = 3;
        // Bytes of each segment of an area (segment n starts at n times it);
        // an erase blanks its segments to 0xFF. 0: an erase leaves them be.
        std::uint32_t segmentBytes = 0;
    };
    // Faults, each counted down as it is used.
    struct Faults {
        int badBlockNumbers = 0;   // blocks sent with a wrong number
        int badSums = 0;           // blocks sent with a wrong sum
        int nakBlocks = 0;         // good blocks from the host answered NAK
        int extraBlocks = 0;       // blocks sent beyond the request
        int strayBytes = 0;        // a stray byte in place of a block (the NAK asks again)
        int strayDelayMs = 0;      // how long after the request each stray byte comes
        int canCode = -1;          // the next command is answered CAN and this code
        bool wrongEcho = false;    // the next echo's count byte is off by one
        bool silent = false;       // nothing is answered at all
        std::set<int> rejected;    // commands answered with NAK
        bool silentAfterErase = false;  // once the next erase has ended, nothing more is answered
        int silentAfterBlocks = -1;     // once this many more blocks are sent, nothing more is answered
        bool silentAfterLeave = false;  // once maintenance mode is left (command 5), nothing more is answered
        int withheldIdentities = 0;     // challenges (each with the identity) never sent
    };
    struct Command {
        int number;
        std::vector<unsigned char> arguments;
    };

    // The faults, under the product's lock while the handle lives: change
    // them between operations (GetFaults()->badSums = 3).
    class FaultsHandle {
    public:
        FaultsHandle(std::unique_lock<std::mutex> lock, Faults& faults) : lock(std::move(lock)), faults(faults) {}
        Faults* operator->() { return &faults; }

    private:
        std::unique_lock<std::mutex> lock;
        Faults& faults;
    };

    // The boot loader of the model that `identity` names: probed the model's
    // way, with sector-numbered blocks where the model uses them.
    static Options ForModel(const std::string& identity);

    BootLoader(Platform::SimulatedProduct& product, Options options);
    // Gives the product its own handlers back: it may outlive the boot loader
    // and still be taking in what the link wrote last.
    ~BootLoader();
    BootLoader(const BootLoader&) = delete;
    BootLoader& operator=(const BootLoader&) = delete;

    // The product's thread runs the boot loader: these take its lock.
    FaultsHandle GetFaults() { return {product.Lock(), faults}; }
    void SetMemory(int areaCode, std::vector<unsigned char> bytes);
    // The same for a handler of the product, which holds its lock already.
    void SetMemoryFromHandler(int areaCode, std::vector<unsigned char> bytes) { memory[areaCode] = std::move(bytes); }
    std::vector<unsigned char> Memory(int areaCode) const;
    // The product switched off and on: the text firmware at 9600 baud, the
    // faults gone, the memory kept, nothing left of what it was sending.
    void PowerCycle();
    std::vector<Command> Commands() const;
    int Rate() const;
    std::vector<int> ErasedSegments() const;
    // The clock time at which each block the host stored began to arrive.
    std::vector<std::int64_t> StoredBlockStarts() const;
    // Called, under the product's lock and before the block is acknowledged,
    // with the count of good blocks the host stored since the watch was set
    // (with an area code: into that area only).
    void OnStoredBlock(std::function<void(int count)> watch, int areaCode = anyArea);
    static constexpr int anyArea = -1;
    // Called, under the product's lock, when an erase begins.
    void OnErase(std::function<void()> watch);
    // Called, under the product's lock, when a read is asked for, before its
    // first block goes out: with the area's code and the offset read from.
    void OnRead(std::function<void(int areaCode, std::uint32_t offset)> watch);

private:
    enum class State { Off, Booting, Probing, Ready, AwaitAck, Sending, Receiving, AwaitEotAck };

    bool Take(unsigned char byte, std::int64_t now);
    void Reset(char letter, std::int64_t now);
    void SendChallenge(std::int64_t delayUs);
    void ProbeLine(const std::string& line);
    void FrameComplete();
    void Accepted();
    void SendBlock();
    void BlockComplete();
    void SetRate(int newRate);

    Platform::SimulatedProduct& product;
    Platform::SimulatedProduct::Handler previousReset;
    Platform::SimulatedProduct::ByteHandler previousByteHandler;
    Options options;
    Faults faults;
    State state = State::Off;
    std::int64_t bootReadyAt = 0;
    int rate = 9600;
    unsigned char challenge[2] = {0x12, 0x34};
    std::string input;
    std::vector<unsigned char> frame;
    std::vector<Command> commands;
    std::map<int, std::vector<unsigned char>> memory;
    std::vector<int> erased;
    std::vector<std::int64_t> blockStarts;
    std::function<void(int)> storedWatch;
    int storedWatchArea = anyArea;
    std::function<void()> eraseWatch;
    std::function<void(int, std::uint32_t)> readWatch;
    int storedBlocks = 0;
    // The running transfer.
    int area = 0;
    std::uint32_t offset = 0, count = 0;
    int blockIndex = 0, blockTotal = 0;
    std::vector<unsigned char> block;
};

}  // namespace Simulation
