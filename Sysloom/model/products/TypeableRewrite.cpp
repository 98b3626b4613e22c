// The operations that fetch a type or rewrite the stored-type region: store,
// rename, delete and restoring a backup. A rewrite reads everything, checks
// that it will fit, writes a backup file, erases the region once and writes
// everything back; a failure after the erase names the backup.

#include "model/products/Typeable.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/ModelDocument.h"
#include "model/products/MemoryAreas.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/products/TypeableBackup.h"
#include "model/products/TypeableData.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

namespace {

// What the counting pass cannot see of a store or a fetch.
constexpr int uncountedBytes = 1500;
// The fixed part of the estimate of a rename or a delete.
constexpr int rewriteEstimateBytes = 1388;

// Silent while the link counts, so a step that both passes of RunTwoPasses go through is announced
// once, in the real pass.
void ReportLine(const Util::String& text)
{
    if (GetProductLink().IsCounting())
        return;
    Util::ReportStep(text.c_str());
}

// Runs the steps twice: first with the link only counting, then for real with
// the progress total set to what the first pass counted plus what it cannot
// see. The link stops counting on every way out of the first pass.
template <class Steps>
void RunTwoPasses(TransferProgress& progress, Steps steps)
{
    {
        CountingPass counting(GetProductLink());
        steps(false);
    }
    // If the first pass counted 6000 bytes, the total becomes 7500 and the real pass starts again
    // from 0. This works because the steps add to the same progress object in both passes.
    progress.total = progress.done + uncountedBytes;
    progress.done = 0;
    steps(true);
}

// Now as a Windows file time: 100-ns units since 1601, UTC.
std::uint64_t FileTimeNow()
{
    constexpr std::uint64_t unixEpochIn1601 = 11644473600ULL;
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    // Dividing nanoseconds by 100 gives the unit the epoch offset is scaled to in the sum below.
    // One second after the start of 1970 comes out as 116444736010000000.
    const auto units = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count() / 100;
    return unixEpochIn1601 * 10'000'000ULL + static_cast<std::uint64_t>(units);
}

}  // namespace

// Stands at the head of the methods that use product without a check of their own, so they throw
// before they touch the link.
void CTypeable::RequireProduct() const
{
    if (!product)
        throw Util::Exception("The user types of this product cannot be changed here.");
}

// Builds the settings bytes a store writes to area 2: the product's image, adjusted by
// PrepareStoreImage, then cut or zero-padded to exactly one type size. The type in use is stamped
// last, so that neither the preparation nor the resize can replace it, and the resize has settled
// the length before the byte is indexed.
Util::Buffer CTypeable::MakeStoreImage(int typeInUse)
{
    Util::Buffer image = TakeImageForStore(*product);
    product->PrepareStoreImage(2, 0, product->GetRootItem(), image);
    image.resize(static_cast<std::size_t>(GetTypeSize()), 0);
    image[typeInUseOffset] = static_cast<unsigned char>(typeInUse & 0xFF);
    return image;
}

