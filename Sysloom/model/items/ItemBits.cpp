#include "model/items/Item.h"

#include "foundation/Exception.h"
#include "model/items/ItemApplication.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <span>

namespace {

std::atomic<std::uint64_t> valueWrites{0};

// Where a field starts in the image, in bits, and whether it lies wholly
// inside an image of imageBytes bytes. Computed in 64 bits so that no offset
// from a definition file or document can wrap around.
struct FieldPosition {
    int64_t firstBit;
    bool inside;
};

FieldPosition Locate(const CItem::Address& address, std::size_t imageBytes)
{
    const int64_t firstBit = int64_t{address.byte} * 8 + address.bit;
    const bool inside = address.byte >= 0 && address.bit >= 0 && address.length >= 0 &&
                        firstBit + address.length <= static_cast<int64_t>(imageBytes) * 8;
    return {firstBit, inside};
}

// Walks the first count fields in order, telling each one where it starts in
// the image, where its bits go in the packed value and whether it lies wholly
// inside the image. Fields of negative length take no room in the value.
template <typename VisitField>
void ForEachField(std::span<const CItem::Address> addresses, int count, std::size_t imageBytes, VisitField visit)
{
    int64_t valueBit = 0;
    for (int i = 0; i < count; ++i) {
        const CItem::Address& address = addresses[static_cast<std::size_t>(i)];
        const FieldPosition field = Locate(address, imageBytes);
        visit(field.firstBit, valueBit, address.length, field.inside);
        valueBit += std::max(address.length, 0);
    }
}

// Writes count bits of the source byte from sourceShift on over those of the
// target byte from destinationShift on (count fits in what is left of both
// bytes), and tells whether the target changed.
inline bool WriteWithinByte(unsigned char& target, unsigned destinationShift, unsigned char source,
                            unsigned sourceShift, unsigned count)
{
    const unsigned mask = ((1u << count) - 1) << destinationShift;
    const unsigned bits = (static_cast<unsigned>(source) >> sourceShift) << destinationShift;
    const unsigned next = (target & ~mask) | (bits & mask);
    const bool changed = target != next;
    target = static_cast<unsigned char>(next);
    return changed;
}

// Copies count bits of source from sourceBit on over those of destination
// from destinationBit on, as if bit by bit from the lowest bit up, and tells
// whether any bit of the destination changed. Positions are unsigned so that
// finding a bit's byte takes a shift, not a signed division.
bool WriteSpanningBits(unsigned char* destination, uint64_t destinationBit, const unsigned char* source,
                       uint64_t sourceBit, uint64_t count)
{
    unsigned changed = 0;
    // Wider fields nearly always start on a byte: their whole bytes go as bytes.
    if (destinationBit % 8 == 0 && sourceBit % 8 == 0) {
        unsigned char* to = destination + destinationBit / 8;
        const unsigned char* from = source + sourceBit / 8;
        for (uint64_t whole = count / 8; whole > 0; --whole, ++to, ++from) {
            changed |= static_cast<unsigned>(*to ^ *from);
            *to = *from;
        }
        if (const unsigned rest = count % 8)
            changed |= WriteWithinByte(*to, 0, *from, 0, rest);
        return changed != 0;
    }
    while (count > 0) {
        const unsigned sourceShift = sourceBit % 8;
        const unsigned destinationShift = destinationBit % 8;
        const unsigned k = static_cast<unsigned>(std::min<uint64_t>(count, 8 - std::max(sourceShift, destinationShift)));
        changed |= WriteWithinByte(destination[destinationBit / 8], destinationShift, source[sourceBit / 8],
                                   sourceShift, k);
        sourceBit += k;
        destinationBit += k;
        count -= k;
    }
    return changed != 0;
}

// As WriteSpanningBits; most fields (flags, small numbers, single bytes) lie
// within one byte of each side and take one masked step here. A field of no
// bits touches no byte: it may lie just past the end of the image.
inline bool WriteBits(unsigned char* destination, uint64_t destinationBit, const unsigned char* source,
                      uint64_t sourceBit, uint64_t count)
{
    const unsigned sourceShift = sourceBit % 8;
    const unsigned destinationShift = destinationBit % 8;
    if (count == 0 || count > 8 - std::max(sourceShift, destinationShift))
        return count != 0 && WriteSpanningBits(destination, destinationBit, source, sourceBit, count);
    return WriteWithinByte(destination[destinationBit / 8], destinationShift, source[sourceBit / 8], sourceShift,
                           static_cast<unsigned>(count));
}

}  // namespace

