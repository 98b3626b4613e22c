#pragma once

// CTypeable: the part of a product that keeps user types. Such products hold,
// besides their working settings, up to twelve stored sets of settings (user
// types 6 to 17; 0 to 5 are the built-in factory types) and, in a controller,
// compressed copies of the system document, all in one erasable region of
// flash (area 0):
//
//   0x70000                 type directory (694 bytes, layout below)
//   0x70400 + (n - 6) * S   settings image of user type n (S = type size)
//   F = 0x70400 + 12 * S    FDI header: 13 entries of 39 bytes
//   F + 512 onwards         the stored documents in FDI entry order
//
// The type in use is byte 1022 of the product's settings image and of area 2.
// The object keeps a copy of the directory and of the FDI header; every
// operation on product memory goes through the product link on a worker
// thread. Rewrites erase the region once, so they read everything first,
// check that it will fit, keep a backup file, and write it all back. A store
// holds Stops off from its first write to its last (StoreHold): a Stop during
// it waits, so the product is left as found or written whole.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "model/products/ProductLink.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class CProduct;
struct TypeBackup;

class CTypeable {
public:
    static constexpr int directorySize = 694;
    static constexpr int profileBlockSize = 183;
    static constexpr int profileBlockOffset = 512;
    static constexpr int fdiEntrySize = 39;
    // An FDI entry begins with the time its document was stored (a Windows
    // file time, eight bytes, least significant first).
    static constexpr int fdiStampSize = 8;
    static constexpr int fdiEntryCount = 13;
    static constexpr int fdiHeaderSize = fdiEntrySize * fdiEntryCount;  // 507
    static constexpr int maxUserTypes = 12;
    static constexpr int firstUserType = 6;
    static constexpr int lastUserType = 17;
    static constexpr int allUserTypes = 0x7FFFFFFF;
    static constexpr int typeInUseOffset = 1022;
    static constexpr int serialNumberOffset = 1000;
    // An FDI length is a signed 16-bit number.
    static constexpr int maxDocumentBytes = 32767;
    static constexpr int typeNameWidth = 16;
    static constexpr int documentNameWidth = 29;

    // One record of the room-correction profile table at directory offset 512.
    struct TypeTableRecord {
        int type = 0;
        Util::String name;  // ten characters, trimmed
        bool music = false;
        bool logic = false;
        bool movie = false;
    };

    // The directory starts as the default one for the product (may be null).
    explicit CTypeable(CProduct* product);
    virtual ~CTypeable();
    CTypeable(const CTypeable&) = delete;
    CTypeable& operator=(const CTypeable&) = delete;

    CProduct* GetProduct() const { return product; }

    // --- layout ---
    int GetTypeSize() const;
    static int GetUserTypesAddress() { return 0x70400; }
    int GetFDIAddress() const { return GetUserTypesAddress() + maxUserTypes * GetTypeSize(); }
    static int GetDirectoryAddress() { return 0x70000; }

    // --- the directory copy ---
    // Whether the copy was read from the product or written to it since the
    // product was made: a document keeps none of it, so a product opened
    // from a file shows the default directory until then.
    bool IsDirectoryRead() const { return directoryRead; }
    int GetStoredCount() const;
    // Byte 1022 of the product's settings image; 0 when negative, above 17
    // or without an image.
    int GetCurrentType() const;
    // User-interface thread; what the product holds is known from here on.
    void SetCurrentType(int type);
    // Worker thread: the product holds type as its type in use now. The image
    // takes it through a hand-over; a Stop drops hand-overs, and then
    // TakeTypeInUseOfRun gives it the image once the run has ended.
    void TellTypeInUse(int type);
    // User-interface thread, after an operation's run, whatever its outcome:
    // the image takes the type in use the run last wrote into or read from
    // the product, when its hand-over never came.
    void TakeTypeInUseOfRun();
    // "Predefined Type %d" for 0 to 5, else the user type's name.
    Util::String GetTypeName(int type) const;
    // Index 0 to 11: name field of user type index + 6, at most 16 characters.
    void SetTypeName(int index, const Util::String& name);
    Util::String GetDealer() const;
    void SetDealer(const Util::String& text);
    Util::String GetCustomer() const;
    void SetCustomer(const Util::String& text);
    Util::String GetDescription() const;
    // Breaks the text into five lines of at most 15 characters at white space.
    void SetDescription(const Util::String& text);
    // Whether the five lines keep the text as it is: GetDescription gives it
    // back unchanged after SetDescription.
    static bool KeepsDescription(const Util::String& text);
    // The 183-byte room-correction profile block; its first 182 bytes are the
    // directory's bytes 512 to 693, the last is kept here only.
    std::span<unsigned char, profileBlockSize> GetProfileBlock() { return std::span<unsigned char, profileBlockSize>(directory.data() + profileBlockOffset, profileBlockSize); }
    std::span<const unsigned char, profileBlockSize> GetProfileBlock() const { return std::span<const unsigned char, profileBlockSize>(directory.data() + profileBlockOffset, profileBlockSize); }
    // The profile block as records, up to the 255 mark and never past 13.
    Util::Vector<TypeTableRecord> GetTypeTable() const;
    std::span<const unsigned char, directorySize> GetDirectory() const { return std::span<const unsigned char, directorySize>(directory.data(), directorySize); }
    // The document name of an FDI entry (0 to 12).
    WinUtil::CFileName GetDocumentName(int entry) const;
    // The signed length of an FDI entry (0 to 12).
    int GetDocumentLength(int entry) const;
    // With namesOnly the stored count and the names of the stored types, else
    // the whole directory; the FDI header in both cases.
    void CopyFrom(const CTypeable& other, bool namesOnly);

