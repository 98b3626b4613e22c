// Reading and writing the pieces of the stored-type region: the directory, the
// user types, the FDI header and the documents behind it.

#include "model/products/Typeable.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/products/TypeableData.h"

#include <cstdint>
#include <cstring>

namespace {

// A printed line and a status line, as an operation reports its steps; none
// while the link only counts.
void ReportStep(const IProductLink& link, const Util::String& text)
{
    // The same code runs for a counting pass and for the real transfer; without this test a step
    // would be announced twice.
    if (link.IsCounting())
        return;
    Util::ReportStep(text.c_str());
}

}  // namespace

void CTypeable::ReadTypeDirectory(int* typeInUse, TransferProgress* progress)
{
    // Set before the read, so a counting pass or an exception leaves 0 and no stale type.
    if (typeInUse)
        *typeInUse = 0;
    const std::optional<int> type = ReadDirectoryCopies(progress);
    if (!type)
        return;
    // The type in use belongs to the product's image, which only the
    // user-interface thread writes.
    if (product && product->GetRootItem())
        TellTypeInUse(*type);
    if (typeInUse)
        *typeInUse = *type;
}

void CTypeable::ReadTypeDirectoryKeepingImage(int* typeInUse, TransferProgress* progress)
{
    // Unlike ReadTypeDirectory, an exception here leaves the caller's value untouched; a counting
    // pass gives 0.
    const std::optional<int> type = ReadDirectoryCopies(progress);
    if (typeInUse)
        *typeInUse = type.value_or(0);
}

// Runs the directory read twice, first to count and then for real. The inner scope ends the
// counting before the real read starts. A counting pass sees only zeros, so it never reaches the
// profile block, whose 183 bytes are added by hand: at one unit a byte, 694 + 1 + 507 + 183 =
// 1385.
void CTypeable::ReadTypeDirectoryMovingTheBar(int* typeInUse, bool keepImage)
{
    TransferProgress progress;
    {
        CountingPass counting(GetProductLink());
        ReadDirectoryCopies(&progress);
    }
    // The profile block is read only where the directory read says so.
    progress.total = progress.done + profileBlockSize;
    progress.done = 0;
    if (keepImage)
        ReadTypeDirectoryKeepingImage(typeInUse, &progress);
    else
        ReadTypeDirectory(typeInUse, &progress);
    // Fills the bar also when the profile block was not read and the count stopped short of the
    // total.
    Util::ReportProgress(static_cast<std::uint64_t>(progress.total), static_cast<std::uint64_t>(progress.total));
}

// Reads into local arrays first and replaces the member copies only once the data has arrived, so
// a failed read or a Stop leaves the old directory and header as a pair.
std::optional<int> CTypeable::ReadDirectoryCopies(TransferProgress* progress)
{
    IProductLink& link = GetProductLink();
    try {
        std::array<unsigned char, directorySize + 1> read{};
        link.Read(0, GetDirectoryAddress(), read.data(), directorySize, progress);
        // With 4 in this byte the profile block comes from its own address and overlays the
        // directory's tail: 512 + 183 = 695 fills the array exactly, including the extra byte.
        if (read[typeSizeOffset] == 4 && !link.IsSimulating()) {
            std::array<unsigned char, profileBlockSize> block{};
            link.Read(0, profileBlockAddress, block.data(), profileBlockSize, progress);
            std::memcpy(read.data() + profileBlockOffset, block.data(), profileBlockSize);
        }
        unsigned char typeByte = 0;
        link.Read(2, typeInUseOffset, &typeByte, 1, progress);
        std::array<unsigned char, fdiHeaderSize> header{};
        // Read as signed, so the 0xFF of erased flash becomes -1 and fails the range test.
        const int storedCount = static_cast<signed char>(read[storedCountOffset]);
        const bool countValid = storedCount >= 0 && storedCount <= maxUserTypes;
        // A counting pass reads nothing, so it leaves the copies as they are.
        if (link.IsCounting()) {
            // Nothing is fetched, but the header must still enter the count.
            link.Read(0, GetFDIAddress(), header.data(), fdiHeaderSize, progress);
            return std::nullopt;
        }
        // The directory and the header are taken together: a read that
        // ends between them leaves the copies as they were.
        const std::array<unsigned char, directorySize + 1> kept = directory;
        directory = read;
        int type = static_cast<signed char>(typeByte);
        // Only factory types and stored user types can be in use: with 2 stored, 0 to 7 pass,
        // while 8 or a byte of 0xFF (-1) falls back to 0.
        if (type < 0 || type >= storedCount + firstUserType)
            type = 0;
        RepairDirectory(countValid);
        try {
            link.Read(0, GetFDIAddress(), header.data(), fdiHeaderSize, progress);
        } catch (...) {
            // Catches a Stop as well as a failure, since either would leave a new directory beside
            // an old header.
            directory = kept;
            throw;
        }
        fdiHeader = header;
        BoundHeader(countValid);
        directoryRead = true;
        return type;
    } catch (const Util::CancelException&) {
        // A Stop is no failure: the run's last line says what it left.
        throw;
    } catch (const Util::Exception& error) {
        // Shown here and then rethrown, so the calling operation still ends as failed.
        Util::ReportError(Util::String::Format("Failure during directory read:\n\n%s", error.what()).c_str());
        throw;
    }
}

void CTypeable::RepairDirectory(bool countValid)
{
    if (!countValid) {
        InitDirectory(directory, product);
        return;
    }
    // Only the first character of the name is tested: 0x20 to 0x7E passes, and the 0xFF of erased
    // flash brings in the default block.
    const unsigned char first = directory[profileNameOffset];
    if (first < 0x20 || first >= 0x7F)
        PutDefaultProfileBlock();
}

