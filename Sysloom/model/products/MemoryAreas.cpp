#include "model/products/MemoryAreas.h"

#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"

namespace {

constexpr int kLurvoDocumentOffset = 0x14000;
constexpr int kLurvoDocumentCapacity = 0x4000;  // the rest of flash segment 5
constexpr int kFlashDocumentOffset = 0xFA000;
constexpr int kFlashDocumentCapacity = 0x6000;  // up to the end of the 1 MiB flash

const unsigned char kEmptyMark[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// Reports the operation's progress in thirds of the share from where it stood.
class ThirdsOfShare {
public:
    ThirdsOfShare(bool on, int share) : on(on), share(share), start(Util::GetProgressReporter().GetLastPercent()) {}
    void Step()
    {
        if (on)
            Util::ReportProgress(start + static_cast<unsigned>(share * ++steps / 3), 100);
    }

private:
    bool on;
    int share;
    unsigned start;
    int steps = 0;
};

void StoreDocument(CProduct& product, const StoredDocumentPlace& place, bool eraseFirst)
{
    IProductLink& link = GetProductLink();
    if (!product.IsController()) {
        link.Write(place.area, place.offset, kEmptyMark, sizeof kEmptyMark, nullptr);
        return;
    }
    if (!eraseFirst) {
        GetModelDocument().StoreToProduct(place.area, place.offset);
        return;
    }
    // The segment is erased before it is written: the record is built and
    // checked first, so a document that will not fit erases nothing.
    Util::Buffer record;
    GetModelShell().RunOnUiThread([&] { record = GetModelDocument().GetStoredRecord(); });
    if (record.size() > static_cast<std::size_t>(place.capacity))
        throw Util::Exception(Util::String::Format(
            "The document is too large to be stored in the %s: it needs %zu bytes, and %d are free.",
            product.GetDefaultName().c_str(), record.size(), place.capacity)
                                  .c_str());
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

std::optional<StoredDocumentPlace> FixedStoredDocumentPlace(const CProduct& product)
{
    if (product.IsOfClass(ProductClass::Lurvo))
        return StoredDocumentPlace{0, kLurvoDocumentOffset, kLurvoDocumentCapacity};
    // While products are simulated the copy lies where a store writes it too.
    if (product.IsFalvoFamily() || product.IsGreltFamily() || product.IsKemro() || product.IsJultz())
        return StoredDocumentPlace{0, kFlashDocumentOffset, kFlashDocumentCapacity};
    return std::nullopt;
}

void FetchSettingsArea(CProduct& product, int area, int offset, bool withProgress)
{
    Util::Buffer scratch(product.GetImage().size());
    TransferProgress progress{static_cast<std::int64_t>(scratch.size()) + 1024, 0};
    ReadBuffer(GetProductLink(), area, offset, scratch, withProgress ? &progress : nullptr);
    product.SetFetchedImage(std::move(scratch));
}

Util::Buffer TakeImageForStore(CProduct& product, const std::function<void()>& prepare)
{
    Util::Buffer copy;
    GetModelShell().RunOnUiThread([&] {
        if (prepare)
            prepare();
        copy = product.GetImage();
    });
    return copy;
}

void RunStoreSequence(CProduct& product, const StoreSequence& sequence, int share,
                      const std::function<void()>& prepare)
{
    ThirdsOfShare progress(sequence.reportProgress, share);
    Util::Buffer image = TakeImageForStore(product, prepare);
    product.PrepareStoreImage(sequence.area, sequence.offset, product.GetRootItem(), image);
    progress.Step();
    GetProductLink().WriteBuffer(sequence.area, sequence.offset, image, nullptr);
    progress.Step();
    if (sequence.document)
        StoreDocument(product, *sequence.document, sequence.eraseBeforeDocument);
    progress.Step();
}