    // Where the stored document of a type lies: type -1 or 5 is entry 0, type
    // 6 to 17 entry type - 5. False when an earlier entry is empty, the type
    // has no entry, or the place would leave the stored-type region.
    bool GetUserTypeLocation(int type, int& offset, int& length) const;
    bool GetUserTypeLocation(int type, int& area, int& offset, int& length) const;

    // The default directory for a product (null: none) into a directory copy.
    static void InitDirectory(std::span<unsigned char, directorySize + 1> directory, const CProduct* product);
    // Puts the default profile block in place and makes the product's items valid.
    void ResetRoomProfiles();

    // --- operations on product memory (worker thread, link open) ---
    // The type in use goes into the product's image on the user-interface
    // thread.
    void ReadTypeDirectory(int* typeInUse, TransferProgress* progress);
    // The same read leaving the product's image alone: a fetch takes the type
    // in use with the settings it reads.
    void ReadTypeDirectoryKeepingImage(int* typeInUse, TransferProgress* progress);
    // Either read on its own (a product identified before an operation has
    // counted its transfers), the bar moving from empty to full through it.
    void ReadTypeDirectoryMovingTheBar(int* typeInUse, bool keepImage);
    // Reads the type (-1: the current settings) into the product's fetch
    // scratch; the image takes it only when OnFetched commits it.
    void FetchType(int type);
    void ReadUserType(Util::Vector<Util::Buffer>& types, int count, TransferProgress* progress);
    void WriteTypeDirectory(TransferProgress* progress);
    void WriteTypeInfo(const Util::Vector<Util::Buffer>& types, TransferProgress* progress);
    void ReadFDIAndDocuments(Util::Vector<Util::Buffer>& documents, TransferProgress* progress);
    void WriteFDIAndDocuments(const Util::Vector<Util::Buffer>& documents, TransferProgress* progress);
    // Type -1 (current settings only) or 6 to 17; the name names a new type.
    // The items must already be written into the image; the product sends a
    // merged copy of it. A controller whose type has room correction takes
    // its profiles along, within the same hold, and then the model's own
    // writes (alongWith, from CProduct::PrepareStore) when given.
    void WriteUserType(int type, const Util::String& name, int weight = 0,
                       const std::function<void()>& alongWith = {});
    void RenameUserType(int type, const Util::String& name);
    // Type 6 to 17, or allUserTypes.
    void DeleteUserType(int type);
    // Rewrites the region with the room-correction profile block in place of
    // the one the product holds, every stored type and document kept.
    // beforeErase (may be empty) runs once everything was read and checked,
    // just before the erase and within its hold: writes that belong with the
    // block go there.
    void RewriteProfileBlock(std::span<const unsigned char, profileBlockSize> block,
                             const std::function<void()>& beforeErase);

    // Writes a backup file made before an erase back into the product: erase,
    // then directory, user types, FDI header and documents.
    void RestoreBackup(const std::filesystem::path& file);
    // The backup written by the last rewrite (empty before one).
    const std::filesystem::path& GetLastBackup() const { return lastBackup; }

private:
    // Directory fields.
    static constexpr int modelCodeOffset = 0;
    static constexpr int storedCountOffset = 8;
    static constexpr int typeSizeOffset = 9;
    static constexpr int dealerOffset = 16;
    static constexpr int customerOffset = 32;
    static constexpr int textFieldWidth = 15;
    static constexpr int descriptionOffset = 48;
    static constexpr int descriptionLines = 5;
    static constexpr int descriptionLineSize = 16;
    static constexpr int namesOffset = 128;
    static constexpr int profileNameOffset = 513;
    static constexpr int profileBlockAddress = 0x50000;
    // FDI entry fields.
    static constexpr int fdiLengthOffset = 8;
    static constexpr int fdiNameOffset = 10;

