#pragma once

// The memory-area services the model classes share: reading an area into a
// whole buffer, where a model keeps its stored system document, and the fetch
// and store sequences of the models whose settings travel as one image.

#include "foundation/Vector.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"

#include <cstdint>
#include <functional>
#include <optional>


// Reads as many bytes as the buffer holds from the area at the offset; an
// empty buffer reads nothing. Answers the bytes read.
int ReadBuffer(IProductLink& link, int area, int offset, Util::Buffer& buffer, TransferProgress* progress);

// Where a model keeps its stored system document: its 32-bit little-endian
// length at the offset, the compressed document after it, and how many bytes
// the place holds in all.
struct StoredDocumentPlace {
    int area = 0;
    int offset = 0;
    int capacity = 0;
};

// No stored document is longer than this, whatever its place holds.
inline constexpr int kLargestStoredDocument = 1 << 20;
// Nor does one inflate to more than this.
inline constexpr std::size_t kLargestInflatedDocument = std::size_t{16} << 20;

// The fixed place of the models that keep their document without a type
// directory; none for every other model.
std::optional<StoredDocumentPlace> FixedStoredDocumentPlace(const CProduct& product);
// Throws, naming the product and both sizes, when a record of the size does
// not fit the capacity.
void CheckStoredRecordFits(const CProduct& product, std::size_t recordSize, int capacity);
// The Lurvo models' place lies in this flash segment of area 0.
inline constexpr int kLurvoDocumentSegment = 5;

// Worker thread: the settings area read into a scratch image of the product's
// image size, which the product keeps until OnFetched commits it. With
// progress the transfer fills the operation's progress partly.
void FetchSettingsArea(CProduct& product, int area, int offset, bool withProgress);

// Worker thread: a copy of the product's image, taken on the user-interface
// thread after prepare (item writes a store needs) ran there.
Util::Buffer TakeImageForStore(CProduct& product, const std::function<void()>& prepare = {});

// The store sequence of the memory-area models: the product's memory merged
// under the image and the controller's document record built and checked,
// then the writes: the image, then the stored document (controller) or the
// empty mark.
struct StoreSequence {
    int area = 0;
    int offset = 0;
    std::optional<StoredDocumentPlace> document;
    bool eraseBeforeDocument = false;
    bool reportProgress = false;
};
CProduct::StoreWrites PrepareStoreSequence(CProduct& product, const StoreSequence& sequence, int share,
                                           const std::function<void()>& prepare = {});
