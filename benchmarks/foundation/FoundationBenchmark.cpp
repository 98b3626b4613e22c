// Costs the foundation promises: a progress report that changes nothing neither
// formats nor allocates, and formatting a message allocates one string.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/Progress.h"
#include "foundation/String.h"

namespace {

// Raised by the replaced operator new below, so it counts allocations from the whole program, on
// whichever thread; direct malloc calls are not counted.
std::atomic<long> allocations = 0;

// Receives reports without showing them.
class QuietReporter : public Util::ProgressReporter {
public:
    void Report(std::uint64_t done, std::uint64_t total, const char*) override { lastPercent = GetPercent(done, total); }
};

// Only the allocation count is judged; the time is just printed. A failure clears ok and a pass
// leaves it alone, so one flag can gather several measurements.
template <class Action>
void Measure(const char* what, long count, long allowedAllocations, Action action, bool& ok)
{
    const long allocationsBefore = allocations;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i)
        action(i);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Read before the printf below, so that nothing the printing allocates is charged to the
    // action.
    const long allocated = allocations - allocationsBefore;
    const double nanoseconds = std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(count);
    std::printf("%-40s %8.1f ns per call, %ld allocations in %ld calls\n", what, nanoseconds, allocated, count);
    if (allocated > allowedAllocations) {
        std::printf("  more allocations than the %ld allowed\n", allowedAllocations);
        ok = false;
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    // Array new is counted too, as its default form calls this one.
    ++allocations;
    // malloc(0) may return null, which would pass for exhaustion, so an empty request takes one
    // byte.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

int main()
{
    bool ok = true;
    QuietReporter reporter;
    Util::PushProgressReporter scope(reporter);
    // Reports 50 percent beforehand; the measured reports run from 500,000 to 500,999 of
    // 1,000,000, below 50.1 percent.
    Util::ReportProgress(1, 2);
    constexpr long calls = 10000000;
    Measure("ReportProgress, percentage unchanged", calls, 0,
            [](long i) { Util::ReportProgress(500000 + static_cast<std::uint64_t>(i % 1000), 1000000, "Block %ld", i); },
            ok);
    Measure("String::Format of a short message", calls / 10, calls / 10,
            [](long i) { (void)Util::String::Format("Block %ld of %s", i, "memory"); }, ok);
    return ok ? 0 : 1;
}