    // The description's five lines of descriptionLineSize bytes, read and written.
    static Util::String ReadDescriptionLines(const unsigned char* lines);
    static void WriteDescriptionLines(unsigned char* lines, const Util::String& text);

    unsigned char* Directory() { return directory.data(); }
    const unsigned char* Directory() const { return directory.data(); }
    unsigned char* FDIEntry(int entry) { return fdiHeader.data() + entry * fdiEntrySize; }
    const unsigned char* FDIEntry(int entry) const { return fdiHeader.data() + entry * fdiEntrySize; }
    void SetDocumentLength(int entry, int length);
    int GetTypeAddress(int index) const { return GetUserTypesAddress() + index * GetTypeSize(); }
    void PutDefaultProfileBlock();
    // A directory with a stored count outside 0 to 12 becomes the default one;
    // a profile block whose name is not printable the default block.
    void RepairDirectory(bool countValid);
    // FDI lengths that would run out of the region, or a header beside a
    // damaged directory, read as no documents (with a warning when any
    // claimed one).
    void BoundHeader(bool countValid);
    Util::String ProductText() const;
    // What a rewrite that stopped half way says about the product.
    Util::String PartlyWrittenText() const;
    void RequireProduct() const;
    // The directory and FDI header copies read from the product, leaving the
    // product's image alone; answers the type in use, none while counting.
    std::optional<int> ReadDirectoryCopies(TransferProgress* progress);
    // Worker thread: a copy of the product's image, taken on the
    // user-interface thread, merged over the memory the product holds and
    // marked with the type in use; the product's own image is not touched.
    Util::Buffer MakeStoreImage(int typeInUse);
    // Throws, naming the product and both sizes, when a document is longer
    // than an FDI length can say or the documents do not fit the region.
    void CheckFits(const Util::Vector<Util::Buffer>& documents) const;
    TypeBackup Snapshot(const Util::Vector<Util::Buffer>& types, const Util::Vector<Util::Buffer>& documents) const;
    void WriteBackup(const TypeBackup& backup);
    // Erases the stored-type region, applies edit to the copies (may be
    // empty) and runs the writes that put the region back, to their end
    // whatever a Stop says: Stops are held from before the erase to the last
    // write. A failure in the writes names the backup.
    void RewriteRegion(const std::function<void()>& edit, const std::function<void()>& writes);
    void FillFDIEntry0(const Util::Buffer& document, const Util::String& name);
    // "User type %d does not exist in the product", as the user counts types.
    void ThrowUnlessStored(int type) const;
    // Reads documents and types before a rename or a delete, with their
    // progress estimate.
    TransferProgress ReadForRewrite(Util::Vector<Util::Buffer>& types, Util::Vector<Util::Buffer>& documents);
    // The position in a list of documents read of an entry's document.
    int DocumentPosition(int entry) const;

    // The directory copy, with one byte beyond it so that the whole profile
    // block fits at offset 512; only the first 694 bytes travel.
    std::array<unsigned char, directorySize + 1> directory{};
    std::array<unsigned char, fdiHeaderSize> fdiHeader{};
    CProduct* product;
    std::filesystem::path lastBackup;
    // Set on the worker thread, read on the user-interface thread.
    std::atomic<bool> directoryRead = false;
    // The type in use the product holds that the image has not taken yet;
    // -1 when none.
    std::atomic<int> typeInUseUntold = -1;
};

// A byte that shows as a character of 8-bit Latin-1 text.
bool IsPrintableLatin1(unsigned char byte);
// A field of a fixed width as text: empty when it begins with 0xFF, else with
// zero bytes as spaces, unprintable bytes as '?', trimmed at both ends.
Util::String FixedFieldToString(const unsigned char* field, int width);
// The text left-aligned in the field, padded with spaces, longer texts cut.
void StringToFixedField(unsigned char* field, int width, const Util::String& text);

// Worker thread, link open: the store of a product's settings. A product
// that keeps user types (types: its directory) writes the type and, within
// the same hold, its model's writes; any other product its model's store.
void StoreProductSettings(CProduct& product, CTypeable* types, int type, const Util::String& label, int weight);
