#pragma once

// A product that keeps user types, on a fake link whose area 0 is erased flash
// up to the end of the stored-type region and whose area 2 is the product's
// settings memory. Helpers lay out a region as a product would hold it.

#include "model/ModelTest.h"
#include "model/products/Typeable.h"

#include <functional>
#include <memory>

// The fake link with what these tests watch: the progress record each
// transfer sees, an erase that really empties the region, and faults for the
// counting pass and for the first write after an erase.
class RegionLink : public FakeLink {
public:
    static constexpr int regionBegin = 0x70000;
    static constexpr int regionEnd = 0x80000;

    std::int64_t lastTotal = -1;
    std::int64_t countedBytes = 0;
    std::int64_t largestDone = 0;
    int erases = 0;
    bool failWhileCounting = false;
    bool failAfterErase = false;
    bool countingWhenFailed = false;
    // Runs before every transfer that is not only counted.
    std::function<void()> beforeTransfer;
    // The fault given to the transfer after this many more real ones.
    int transfersBeforeFault = -1;
    Fault laterFault = Fault::None;

    int Read(int area, int offset, void* data, int count, TransferProgress* progress) override;
    void Write(int area, int offset, const void* data, int count, TransferProgress* progress) override;
    void EraseSegments(int area, const Util::Vector<int>& segments) override;

private:
    void Watch(int count, TransferProgress* progress);
};

class TypeableTest : public ModelTest {
protected:
    static constexpr int regionEnd = 0x80000;

    void SetUp() override;
    void TearDown() override;

    // A product of the type in the system (first: the controller) with its
    // typeable part.
    CTypeable& MakeTypeable(const CProductType* type);

    unsigned char* Area0(int address) { return region.areas[0].data() + address; }
    unsigned char* Area2(int offset) { return region.areas[2].data() + offset; }
    Util::Buffer RegionBytes() const;
    // Lays out a region as the product would hold it: a default directory with
    // the names, user type images filled with their number, the FDI header with
    // one document per listed length (entry 0 first) and the documents filled
    // with their entry number.
    void LayOutRegion(const CTypeable& typeable, const std::vector<Util::String>& names,
                      const std::vector<int>& documentLengths, int typeInUse);
    // The FDI entry's signed length as stored in area 0.
    int StoredLength(const CTypeable& typeable, int entry);
    void SetStoredLength(const CTypeable& typeable, int entry, int length);

    RegionLink region;
    CProduct* product = nullptr;
    std::unique_ptr<CTypeable> typeable;
};