// Fetches either the current settings (type -1, read from area 2 at offset 0) or one stored user
// type (read from area 0 at its own address). Messages show the type number less 5, so type 7 is
// user type 2. The product receives its fetched image in the last statement, after both passes
// have succeeded.
void CTypeable::FetchType(int type)
{
    RequireProduct();
    if (type != -1 && (type < firstUserType || type > lastUserType))
        throw Util::Exception(Util::String::Format("User type %d does not exist in the product", type - 5).c_str());
    IProductLink& link = GetProductLink();
    const Util::ProductID identity = link.GetProductID();
    // The lambda may capture locals by reference because RunOnUiThread waits for the work to
    // finish.
    GetUiThread().RunOnUiThread([&] { product->SetIdentity(identity); });
    TransferProgress progress;
    const int size = GetTypeSize();
    // What is read waits in a scratch image: a read that fails or is
    // cancelled leaves the product's image and items as they were.
    Util::Buffer scratch(product->GetImage().size());
    std::optional<int> typeInUse;
    RunTwoPasses(progress, [&](bool real) {
        const int area = type == -1 ? 2 : 0;
        const int offset = type == -1 ? 0 : GetTypeAddress(type - firstUserType);
        if (real)
            ReportLine(type == -1 ? Util::String("Fetching current settings...")
                                  : Util::String::Format("Fetching type %d...", type - 5));
        // The read needs a buffer of a full type size, which may differ from the size of the
        // product's image. The copy below therefore takes the smaller of the two lengths, and a
        // longer image keeps zeros at its end.
        Util::Buffer read(static_cast<std::size_t>(size));
        link.Read(area, offset, read.data(), size, &progress);
        if (real) {
            std::copy_n(read.begin(), std::min(scratch.size(), read.size()), scratch.begin());
            // For these products the first 32 bytes of the current settings come from area 12 and
            // overwrite what area 2 gave. The extra read happens in the real pass alone, so the
            // counting pass does not include it.
            if (type == -1 && product->IsTavin() && scratch.size() >= 32)
                link.Read(12, 0, scratch.data(), 32, &progress);
        }
        // Assigned in both passes; the value of the real pass is the one that remains.
        typeInUse = ReadDirectoryCopies(&progress);
    });
    // The byte is patched after the copy so that the directory's answer wins over the one read
    // with the settings. Without an answer the byte stays as it was read.
    if (typeInUse && scratch.size() > static_cast<std::size_t>(typeInUseOffset))
        scratch[typeInUseOffset] = static_cast<unsigned char>(*typeInUse);
    product->SetFetchedImage(std::move(scratch));
}

// Throws unless the documents fit, one by one and together. Callers run it before RewriteRegion,
// because after the erase a document that does not fit could no longer be refused without loss. A
// document of exactly maxDocumentBytes passes, and an empty list adds nothing to the total.
void CTypeable::CheckFits(const Util::Vector<Util::Buffer>& documents) const
{
    std::int64_t total = 0;
    for (const Util::Buffer& document : documents) {
        if (document.size() > static_cast<std::size_t>(maxDocumentBytes))
            throw Util::Exception(Util::String::Format(
                "%s cannot keep a stored document of %d bytes: at most %d bytes fit in one entry. Nothing was "
                "changed in the product.",
                ProductText().c_str(), static_cast<int>(document.size()), maxDocumentBytes).c_str());
        total += static_cast<std::int64_t>(document.size());
    }
    // Documents may use the space from 512 bytes past the FDI address up to the end of the region.
    // With an end of 0x10000 and an FDI address of 0x8000 that would be 32256 bytes.
    const std::int64_t room = TypeableData::RegionFor(GetTypeSize() == 2048).end - (GetFDIAddress() + 512);
    if (total > room)
        throw Util::Exception(Util::String::Format(
            "The stored documents need %lld bytes but %s has room for %lld. Nothing was changed in the product.",
            static_cast<long long>(total), ProductText().c_str(), static_cast<long long>(room)).c_str());
}

// Copies the directory and header held in memory together with the types and documents passed in.
// It must run after these were read from the product and before an edit changes them, or the
// backup would hold the new state instead of the old.
TypeBackup CTypeable::Snapshot(const Util::Vector<Util::Buffer>& types,
                               const Util::Vector<Util::Buffer>& documents) const
{
    TypeBackup backup;
    backup.typeSize = GetTypeSize();
    std::memcpy(backup.directory.data(), Directory(), directorySize);
    backup.header = fdiHeader;
    backup.types = types;
    backup.documents = documents;
    return backup;
}

void CTypeable::WriteBackup(const TypeBackup& backup)
{
    // A counting pass changes nothing in the product, so there is nothing to back up.
    if (GetProductLink().IsCounting())
        return;
    const Util::String model = product->GetProductType() ? product->GetTypeName() : Util::String("product");
    try {
        // lastBackup changes only when the file was written. A failure becomes an exception here,
        // which keeps the caller from reaching the erase.
        lastBackup = TypeBackups::Write(backup, model, product ? product->GetSerialNumber() : Util::String());
    } catch (const std::exception& error) {
        throw Util::Exception(Util::String::Format(
            "The user types of %s were not changed: their backup could not be written (%s).",
            ProductText().c_str(), error.what()).c_str());
    }
}

