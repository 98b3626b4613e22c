/*
 * Serves reads, writes and erases from memory buffers and raises the fault a test has planned.
 * Outside counting mode each transfer first takes the pending fault, and reads and writes then
 * check the range before they touch any bytes. In counting mode nothing but the progress changes.
 */
#include "model/FakeLink.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"

#include <cstring>

FakeLink::Fault FakeLink::TakeFault()
{
    // Cleared before anything is thrown, so a retry after the failure goes through.
    const Fault fault = nextFault;
    nextFault = Fault::None;
    if (fault == Fault::Error)
        throw Util::Exception("The product did not answer.");
    if (fault == Fault::Cancel)
        Util::ThrowCancel();
    return fault;
}

Util::Buffer& FakeLink::Area(int area, int offset, int count)
{
    // An unknown area and a range outside its buffer end in the same exception; the end is summed
    // in std::size_t so that large int values cannot overflow.
    auto found = areas.find(area);
    if (found == areas.end() || offset < 0 || count < 0 ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > found->second.size())
        throw Util::Exception(Util::String::Format("Memory area %d has no bytes %d to %d.", area, offset, offset + count).c_str());
    return found->second;
}

int FakeLink::Read(int area, int offset, void* data, int count, TransferProgress* progress)
{
    // Returns before the fault is taken, which leaves it for the first real transfer.
    if (counting) {
        if (progress)
            progress->done += count;
        return count;
    }
    const Fault fault = TakeFault();
    const Util::Buffer& memory = Area(area, offset, count);
    // A short read of 100 bytes copies and reports 50, then throws below.
    const int delivered = fault == Fault::ShortRead ? count / 2 : count;
    std::memcpy(data, memory.data() + offset, static_cast<std::size_t>(delivered));
    if (progress) {
        progress->done += delivered;
        // As the product's link reports each block it has read.
        if (progress->total > 0)
            Util::ReportProgress(static_cast<std::uint64_t>(progress->done), static_cast<std::uint64_t>(progress->total));
    }
    if (delivered < count)
        throw Util::Exception(Util::String::Format("Short read: %d of %d bytes returned", delivered, count).c_str());
    return delivered;
}

void FakeLink::Write(int area, int offset, const void* data, int count, TransferProgress* progress)
{
    if (counting) {
        if (progress)
            progress->done += count;
        return;
    }
    // A ShortRead is used up here too, but the write still stores all its bytes.
    TakeFault();
    Util::Buffer& memory = Area(area, offset, count);
    std::memcpy(memory.data() + offset, data, static_cast<std::size_t>(count));
    if (progress)
        progress->done += count;
}

void FakeLink::EraseSegments(int area, const Util::Vector<int>& segments)
{
    if (counting)
        return;
    TakeFault();
    Util::Vector<int>& list = erased[area];
    // Erasing only notes the segments, repeats included; the bytes in areas stay as they are.
    list.insert(list.end(), segments.begin(), segments.end());
}
