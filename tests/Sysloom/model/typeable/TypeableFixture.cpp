#include "TypeableFixture.h"

#include <cstring>

void TypeableTest::SetUp()
{
    ModelTest::SetUp();
    link.areas[0] = Util::Buffer(regionEnd);
    std::memset(link.areas[0].data(), 0xFF, link.areas[0].size());
    link.areas[2] = Util::Buffer(2048);
}

void TypeableTest::TearDown()
{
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
    CTypeable scratch(layout.GetProduct());
    for (std::size_t index = 0; index < names.size(); ++index)
        scratch.SetTypeName(static_cast<int>(index), names[index]);
    auto directory = scratch.GetDirectory();
    std::memcpy(Area0(CTypeable::GetDirectoryAddress()), directory.data(), directory.size());
    *Area0(CTypeable::GetDirectoryAddress() + 8) = static_cast<unsigned char>(names.size());
    const int size = layout.GetTypeSize();
    for (std::size_t index = 0; index < names.size(); ++index)
        std::memset(Area0(CTypeable::GetUserTypesAddress() + static_cast<int>(index) * size),
                    static_cast<int>(index) + 6, static_cast<std::size_t>(size));
    const int header = layout.GetFDIAddress();
    std::memset(Area0(header), 0, CTypeable::fdiHeaderSize);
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
    return static_cast<std::int16_t>(field[0] | (field[1] << 8));
}

void TypeableTest::SetStoredLength(const CTypeable& layout, int entry, int length)
{
    unsigned char* field = Area0(layout.GetFDIAddress() + entry * CTypeable::fdiEntrySize + 8);
    field[0] = static_cast<unsigned char>(length & 0xFF);
    field[1] = static_cast<unsigned char>((length >> 8) & 0xFF);
}