Util::String CTypeable::PartlyWrittenText() const
{
    // The erase has happened: what the region held is stored again from the
    // documents, the one remedy the user has in hand.
    return Util::String::Format("The user types of %s were only partly written, so the product may have lost some "
                                "of them. Store each of its user types again.",
                                ProductText().c_str());
}

// Erases the region's segment, lets edit change the data in memory, then lets writes put
// everything back. Callers must already hold the complete contents in memory and have written the
// backup, because the erase takes all of it, including the types that are not being changed.
void CTypeable::RewriteRegion(const std::function<void()>& edit, const std::function<void()>& writes)
{
    IProductLink& link = GetProductLink();
    const auto& region = TypeableData::RegionFor(GetTypeSize() == 2048);
    // From before the erase until everything is written back, a Stop waits:
    // the product is never left erased or half written.
    // The link tells the erase's wait.
    const StoreHold hold(link);
    link.EraseSegments(region.area, Util::Vector<int>{region.segment});
    // The edit waits for the erase to succeed. If the erase throws, the changes made by edit have
    // not happened, and memory still agrees with the product on them.
    if (edit)
        edit();
    try {
        writes();
    } catch (const Util::CancelException&) {
        // A cancel is reported here and passed on as a cancel, so callers can still tell it from
        // an error. Other failures get the same text appended to their own message.
        Util::ReportError(PartlyWrittenText().c_str());
        throw;
    } catch (const Util::Exception& error) {
        throw Util::Exception(Util::String::Format("%s\n\n%s", error.what(), PartlyWrittenText().c_str()).c_str());
    }
}

// Describes the document in entry 0: time stamp, length and name. WriteUserType then copies this
// entry to the one of the stored type, so both carry the same stamp.
void CTypeable::FillFDIEntry0(const Util::Buffer& document, const Util::String& name)
{
    unsigned char* entry = FDIEntry(0);
    const std::uint64_t time = FileTimeNow();
    // The stamp is stored low byte first: a time of 0x1234 starts with 0x34, then 0x12.
    for (int index = 0; index < fdiStampSize; ++index)
        entry[index] = static_cast<unsigned char>((time >> (8 * index)) & 0xFF);
    // The length is capped at 65535. An empty document gives length 0, which DocumentPosition
    // treats as an entry without a document.
    SetDocumentLength(0, static_cast<int>(std::min<std::size_t>(document.size(), 0xFFFF)));
    const Util::String path = GetModelDocument().GetPathName();
    // A model that has been saved goes by its file name; one without a path goes by the name given
    // for the type.
    const Util::String shown = path.empty() ? name : Util::String(Util::FileName(path).GetFileName());
    StringToFixedField(entry + fdiNameOffset, documentNameWidth, shown);
}

