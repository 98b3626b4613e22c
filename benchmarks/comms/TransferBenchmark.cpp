// What a fetch and a store of settings cost on the line: 64 KiB read from and
// 16 KiB stored to the flash area of a product whose boot loader talks in real
// time (8 KiB and 4 KiB at 9600 baud), each byte taking 10 bits at the link's
// rate. The link sends one block and waits for its answer, so the best it can
// do is the sum of every byte on the line, the pauses it makes (5 ms before a
// command's arguments, at least the packet delay between stored blocks) and the
// product's 50 ms turn before its challenge. Each transfer must reach 90% of
// that bound. Also printed: each transfer against the line's own stop-and-wait
// bound, the blocks and their acknowledgements alone (10 bits a byte), which a
// store cannot approach above about 28,800 baud: there the packet delay
// between blocks sets its pace (128 bytes per 55 ms, about 2.3 KB/s).

#include "BootLoader.h"
#include "LinkBound.h"
#include "Timing.h"

#include "comms/OrletFile.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace TransferBenchmark {

namespace {

using MFCUtil::COrletFile;

constexpr double kTarget = 0.9;

struct Rate {
    int baud;
    int readBytes;
    int storeBytes;
};
constexpr Rate kRates[] = {{9600, 8 * 1024, 4 * 1024}, {38400, 64 * 1024, 16 * 1024}, {115200, 64 * 1024, 16 * 1024}};

using Bench::LineBound;
using Bench::ReadBound;
using Bench::StoreBound;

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
    double line = bytes / LineBound(bytes, rate);
    bool met = measured >= kTarget * best;
    std::printf("%-6s %6d bytes at %6d baud: %7.0f bytes/s in %6.2f s; bound with pauses %7.0f bytes/s (%5.1f%%), "
                "line %7.0f bytes/s (%5.1f%%)%s\n",
                what, bytes, rate, measured, seconds, best, 100.0 * measured / best, line, 100.0 * measured / line,
                met ? "" : "  BELOW TARGET");
    return met;
}

bool Measure(const Rate& setting)
{
    const int rate = setting.baud;
    const int readBytes = setting.readBytes;
    const int storeBytes = setting.storeBytes;
    TestSupport::SimulatedProduct product;
    product.RunInRealTime();
    TestSupport::BootLoader loader(product, {});
    std::vector<unsigned char> contents(readBytes);
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<unsigned char>(i * 13 + i / 256);
    loader.SetMemory(0x0001, contents);

    COrletFile link;
    link.Open(product.SlavePath().c_str(), false, false);
    link.SetTransferRate(rate);
    link.EnterMaintenanceMode();
    link.SetTransferBaud(rate);

    std::vector<unsigned char> back(readBytes);
    double readSeconds = SecondsOf([&] { link.Read(0, 0, back.data(), readBytes, nullptr); });
    if (back != contents) {
        std::fprintf(stderr, "the read at %d baud returned other bytes\n", rate);
        return false;
    }
    std::vector<unsigned char> stored(contents.rbegin(), contents.rbegin() + storeBytes);
    double storeSeconds = SecondsOf([&] { link.Write(0, 0, stored.data(), storeBytes, nullptr); });
    if (!std::equal(stored.begin(), stored.end(), loader.Memory(0x0001).begin())) {
        std::fprintf(stderr, "the store at %d baud left other bytes\n", rate);
        return false;
    }
    link.Close(true);
    bool met = Report("read", readBytes, rate, readSeconds, ReadBound(readBytes, rate));
    return Report("store", storeBytes, rate, storeSeconds, StoreBound(storeBytes, rate)) && met;
}

}  // namespace

int Main(int, char**)
{
    char folder[] = "/tmp/orvane-comms-benchmark-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("ORVANE_SANDBOX", folder, 1);
    bool met = true;
    try {
        for (const Rate& rate : kRates)
            met = Measure(rate) && met;
    } catch (const Util::Exception& failure) {
        std::fprintf(stderr, "transfer failed: %s\n", failure.what());
        return 2;
    }
    std::printf("(bound with pauses: blocks, acknowledgements, command pauses, the 55 ms packet delay and the "
                "product's 50 ms turn; line: blocks and acknowledgements alone)\n");
    Bench::PrintMachine();
    return met ? 0 : 1;
}

}  // namespace TransferBenchmark