// Documents lie back to back from 512 bytes behind the header's start, so the sum of the positive
// lengths tells where the last one ends. With a type size of 1024 they start at 0x73600, which
// leaves 51712 bytes up to 0x80000; two documents of 30000 would run out of the region.
void CTypeable::BoundHeader(bool countValid)
{
    const auto& region = TypeableData::RegionFor(GetTypeSize() == 2048);
    std::int64_t end = GetFDIAddress() + 512;
    bool damaged = !countValid;
    bool anyDocument = false;
    for (int entry = 0; entry < fdiEntryCount; ++entry) {
        const int length = GetDocumentLength(entry);
        if (length > 0) {
            anyDocument = true;
            end += length;
        }
    }
    // region.end is one past the last byte, so ending exactly there is still allowed.
    if (end > region.end)
        damaged = true;
    if (!damaged || !anyDocument)
        return;
    Util::Warning("The stored-information header read from %s is damaged: its stored documents are not read.",
                  ProductText().c_str());
    // A length of -1 makes the readers skip the entry. One bad length shifts the place of the
    // documents behind it, so none is kept.
    for (int entry = 0; entry < fdiEntryCount; ++entry)
        SetDocumentLength(entry, -1);
}

Util::String CTypeable::ProductText() const
{
    return product ? product->GetDisplayName() : Util::String("the product");
}

void CTypeable::ReadUserType(Util::Vector<Util::Buffer>& types, int count, TransferProgress* progress)
{
    IProductLink& link = GetProductLink();
    // Earlier contents are dropped and a negative count gives an empty list. In a counting pass
    // the slots stay as empty buffers, which WriteTypeInfo accepts.
    types.assign(static_cast<std::size_t>(std::max(count, 0)), Util::Buffer());
    const int size = GetTypeSize();
    for (int index = 0; index < count; ++index) {
        ReportStep(link, Util::String::Format("Reading user type %d...", index + 1));
        Util::Buffer type(static_cast<std::size_t>(size));
        link.Read(0, GetTypeAddress(index), type.data(), size, progress);
        if (!link.IsCounting())
            types[static_cast<std::size_t>(index)] = std::move(type);
    }
}

void CTypeable::WriteTypeDirectory(TransferProgress* progress)
{
    IProductLink& link = GetProductLink();
    link.Write(0, GetDirectoryAddress(), Directory(), directorySize, progress);
    // Reached only when the write did not throw, so the copy now matches what the product holds.
    if (!link.IsCounting())
        directoryRead = true;
}

void CTypeable::WriteTypeInfo(const Util::Vector<Util::Buffer>& types, TransferProgress* progress)
{
    IProductLink& link = GetProductLink();
    const int size = GetTypeSize();
    for (std::size_t index = 0; index < types.size(); ++index) {
        ReportStep(link, Util::String::Format("Writing user type %d...", static_cast<int>(index) + 1));
        // A type list read while counting holds empty buffers: they still count.
        Util::Buffer type = types[index];
        // Brings the image to exactly one slot: a short one is filled up with 0xFF, the value of
        // erased flash, and a longer one is cut so that it cannot run into the next type.
        type.resize(static_cast<std::size_t>(size), 0xFF);
        link.Write(0, GetTypeAddress(static_cast<int>(index)), type.data(), size, progress);
    }
}

// Appends to documents without clearing it, so the caller passes an empty list. A counting pass
// takes the lengths from the header copy already held, so its estimate is only as good as the last
// directory read.
void CTypeable::ReadFDIAndDocuments(Util::Vector<Util::Buffer>& documents, TransferProgress* progress)
{
    IProductLink& link = GetProductLink();
    ReportStep(link, "Reading documents...");
    std::array<unsigned char, fdiHeaderSize> header{};
    link.Read(0, GetFDIAddress(), header.data(), fdiHeaderSize, progress);
    if (!link.IsCounting()) {
        fdiHeader = header;
        // The directory is not read here, so only the lengths are judged.
        BoundHeader(true);
    }
    std::int64_t at = GetFDIAddress() + 512;
    for (int entry = 0; entry < fdiEntryCount; ++entry) {
        const int length = GetDocumentLength(entry);
        // An empty entry takes no flash and no place in the list, so list positions are not entry
        // numbers: with lengths 300, -1 and 200, entry 2 becomes document 1 and is read 300 bytes
        // behind entry 0.
        if (length <= 0)
            continue;
        Util::Buffer document(static_cast<std::size_t>(length));
        link.Read(0, static_cast<int>(at), document.data(), length, progress);
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Printf("ReadFDIAndDocuments: [%d]: Read %d bytes at offset 0x%08x\n", entry, length,
                                          static_cast<unsigned>(at));
        if (!link.IsCounting())
            documents.push_back(std::move(document));
        at += length;
    }
}

// The header copy goes out as it stands, so its lengths must already match the documents in order
// and size; ReadFDIAndDocuments later finds each document by adding them up.
void CTypeable::WriteFDIAndDocuments(const Util::Vector<Util::Buffer>& documents, TransferProgress* progress)
{
    IProductLink& link = GetProductLink();
    ReportStep(link, "Storing documents...");
    link.Write(0, GetFDIAddress(), fdiHeader.data(), fdiHeaderSize, progress);
    std::int64_t at = GetFDIAddress() + 512;
    int index = 0;
    for (const Util::Buffer& document : documents) {
        ++index;
        // Skipped without moving the address, just as the reader skips an entry without a length.
        if (document.empty())
            continue;
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Printf("WriteFDIAndDocuments: [%d] : stored %d bytes at offset 0x%08x\n", index - 1,
                                          static_cast<int>(document.size()), static_cast<unsigned>(at));
        link.WriteBuffer(0, static_cast<int>(at), document, progress);
        at += static_cast<std::int64_t>(document.size());
    }
}