// Stores the current settings and, unless type is -1, also keeps them as a user type. The settings
// go to area 2 first; then the stored-type region is read, changed in memory and rewritten. A
// controller adds a copy of the model document, at position 0 and at the position of the type.
void CTypeable::WriteUserType(int type, const Util::String& name, int /*weight*/,
                              const std::function<void()>& alongWith)
{
    RequireProduct();
    // A store may replace a stored type or append directly after the last one, so the offset may
    // equal the stored count: with two stored, offsets 0, 1 and 2 pass and 3 is refused. The count
    // is the one in memory, as this method has not read the directory yet.
    if (type != -1 && (type < firstUserType || type > lastUserType || type - firstUserType > GetStoredCount()))
        throw Util::Exception(Util::String::Format("User type %d does not exist in the product", type - 5).c_str());
    IProductLink& link = GetProductLink();
    const bool controller = product->IsController();
    Util::Buffer compressed;
    // The document belongs to the user-interface thread, so its copy is made there and used on
    // this thread afterwards.
    if (controller)
        GetUiThread().RunOnUiThread([&] { compressed = GetModelDocument().GetStoredCopy(); });
    const int size = GetTypeSize();
    // Storing only the current settings (type -1) names the first user type as the one in use.
    const int typeInUse = std::max(type, firstUserType);
    TransferProgress progress;
    // From the settings' write to the last write of the profiles, a Stop
    // waits: the store goes in whole or not at all.
    std::optional<StoreHold> hold;
    RunTwoPasses(progress, [&](bool real) {
        // The counting pass sends zeros, since only the length matters to the count.
        Util::Buffer image(static_cast<std::size_t>(size));
        if (real) {
            ReportLine("Writing settings...");
            image = MakeStoreImage(typeInUse);
            // Taken once the image is ready and directly before the first real write. The variable
            // lives outside the lambda so that the hold outlasts both passes.
            hold.emplace(link);
        }
        link.Write(2, 0, image.data(), size, &progress);
        // Noted right after the write, so a failure further down still leaves a record of what
        // area 2 now holds. TellTypeInUse comes only at the end.
        if (real)
            typeInUseUntold = typeInUse;

        Util::Vector<Util::Buffer> documents;
        Util::Vector<Util::Buffer> types;
        ReadFDIAndDocuments(documents, &progress);
        ReadUserType(types, GetStoredCount(), &progress);
        // Captures types and documents by reference: the real run writes them as changed by the
        // edit, while the counting pass writes them as read. A newly added type or document is
        // thus not part of the count.
        auto writes = [&] {
            if (product->IsHovanFamily())
                GetModelRoomCorrection().BuildDirectory();
            WriteTypeDirectory(&progress);
            WriteTypeInfo(types, &progress);
            if (controller)
                WriteFDIAndDocuments(documents, &progress);
        };
        if (!real) {
            writes();
            return;
        }
        // Taken before the first change to the directory, the entries or the documents.
        const TypeBackup asRead = Snapshot(types, documents);
        directory[typeSizeOffset] = size == 2048 ? 8 : 4;
        if (type >= firstUserType)
            SetTypeName(type - firstUserType, name);
        // Worked out before the edit raises the stored count; afterwards a new type would look
        // like an existing one.
        const bool isNew = type - firstUserType >= GetStoredCount();
        if (controller) {
            // Grows the list when needed and leaves empty documents in any gap: putting at
            // position 2 in a list of one makes three, with position 1 empty.
            auto put = [&documents, &compressed](std::size_t position) {
                if (documents.size() <= position)
                    documents.resize(position + 1);
                documents[position] = compressed;
            };
            put(0);
            if (type != -1)
                put(static_cast<std::size_t>(type - 5));
        }
        FillFDIEntry0(compressed, name);
        if (type >= 0)
            std::memcpy(FDIEntry(type - 5), FDIEntry(0), fdiEntrySize);
        // The check runs with the new copies in place, so it measures what is really going to be
        // written.
        if (controller)
            CheckFits(documents);
        WriteBackup(asRead);
        RewriteRegion(
            [&] {
                // With type -1 no stored type changes, but the region is still rewritten because
                // entry 0 and its document are new.
                if (type < 0)
                    return;
                if (types.size() <= static_cast<std::size_t>(type - firstUserType))
                    types.resize(static_cast<std::size_t>(type - firstUserType + 1));
                types[static_cast<std::size_t>(type - firstUserType)] = image;
                if (isNew)
                    SetTypeName(type - firstUserType, name);
                // The count grows only when a type is appended: with two stored, type 8 sets it to
                // 3, while replacing type 7 leaves it at 2.
                if (GetStoredCount() < type - 5)
                    directory[storedCountOffset] = static_cast<unsigned char>(type - 5);
            },
            writes);
    });
    if (controller && product->HasTypeFlag(TypeFlags::RoomCorrection))
        GetModelRoomCorrection().StoreProfiles(10);
    if (alongWith)
        alongWith();
    // Released before the type in use is told. If something above throws, the hold ends with the
    // method and TellTypeInUse is not reached.
    hold.reset();
    TellTypeInUse(typeInUse);
}

// Reads the directory first, so the check is made against the product's own count. The new name is
// set in the edit, after the snapshot, so the backup keeps the old one.
void CTypeable::RenameUserType(int type, const Util::String& name)
{
    RequireProduct();
    ReadTypeDirectory(nullptr, nullptr);
    ThrowUnlessStored(type);
    Util::Vector<Util::Buffer> documents;
    Util::Vector<Util::Buffer> types;
    TransferProgress progress = ReadForRewrite(types, documents);
    CheckFits(documents);
    WriteBackup(Snapshot(types, documents));
    RewriteRegion([&] { SetTypeName(type - firstUserType, name); },
                  [&] {
                      WriteTypeDirectory(&progress);
                      WriteTypeInfo(types, &progress);
                      WriteFDIAndDocuments(documents, &progress);
                  });
}

