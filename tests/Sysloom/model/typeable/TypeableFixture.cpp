/*
 * Keeps a fake product's flash in memory and fills it with known user types, so that tests can
 * compare raw bytes after an operation. Each read and write passes through one watcher before the
 * fake transfer, which records progress and arms faults. A test makes the typeable part first and
 * then lays out the region, because the addresses and sizes come from that part.
 */
#include "TypeableFixture.h"

#include "foundation/Exception.h"

#include <cstring>

void RegionLink::Watch(int count, TransferProgress* progress)
{
    if (counting && failWhileCounting) {
        countingWhenFailed = true;
        throw Util::Exception("The product did not answer.");
    }
    if (counting)
        countedBytes += count;
    if (!counting) {
        if (beforeTransfer)
            beforeTransfer();
        // The countdown lets that many real transfers pass: with 4, the fifth gets the fault. It
        // then stands at -1, which turns it off. The fault is armed before the base class does the
        // transfer, so it can strike this one.
        if (transfersBeforeFault >= 0 && transfersBeforeFault-- == 0)
            nextFault = laterFault;
    }
    if (progress) {
        lastTotal = progress->total;
        largestDone = std::max(largestDone, progress->done + count);
    }
}

int RegionLink::Read(int area, int offset, void* data, int count, TransferProgress* progress)
{
    Watch(count, progress);
    return FakeLink::Read(area, offset, data, count, progress);
}

void RegionLink::Write(int area, int offset, const void* data, int count, TransferProgress* progress)
{
    Watch(count, progress);
    // The erase count is not reset, so real writes keep failing until the test clears the flag.
    if (!counting && erases > 0 && failAfterErase)
        throw Util::Exception("The product did not answer.");
    FakeLink::Write(area, offset, data, count, progress);
}

void RegionLink::EraseSegments(int area, const Util::Vector<int>& segments)
{
    FakeLink::EraseSegments(area, segments);
    // A counting pass leaves both the erase count and the flash untouched.
    if (counting)
        return;
    ++erases;
    std::memset(areas[0].data() + regionBegin, 0xFF, regionEnd - regionBegin);
}

Util::Buffer TypeableTest::RegionBytes() const
{
    const Util::Buffer& flash = region.areas.at(0);
    return Util::Buffer(flash.data() + RegionLink::regionBegin, RegionLink::regionEnd - RegionLink::regionBegin);
}

void TypeableTest::SetUp()
{
    ModelTest::SetUp();
    region.areas[0] = Util::Buffer(regionEnd);
    std::memset(region.areas[0].data(), 0xFF, region.areas[0].size());
    region.areas[2] = Util::Buffer(2048);
    region.areas[12] = Util::Buffer(64);
    SetProductLink(&region);
}

void TypeableTest::TearDown()
{
    // The typeable part was built on the product, so it goes before the base class tears down.
    typeable.reset();
    ModelTest::TearDown();
}

CTypeable& TypeableTest::MakeTypeable(const CProductType* type)
{
    product = Make(type);
    EXPECT_NE(product, nullptr);
    typeable = std::make_unique<CTypeable>(product);
    return *typeable;
}

void TypeableTest::LayOutRegion(const CTypeable& layout, const std::vector<Util::String>& names,
                                const std::vector<int>& documentLengths, int typeInUse)
{
    // The names go into a scratch part, so the caller's own part still has to read them from the
    // product.
    CTypeable scratch(layout.GetProduct());
    for (std::size_t index = 0; index < names.size(); ++index)
        scratch.SetTypeName(static_cast<int>(index), names[index]);
    auto directory = scratch.GetDirectory();
    std::memcpy(Area0(CTypeable::GetDirectoryAddress()), directory.data(), directory.size());
    *Area0(CTypeable::GetDirectoryAddress() + 8) = static_cast<unsigned char>(names.size());
    // Products with 1024-byte types keep their profile block apart as well.
    std::memcpy(Area0(0x50000), directory.data() + 512, 182);
    *Area0(0x50000 + 182) = 0;
    const int size = layout.GetTypeSize();
    // User types are numbered from 6, so slot 0 is filled with 6 and slot 1 with 7.
    for (std::size_t index = 0; index < names.size(); ++index)
        std::memset(Area0(CTypeable::GetUserTypesAddress() + static_cast<int>(index) * size),
                    static_cast<int>(index) + 6, static_cast<std::size_t>(size));
    const int header = layout.GetFDIAddress();
    std::memset(Area0(header), 0, CTypeable::fdiHeaderSize);
    // Documents lie back to back after the 512 bytes kept for the header: lengths 100, 120 and 140
    // start at 0, 100 and 220.
    int at = header + 512;
    for (std::size_t entry = 0; entry < documentLengths.size(); ++entry) {
        const int length = documentLengths[entry];
        SetStoredLength(layout, static_cast<int>(entry), length);
        std::memset(Area0(header + static_cast<int>(entry) * CTypeable::fdiEntrySize + 10), ' ', 29);
        std::memcpy(Area0(header + static_cast<int>(entry) * CTypeable::fdiEntrySize + 10), "Home.ovl", 8);
        // Lengths that run past the region only stand in the header.
        if (length > 0 && at + length <= regionEnd) {
            std::memset(Area0(at), static_cast<int>(entry) + 0x40, static_cast<std::size_t>(length));
            at += length;
        }
    }
    *Area2(CTypeable::typeInUseOffset) = static_cast<unsigned char>(typeInUse);
}

int TypeableTest::StoredLength(const CTypeable& layout, int entry)
{
    const unsigned char* field = Area0(layout.GetFDIAddress() + entry * CTypeable::fdiEntrySize + 8);
    // The low byte comes first, and the cast brings back the sign: FF FF reads as -1.
    return static_cast<std::int16_t>(field[0] | (field[1] << 8));
}

void TypeableTest::SetStoredLength(const CTypeable& layout, int entry, int length)
{
    unsigned char* field = Area0(layout.GetFDIAddress() + entry * CTypeable::fdiEntrySize + 8);
    field[0] = static_cast<unsigned char>(length & 0xFF);
    field[1] = static_cast<unsigned char>((length >> 8) & 0xFF);
}
