// What a fetch and a store of settings cost on the line: 64 KiB read from and
// 16 KiB stored to the flash area of a product whose boot loader talks in real
// time (8 KiB and 4 KiB at 9600 baud), each byte taking 10 bits at the link's
// rate. The link sends one block and waits for its answer, so the best it can
// do is the sum of every byte on the line, the pauses it makes (5 ms before a
// command's arguments, at least the packet delay between stored blocks) and the
// product's 50 ms turn before its challenge. Each transfer must reach 90% of
// that bound in the fastest of its rounds (every rate once a round). Also
// printed: each transfer against the line's own stop-and-wait bound, the
// blocks and their acknowledgements alone (10 bits a byte), which a store
// cannot approach above about 28,800 baud: there the packet delay between
// blocks sets its pace (128 bytes per 55 ms, about 2.3 KB/s).
//
//   bench_comms [rounds]

#include "BootLoader.h"
#include "LinkBound.h"
#include "Timing.h"

#include "comms/OrletFile.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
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

// One transfer's rounds against its bound: the fastest round reaches the
// target share of the bound when its seconds are at most the bound over it.
void Report(const char* what, int bytes, int rate, const std::vector<double>& seconds, double bound)
{
    const double fastest = Bench::Summarise(seconds).fastest;
    const double measured = bytes / fastest;
    const double best = bytes / bound;
    const double line = bytes / LineBound(bytes, rate);
    char goal[64];
    std::snprintf(goal, sizeof goal, "%s of %d bytes at %d baud, in seconds", what, bytes, rate);
    std::printf("%-6s %6d bytes at %6d baud: %7.0f bytes/s in %6.2f s (fastest); bound with pauses %7.0f bytes/s "
                "(%5.1f%%), line %7.0f bytes/s (%5.1f%%): %s\n",
                what, bytes, rate, measured, fastest, best, 100.0 * measured / best, line, 100.0 * measured / line,
                Bench::Judge(goal, seconds, bound / kTarget).text.c_str());
}

struct Seconds {
    double read = 0;
    double store = 0;
};

// One read and one store at the rate, against a product of its own; none
// when the bytes did not come back as they went.
std::optional<Seconds> Measure(const Rate& setting)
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

    Seconds taken;
    std::vector<unsigned char> back(readBytes);
    taken.read = Bench::Milliseconds([&] { link.Read(0, 0, back.data(), readBytes, nullptr); }) / 1000.0;
    if (back != contents) {
        std::fprintf(stderr, "the read at %d baud returned other bytes\n", rate);
        return std::nullopt;
    }
    std::vector<unsigned char> stored(contents.rbegin(), contents.rbegin() + storeBytes);
    taken.store = Bench::Milliseconds([&] { link.Write(0, 0, stored.data(), storeBytes, nullptr); }) / 1000.0;
    if (!std::equal(stored.begin(), stored.end(), loader.Memory(0x0001).begin())) {
        std::fprintf(stderr, "the store at %d baud left other bytes\n", rate);
        return std::nullopt;
    }
    link.Close(true);
    return taken;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int rounds = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    char folder[] = "/tmp/orvane-comms-benchmark-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("ORVANE_SANDBOX", folder, 1);
    try {
        // Every rate once a round.
        std::vector<std::vector<double>> reads(std::size(kRates)), stores(std::size(kRates));
        for (int round = 0; round < rounds; ++round)
            for (std::size_t at = 0; at < std::size(kRates); ++at) {
                const std::optional<Seconds> taken = Measure(kRates[at]);
                if (!taken)
                    return 2;
                reads[at].push_back(taken->read);
                stores[at].push_back(taken->store);
            }
        for (std::size_t at = 0; at < std::size(kRates); ++at) {
            const Rate& rate = kRates[at];
            Report("read", rate.readBytes, rate.baud, reads[at], ReadBound(rate.readBytes, rate.baud));
            Report("store", rate.storeBytes, rate.baud, stores[at], StoreBound(rate.storeBytes, rate.baud));
        }
    } catch (const Util::Exception& failure) {
        std::fprintf(stderr, "transfer failed: %s\n", failure.what());
        return 2;
    }
    std::printf("(the fastest of %d rounds; bound with pauses: blocks, acknowledgements, command pauses, the 55 ms "
                "packet delay and the product's 50 ms turn; line: blocks and acknowledgements alone)\n",
                rounds);
    Bench::PrintMachine();
    return 0;
}

}  // namespace TransferBenchmark