// Replaces the profile block while types and documents go back unchanged. The span does not own
// its bytes and is read only after the erase, so the caller must keep them alive and unchanged
// until this returns.
void CTypeable::RewriteProfileBlock(std::span<const unsigned char, profileBlockSize> block,
                                    const std::function<void()>& beforeErase)
{
    RequireProduct();
    ReadTypeDirectoryKeepingImage(nullptr, nullptr);
    Util::Vector<Util::Buffer> documents;
    Util::Vector<Util::Buffer> types;
    TransferProgress progress = ReadForRewrite(types, documents);
    CheckFits(documents);
    WriteBackup(Snapshot(types, documents));
    // What is written before the erase belongs to the same store.
    const StoreHold hold(GetProductLink());
    if (beforeErase)
        beforeErase();
    RewriteRegion([&] { std::copy(block.begin(), block.end(), GetProfileBlock().begin()); },
                  [&] {
                      WriteTypeDirectory(&progress);
                      WriteTypeInfo(types, &progress);
                      WriteFDIAndDocuments(documents, &progress);
                  });
}

// Stricter than the check in WriteUserType: the offset must lie below the stored count, so with
// nothing stored every type is refused.
void CTypeable::ThrowUnlessStored(int type) const
{
    if (type < firstUserType || type > lastUserType || type - firstUserType >= GetStoredCount())
        throw Util::Exception(Util::String::Format("User type %d does not exist in the product", type - 5).c_str());
}

TransferProgress CTypeable::ReadForRewrite(Util::Vector<Util::Buffer>& types, Util::Vector<Util::Buffer>& documents)
{
    TransferProgress progress;
    // Stored types count twice, once read and once written. Three types of 2048 bytes give 12288 +
    // 1388 = 13676. The caller goes on using the returned progress for its writes.
    progress.total = 2LL * GetTypeSize() * GetStoredCount() + rewriteEstimateBytes;
    ReadFDIAndDocuments(documents, &progress);
    ReadUserType(types, GetStoredCount(), &progress);
    return progress;
}

// Turns an entry number into an index in the documents list by counting the earlier entries that
// have a document. With lengths 500, 0 and 300, entry 2 is at position 1.
int CTypeable::DocumentPosition(int entry) const
{
    int position = 0;
    for (int earlier = 0; earlier < entry; ++earlier)
        if (GetDocumentLength(earlier) > 0)
            ++position;
    return position;
}

