/*
 * Reads a product's settings image and prepares and writes its store over the product link. A
 * store has two phases: PrepareStoreSequence gathers and checks the data, and the function it
 * returns does the writing when the caller runs it. Data from the document and the items is
 * collected through the user-interface thread into local buffers, so the writes work from copies.
 */
#include "model/products/MemoryAreas.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"

#include <memory>

namespace {

const unsigned char kEmptyMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// Reports the operation's progress in thirds of the share from where it stood.
class ThirdsOfShare {
public:
    ThirdsOfShare(bool on, int share) : on(on), share(share), start(Util::GetProgressReporter().GetLastPercent()) {}
    void Step()
    {
        // Multiplying before dividing makes the last step land on the whole share: a share of 50
        // adds 16, 33, then 50 to the start.
        if (on)
            Util::ReportProgress(start + static_cast<unsigned>(share * ++steps / 3), 100);
    }

private:
    bool on;
    int share;
    unsigned start;
    int steps = 0;
};

// The controller's record, built and checked against its place before
// anything of the store is written, so a document that will not fit leaves
// the product as it was.
Util::Buffer BuildCheckedRecord(const CProduct& product, const StoredDocumentPlace& place)
{
    Util::Buffer record;
    // The lambda fills a local by reference, so this relies on the call returning only after it
    // has run.
    GetUiThread().RunOnUiThread([&] { record = GetModelDocument().GetStoredRecord(); });
    CheckStoredRecordFits(product, record.size(), place.capacity);
    return record;
}

// Within the store's hold: the stored document's record (built and checked
// first) goes to its place; a product that is no controller marks it empty.
void StoreDocument(CProduct& product, const StoredDocumentPlace& place, bool eraseFirst, const Util::Buffer& record)
{
    IProductLink& link = GetProductLink();
    // Leaves before the erase, so eraseFirst has no effect for a product that is no controller.
    if (!product.IsController()) {
        link.Write(place.area, place.offset, kEmptyMark, sizeof kEmptyMark, nullptr);
        return;
    }
    // The erase has to come before the write, or it would wipe the record just stored in that
    // segment.
    if (eraseFirst)
        link.EraseSegments(place.area, Util::Vector<int>{kLurvoDocumentSegment});
    if (record.empty())
        link.Write(place.area, place.offset, kEmptyMark, sizeof kEmptyMark, nullptr);
    else
        link.WriteBuffer(place.area, place.offset, record, nullptr);
}

}  // namespace

int ReadBuffer(IProductLink& link, int area, int offset, Util::Buffer& buffer, TransferProgress* progress)
{
    if (buffer.empty())
        return 0;
    return link.Read(area, offset, buffer.data(), static_cast<int>(buffer.size()), progress);
}

void FetchSettingsArea(CProduct& product, int area, int offset, bool withProgress)
{
    Util::Buffer scratch(product.GetImage().size());
    // The total exceeds the image by 1024, so a 4096-byte image accounts for 4096 of 5120, four
    // fifths.
    TransferProgress progress{static_cast<std::int64_t>(scratch.size()) + 1024, 0};
    ReadBuffer(GetProductLink(), area, offset, scratch, withProgress ? &progress : nullptr);
    product.SetFetchedImage(std::move(scratch));
}

Util::Buffer TakeImageForStore(CProduct& product, const std::function<void()>& prepare)
{
    Util::Buffer copy;
    // Prepare and the copy share one call, so the copy holds what prepare wrote.
    GetUiThread().RunOnUiThread([&] {
        if (prepare)
            prepare();
        copy = product.GetImage();
    });
    return copy;
}

CProduct::StoreWrites PrepareStoreSequence(CProduct& product, const StoreSequence& sequence, int share,
                                           const std::function<void()>& prepare)
{
    // Shared because the returned function goes on counting steps after this one has returned.
    auto progress = std::make_shared<ThirdsOfShare>(sequence.reportProgress, share);
    Util::Buffer record = sequence.document && product.IsController()
                              ? BuildCheckedRecord(product, *sequence.document)
                              : Util::Buffer();
    Util::Buffer image = TakeImageForStore(product, prepare);
    product.PrepareStoreImage(sequence.area, sequence.offset, product.GetRootItem(), image);
    progress->Step();
    // The product is captured by reference and must outlive the returned function; the record and
    // image are owned by it.
    return [&product, sequence, progress, record = std::move(record), image = std::move(image)] {
        GetProductLink().WriteBuffer(sequence.area, sequence.offset, image, nullptr);
        progress->Step();
        if (sequence.document)
            StoreDocument(product, *sequence.document, sequence.eraseBeforeDocument, record);
        // Counts even without a document, so progress still reaches the full share.
        progress->Step();
    };
}