void CopyBits(unsigned char* destination, int64_t destinationBit,
              const unsigned char* source, int64_t sourceBit, int64_t count)
{
    if (!Util::Check(destinationBit >= 0 && sourceBit >= 0 && count >= 0))
        return;
    WriteBits(destination, static_cast<uint64_t>(destinationBit), source, static_cast<uint64_t>(sourceBit),
              static_cast<uint64_t>(count));
}

void CItem::AddressList::GrowTo(std::size_t n)
{
    if (n <= count)
        return;
    if (n > 1) {
        if (count == 1)
            many.push_back(one);
        many.resize(n);
    } else {
        one = Address();
    }
    count = n;
}

void CItem::AddAddress(const Address& address, int index)
{
    if (!Util::Check(index >= 0))
        return;
    addresses.GrowTo(static_cast<std::size_t>(index) + 1);
    addresses[static_cast<std::size_t>(index)] = address;
    addressCount = std::max(addressCount, index + 1);

    IItemApplication& application = GetItemApplication();
    Util::Vector<MemoryMapRecord>* memoryMap = application.IsDeveloperMode() ? application.GetMemoryMap() : nullptr;
    if (memoryMap && address.length > 0) {
        const int64_t records = std::min<int64_t>(kMemoryMapBits, static_cast<int64_t>(memoryMap->size()));
        const int64_t firstBit = int64_t{address.byte} * 8 + address.bit;
        const Util::String path = GetPath();
        for (int64_t i = 0; i < address.length; ++i) {
            const int64_t record = firstBit + i;
            if (record >= 0 && record < records)
                (*memoryMap)[static_cast<std::size_t>(record)] = {address.byte, address.bit, address.length, path};
        }
    }

    int64_t total = 0;
    for (const Address& stored : addresses.All())
        total += std::max(stored.length, 0);
    bitCount = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

CItem::Address CItem::GetAddress(int index) const
{
    return addresses[static_cast<std::size_t>(index)];
}

void CItem::OffsetAddresses(int32_t bytes)
{
    for (Address& address : addresses.All())
        address.byte += bytes;
}

void CItem::GetBits(unsigned char* value) const
{
    if (!image)
        return;
    ForEachField(addresses.All(), addressCount, image->size(),
                 [&](int64_t imageBit, int64_t valueBit, int32_t length, bool inside) {
                     if (inside)
                         CopyBits(value, valueBit, image->data(), imageBit, length);
                 });
}

std::uint64_t CItem::GetValueWrites()
{
    return valueWrites.load(std::memory_order_relaxed);
}

void CItem::SetBits(const unsigned char* value)
{
    // Validations write back every value they look at: only a write that
    // changes the image, or one whose change the image cannot show, counts.
    bool changed = !image || addressCount == 0;
    const auto writeField = [&](int64_t imageBit, int64_t valueBit, int32_t length, bool inside) {
        if (!Util::Check(inside)) {
            changed = true;
            return;
        }
        changed = WriteBits(image->data(), static_cast<uint64_t>(imageBit), value, static_cast<uint64_t>(valueBit),
                            static_cast<uint64_t>(length)) ||
                  changed;
    };
    if (image && addressCount == 1) {
        // Most items have one field: it is written without the walk over the fields.
        const Address& address = addresses.All().front();
        const FieldPosition field = Locate(address, image->size());
        writeField(field.firstBit, 0, address.length, field.inside);
    } else if (image) {
        ForEachField(addresses.All(), addressCount, image->size(), writeField);
    }
    if (changed)
        valueWrites.fetch_add(1, std::memory_order_relaxed);
}

bool CItem::CopyValueBits(CItem* item, void* data)
{
    const ImageMerge& merge = *static_cast<const ImageMerge*>(data);
    const Util::String name = item->Util::Tree<CItem>::GetName();
    const bool documentWins = item->writableFlag || name == "Comms address" || name == "Comms type";
    Util::Buffer& from = documentWins ? *merge.productImage : *merge.fetchedImage;
    Util::Buffer& to = documentWins ? *merge.fetchedImage : *merge.productImage;
    for (int i = 0; i < item->addressCount; ++i) {
        const Address& address = item->addresses[static_cast<std::size_t>(i)];
        const FieldPosition field = Locate(address, std::min(from.size(), to.size()));
        if (field.inside)
            CopyBits(to.data(), field.firstBit, from.data(), field.firstBit, address.length);
    }
    if (!documentWins)
        item->ReadFromImage();
    return true;
}
