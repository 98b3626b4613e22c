// The shared store hooks: the image merge before a store, the stored system
// document read back from a product, and the product's node of the
// document's "Settings" element.

#include "foundation/Compress.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SoftButtons.h"
#include "model/products/SoftKeyCells.h"
#include "model/products/Typeable.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

std::int32_t LittleEndian32(const unsigned char (&bytes)[4])
{
    const std::uint32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    return static_cast<std::int32_t>(value);
}

void WriteWholeFile(const Util::String& name, const Util::Buffer& bytes)
{
    std::ofstream file(name.c_str(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw Util::Exception(Util::String::Format("Cannot write %s.", name.c_str()).c_str());
}

// The stored document's place and length; false when the product keeps none.
bool FindStoredDocument(CProduct& product, int userType, StoredDocumentPlace& place, std::int32_t& length)
{
    if (auto* typeable = dynamic_cast<CTypeable*>(&product)) {
        typeable->ReadTypeDirectory(nullptr, nullptr);
        int area = 0;
        int offset = 0;
        int stored = 0;
        if (!typeable->GetUserTypeLocation(userType, area, offset, stored))
            return false;
        place = {area, offset, stored};
        length = stored;
        return true;
    }
    const std::optional<StoredDocumentPlace> fixed = FixedStoredDocumentPlace(product);
    if (!fixed)
        return false;
    unsigned char lengthBytes[4] = {};
    GetProductLink().Read(fixed->area, fixed->offset, lengthBytes, sizeof lengthBytes, nullptr);
    length = LittleEndian32(lengthBytes);
    place = {fixed->area, fixed->offset + 4, fixed->capacity - 4};
    return true;
}

}  // namespace

void CProduct::Store(int share)
{
    const StoreWrites writes = PrepareStore(share);
    if (!writes)
        return;
    // The one hold of every model's writes.
    const StoreHold hold(GetProductLink());
    writes();
}

void StoreProductSettings(CProduct& product, CTypeable* types, int type, const Util::String& label, int weight)
{
    if (!types) {
        product.Store(100);
        return;
    }
    // The model's writes go in within the type's hold.
    types->WriteUserType(type, label, weight, product.PrepareStore(100));
}

void CProduct::PrepareStoreImage(int area, int offset, CItem* tree, Util::Buffer& image,
                                 const Util::Buffer* onlyItemsOf)
{
    Util::Buffer productMemory(image.size());
    ReadBuffer(GetProductLink(), area, offset, productMemory, nullptr);
    // A simulated product that was never written holds nothing yet, where a
    // real one holds its factory values (the factory presets' fixed modes and
    // layouts): it takes the whole image, as it would have left the factory.
    if (GetProductLink().IsSimulating() &&
        std::all_of(productMemory.begin(), productMemory.end(), [](unsigned char byte) { return byte == 0; }))
        return;
    if (tree) {
        GetUiThread().RunOnUiThread([&] {
            CItem::ImageMerge merge{&image, &productMemory};
            tree->VisitWith([&](CItem* item) {
                return (onlyItemsOf && item->GetImage() != onlyItemsOf) || CItem::CopyValueBits(item, &merge);
            });
        });
    }
    image = std::move(productMemory);
}

Util::String CProduct::ReadStoredConfigFile(int userType)
{
    StoredDocumentPlace place;
    std::int32_t length = 0;
    if (!FindStoredDocument(*this, userType, place, length))
        return {};
    if (length <= 0 || length > kLargestStoredDocument || length > place.capacity)
        return {};

    Util::FileName fileName;
    try {
        Util::Buffer compressed(static_cast<std::size_t>(length));
        ReadBuffer(GetProductLink(), place.area, place.offset, compressed, nullptr);
        // Earlier versions stored a type's document as the whole record,
        // length first: both forms read.
        if (compressed.size() > 4) {
            const unsigned char head[4] = {compressed[0], compressed[1], compressed[2], compressed[3]};
            if (LittleEndian32(head) == length - 4)
                compressed.erase(compressed.begin(), compressed.begin() + 4);
        }
        Util::Buffer inflated;
        Util::CompressBuffer(compressed, inflated, false, kLargestInflatedDocument);
        Util::XMLDoc check;
        check.Parse(Util::String(reinterpret_cast<const char*>(inflated.data()), inflated.size()));
        fileName = Util::FileName::MakeTemporary("xml", "PR");
        WriteWholeFile(fileName, inflated);
        return fileName;
    } catch (const Util::CancelException&) {
        if (!fileName.empty())
            fileName.Delete();
        throw;
    } catch (const std::exception&) {
        if (!fileName.empty())
            fileName.Delete();
        return {};
    }
}

void CProduct::WriteSettings(Util::XHTML::Writer& writer, unsigned id)
{
    if (!rootItem)
        return;
    // Soft-key cells are written as the image lays them out now.
    CItem::SettingsContent content;
    if (const auto* keys = dynamic_cast<const CSoftButtons*>(this)) {
        PlaceSoftKeyCells(*keys);
        content = [keys](const CItem& item, Util::XHTML::Writer& to) { return WriteSourceKeyLabel(*keys, item, to); };
    }
    Util::XHTML::Attributes attributes("id", Util::HexToString(id, 8, true));
    attributes["name"] = rootItem->Util::Tree<CItem>::GetName();
    Util::XHTML::Element node(writer, "node", std::move(attributes));
    for (CItem* item = rootItem->GetFirstChild(); item; item = item->GetNextSibling())
        item->WriteSettings(writer, content);
}
