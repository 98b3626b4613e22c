/*
 * Moves the settings image between the product and area 2, and keeps two checksum bytes in it up
 * to date. A fetch fills the image from the product; a store refreshes the checksums on the way to
 * taking the image, then hands back a function that does the writing. Defaults go through the
 * source folders key by key.
 */
#include "model/products/families/Kemro.h"

#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/SourceTable.h"

namespace {

constexpr std::size_t kKemroImageSize = 1024;
constexpr int kKemroSettingsArea = 2;

}  // namespace

CKemro::CKemro(const CProductType* type) : CProduct(type, kKemroImageSize) {}

void CKemro::TearDown()
{
    // The controller's loudspeakers are left without any connection, not
    // just without the links to this product.
    if (IsController())
        for (auto& place : SpeakerTable())
            for (CProduct* speaker : place)
                if (speaker)
                    speaker->GetConnections().DisconnectAll();
    CProduct::TearDown();
}

void CKemro::Fetch(int /*share*/)
{
    FetchSettingsArea(*this, kKemroSettingsArea, 0, true);
}

CProduct::StoreWrites CKemro::PrepareStore(int /*share*/)
{
    Util::Buffer image = TakeImageForStore(*this, [this] { SetChecksums(); });
    // The returned function owns its image, and nothing is written until it runs.
    return [image = std::move(image)] { GetProductLink().WriteBuffer(kKemroSettingsArea, 0, image, nullptr); };
}

void CKemro::ApplyDefaults(bool /*save*/, bool /*updateConnections*/)
{
    const bool controller = IsController();
    for (int key = 0; key < kSourceKeyCount; ++key) {
        CItem* folder = GetSourceFolder(key);
        if (!folder)
            continue;
        // Outside a controller only unused keys are reset; those in use stay as they are.
        if (!controller) {
            if (!IsSourceInUse(key))
                UpdateSourceItems(key, false);
        } else if (folder->Find("Input")) {
            CItem* enabled = folder->Find("Enabled");
            UpdateSourceItems(key, enabled && enabled->GetValue() != 0);
        }
    }
}

bool CKemro::FindLowestAddress(CItem* folder, int& start)
{
    bool found = false;
    folder->Visit([&](CItem* item, void*) {
        if (!item->IsFolder() && item->GetAddressCount() > 0) {
            const int byte = item->GetAddress(0).byte;
            if (!found || byte < start)
                start = byte;
            found = true;
        }
        return true;
    });
    return found;
}

std::uint8_t CKemro::GetChecksum(int start, int count)
{
    const Util::Buffer& image = GetImage();
    unsigned sum = 0;
    for (int i = start; i < start + count; ++i)
        sum += image[static_cast<std::size_t>(i)];
    // Bytes 0x10, 0x20 and 0xF0 add up to 0x120; the low byte 0x20 gives 0xE0, which brings the
    // sum to 0x200. A low byte of 0 gives 0x100, cut to 0.
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

void CKemro::SetChecksum(CItem* folder, CItem* checksum, int length)
{
    if (!folder || !checksum || checksum->GetAddressCount() != 1)
        return;
    const int byte = checksum->GetAddress(0).byte;
    const int imageSize = static_cast<int>(GetImage().size());
    int start = 0;
    if (byte <= 0 || byte >= imageSize || !FindLowestAddress(folder, start) || start < 0)
        return;
    // The run ends just before the checksum byte: with the lowest item at 16 and the checksum at
    // 48, it covers 32 bytes. A checksum at or before the start leaves the image alone.
    const int count = byte - start;
    if (count <= 0 || (length > 0 && count != length))
        return;
    CItem::CPushForceValid forceValid;
    checksum->SetValue(GetChecksum(start, count));
}

void CKemro::SetChecksums()
{
    CItem* root = GetRootItem();
    if (!root)
        return;
    CItem* sources = root->Find("Sources");
    SetChecksum(sources, sources ? sources->Find("Source Checksum") : nullptr);
    SetChecksum(root->Find("Audio"), root->Find("Audio Checksum"));
}