// Deletes one user type, or all of them for allUserTypes, and closes the gap so that the types
// above move down by one. The type in use is corrected to match: 0 if it was deleted, one less if
// it lay above the deleted one.
void CTypeable::DeleteUserType(int type)
{
    RequireProduct();
    const bool all = type == allUserTypes;
    if (!all)
        ThrowUnlessStored(type);
    IProductLink& link = GetProductLink();
    int typeInUse = 0;
    ReadTypeDirectory(&typeInUse, nullptr);
    // Repeated because the first check used the count in memory and the directory has just been
    // read again.
    if (!all)
        ThrowUnlessStored(type);
    // From the first write to the last, a Stop waits; the product's image
    // takes the new type in use once everything is written.
    std::optional<StoreHold> hold;
    std::optional<int> newTypeInUse;
    if ((all && typeInUse >= firstUserType) || typeInUse == type) {
        hold.emplace(link);
        const unsigned char zero = 0;
        link.Write(2, typeInUseOffset, &zero, 1, nullptr);
        // What the product holds from here, whatever stops the run later.
        typeInUseUntold = 0;
        newTypeInUse = 0;
    }
    const int count = GetStoredCount();
    Util::Vector<Util::Buffer> documents;
    Util::Vector<Util::Buffer> types;
    // Deleting all still reads everything first, for the backup.
    TransferProgress progress = ReadForRewrite(types, documents);
    WriteBackup(Snapshot(types, documents));
    // Deleting all writes no documents back, so there is nothing to measure.
    if (!all)
        CheckFits(documents);
    // The merge takes byte 1022 from the product unless an item owns it.
    const bool rewriteImage = !all && !newTypeInUse && GetCurrentType() > type;
    Util::Buffer image;
    if (rewriteImage) {
        // If type 9 is current and type 7 is deleted, the same settings are type 8 afterwards. The
        // image is prepared here, before the erase.
        newTypeInUse = GetCurrentType() - 1;
        image = MakeStoreImage(*newTypeInUse);
    }
    auto edit = [&] {
        if (all) {
            directory[storedCountOffset] = 0;
            types.clear();
            documents.clear();
            SetDocumentLength(0, -1);
            return;
        }
        types.erase(types.begin() + (type - firstUserType));
        const int entry = type - 5;
        // The position must be looked up before the entries move below, because it is counted from
        // their lengths.
        if (GetDocumentLength(entry) > 0) {
            const auto position = static_cast<std::size_t>(DocumentPosition(entry));
            if (position < documents.size())
                documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(position));
        }
        directory[storedCountOffset] = static_cast<unsigned char>(count - 1);
        // The entries behind the deleted one slide down over it. The last entry would then exist
        // twice, so its length is set to 0; the names below are moved in the same way and the last
        // one is blanked.
        std::memmove(FDIEntry(entry), FDIEntry(entry + 1), static_cast<std::size_t>((fdiEntryCount - 1 - entry) * fdiEntrySize));
        SetDocumentLength(fdiEntryCount - 1, 0);
        const int index = type - firstUserType;
        std::memmove(Directory() + namesOffset + index * typeNameWidth,
                     Directory() + namesOffset + (index + 1) * typeNameWidth,
                     static_cast<std::size_t>((maxUserTypes - 1 - index) * typeNameWidth));
        StringToFixedField(Directory() + namesOffset + (maxUserTypes - 1) * typeNameWidth, typeNameWidth, "");
    };
    RewriteRegion(edit, [&] {
        if (rewriteImage) {
            link.Write(2, 0, image.data(), GetTypeSize(), &progress);
            typeInUseUntold = *newTypeInUse;
        }
        WriteTypeDirectory(&progress);
        WriteTypeInfo(types, &progress);
        WriteFDIAndDocuments(documents, &progress);
    });
    hold.reset();
    if (newTypeInUse)
        TellTypeInUse(*newTypeInUse);
    // Reads the directory back, so that memory reflects what the product now holds.
    ReadTypeDirectory(nullptr, nullptr);
}

void CTypeable::RestoreBackup(const std::filesystem::path& file)
{
    TypeBackup backup = TypeBackups::Read(file);
    const char* code = product ? TypeableData::ModelCode(*product) : nullptr;
    // A backup must match in type size and in the six bytes of model code at the start of its
    // directory. Without a product, or a code for it, the size alone decides.
    if (backup.typeSize != GetTypeSize() || (code && std::memcmp(backup.directory.data(), code, 6) != 0))
        throw Util::Exception(Util::String::Format("The user-type backup \"%s\" was made of another model than %s.",
                                                   file.string().c_str(), ProductText().c_str()).c_str());
    CheckFits(backup.documents);
    TransferProgress progress;
    progress.total = directorySize + fdiHeaderSize;
    for (const Util::Buffer& type : backup.types)
        progress.total += static_cast<std::int64_t>(type.size());
    for (const Util::Buffer& document : backup.documents)
        progress.total += static_cast<std::int64_t>(document.size());
    // Memory is replaced only after the file has passed the checks. As this happens before the
    // erase, RewriteRegion gets an empty edit and skips it.
    std::memcpy(Directory(), backup.directory.data(), directorySize);
    fdiHeader = backup.header;
    lastBackup = file;
    RewriteRegion({}, [&] {
        WriteTypeDirectory(&progress);
        WriteTypeInfo(backup.types, &progress);
        WriteFDIAndDocuments(backup.documents, &progress);
    });
    ReadTypeDirectory(nullptr, nullptr);
}
