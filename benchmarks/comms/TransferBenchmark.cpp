// What a fetch and a store of settings cost on the line: 64 KiB read from and
// 16 KiB stored to the flash area of a product whose boot loader talks in real
// time, each byte taking 10 bits at the link's rate. The link sends one block
// and waits for its answer, so the best it can do is the sum of every byte on
// the line, the pauses it makes (5 ms before a command's arguments, at least
// the packet delay between stored blocks) and the product's 50 ms turn before
// its challenge. Each transfer must reach 90% of that bound.

#include "BootLoader.h"

#include "comms/OrletFile.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using MFCUtil::COrletFile;

constexpr int kReadBytes = 64 * 1024;
constexpr int kStoreBytes = 16 * 1024;
constexpr double kTarget = 0.9;

// Bytes on the line around every transfer, both ways.
constexpr int kCommandBytes = 11 + 13 + 1 + 2 + 1;  // arguments, ACK and echo, ACK, "OK", NAK
constexpr int kBlockBytes = 132 + 1;                // a block and its ACK
constexpr int kEndBytes = 1 + 1 + 8;                // EOT, ACK, challenge and identity
constexpr double kCommandPause = 0.005;
constexpr double kChallengeTurn = 0.050;
constexpr double kPacketDelay = 0.055;

double ByteSeconds(int rate)
{
    return 10.0 / rate;
}

double ReadBound(int bytes, int rate)
{
    int blocks = (bytes + 127) / 128;
    return kCommandPause + kChallengeTurn + (kCommandBytes + blocks * kBlockBytes + kEndBytes) * ByteSeconds(rate);
}

double StoreBound(int bytes, int rate)
{
    int blocks = (bytes + 127) / 128;
    double block = kBlockBytes * ByteSeconds(rate);
    return kCommandPause + kChallengeTurn + (kCommandBytes + kEndBytes) * ByteSeconds(rate) +
           (blocks - 1) * std::max(kPacketDelay, block) + block;
}

template <typename Transfer>
double SecondsOf(Transfer transfer)
{
    auto start = std::chrono::steady_clock::now();
    transfer();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Report(const char* what, int bytes, int rate, double seconds, double bound)
{
    double measured = bytes / seconds;
    double best = bytes / bound;
    bool met = measured >= kTarget * best;
    std::printf("%-6s %6d bytes at %6d baud: %7.0f bytes/s in %6.2f s; bound %7.0f bytes/s (%5.1f%%)%s\n", what,
                bytes, rate, measured, seconds, best, 100.0 * measured / best, met ? "" : "  BELOW TARGET");
    return met;
}

bool Measure(int rate)
{
    TestSupport::SimulatedProduct product;
    product.RunInRealTime();
    TestSupport::BootLoader loader(product, {});
    std::vector<unsigned char> contents(kReadBytes);
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<unsigned char>(i * 13 + i / 256);
    loader.SetMemory(0x0001, contents);

    COrletFile link;
    link.Open(product.SlavePath().c_str(), false, false);
    link.SetTransferRate(rate);
    link.EnterMaintenanceMode();
    link.SetTransferBaud(rate);

    std::vector<unsigned char> back(kReadBytes);
    double readSeconds = SecondsOf([&] { link.Read(0, 0, back.data(), kReadBytes, nullptr); });
    if (back != contents) {
        std::fprintf(stderr, "the read at %d baud returned other bytes\n", rate);
        return false;
    }
    std::vector<unsigned char> stored(contents.rbegin(), contents.rbegin() + kStoreBytes);
    double storeSeconds = SecondsOf([&] { link.Write(0, 0, stored.data(), kStoreBytes, nullptr); });
    if (!std::equal(stored.begin(), stored.end(), loader.Memory(0x0001).begin())) {
        std::fprintf(stderr, "the store at %d baud left other bytes\n", rate);
        return false;
    }
    link.Close(true);
    bool met = Report("read", kReadBytes, rate, readSeconds, ReadBound(kReadBytes, rate));
    return Report("store", kStoreBytes, rate, storeSeconds, StoreBound(kStoreBytes, rate)) && met;
}

}  // namespace

int main()
{
    char folder[] = "/tmp/orvane-comms-benchmark-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("ORVANE_SANDBOX", folder, 1);
    bool met = true;
    try {
        for (int rate : {38400, 115200})
            met = Measure(rate) && met;
    } catch (const Util::Exception& failure) {
        std::fprintf(stderr, "transfer failed: %s\n", failure.what());
        return 2;
    }
    return met ? 0 : 1;
}
