/*
 * Keeps the tuner settings in line with the fitted tuner and with the image read from the product.
 * The constructor sets the DAB item from the model's row; after a fetch the tuner property of the
 * identity replaces that value. A fetch reads the settings image from area 2, OnFetched then
 * commits it, and a store goes out as one prepared sequence.
 */
#include "model/products/families/Lurvo.h"

#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"

#include <strings.h>

namespace {

constexpr std::size_t kLurvoImageSize = 2048;
constexpr int kLurvoSettingsArea = 2;
// With a DAB tuner the region and band share one byte near the image's end.
constexpr int kDabSettingsByte = 2038;

void MoveFirstAddress(CItem* item, CItem::Address address)
{
    if (!item)
        return;
    item->AddAddress(address, 0);
    // The value still comes from the former place, so it is read again from the image at the new
    // address.
    item->ReadFromImage();
}

}  // namespace

CLurvo::CLurvo(const CProductType* type) : CSoftKeyModel(type, kLurvoImageSize)
{
    CItem::CPushForceValid forceValid;
    CItem* root = GetRootItem();
    if (CItem* dab = root ? root->Find("Tuner\\DAB Tuner") : nullptr)
        dab->SetValue(HasDABTuner() ? 1 : 0);
    if (HasDABTuner()) {
        MoveFirstAddress(GetItem("Tuner region"), {kDabSettingsByte, 1, 2});
        MoveFirstAddress(GetItem("DAB band"), {kDabSettingsByte, 4, 3});
    }
}

bool CLurvo::HasDABTuner() const
{
    return HasTypeFlag(TypeFlags::DabTuner);
}

void CLurvo::Fetch(int share)
{
    CProduct::Fetch(share);
    FetchSettingsArea(*this, kLurvoSettingsArea, 0, true);
}

CProduct::StoreWrites CLurvo::PrepareStore(int share)
{
    StoreSequence sequence;
    sequence.area = kLurvoSettingsArea;
    sequence.document = FixedStoredDocumentPlace(*this);
    sequence.eraseBeforeDocument = true;
    sequence.reportProgress = true;
    return PrepareStoreSequence(*this, sequence, share);
}

void CLurvo::OnFetched(const Util::String& storedDocument, bool checkSpeakers)
{
    // CommitFetch stands first so that it runs for every model; the presets are cleaned only after
    // it succeeds, and before the base handles the fetched state.
    if (CommitFetch() && (IsLurvoModel1() || IsLurvoModel3()))
        CleanTunerPresets();
    CProduct::OnFetched(storedDocument, checkSpeakers);
    CItem* root = GetRootItem();
    if (!root || !root->Find("Tuner"))
        return;
    if (CItem* dab = root->Find("Tuner\\DAB Tuner")) {
        CItem::CPushForceValid forceValid;
        dab->SetValue(strcasecmp(GetIdentity().GetProperty("tuner").c_str(), "DAB") == 0 ? 1 : 0);
    }
}

void CLurvo::CleanTunerPresets()
{
    CItem* root = GetRootItem();
    CItem* tuner = root ? root->Find("Tuner") : nullptr;
    if (!tuner)
        return;
    CItem::CPushForceValid forceValid;
    for (CItem* preset = tuner->GetFirstChild(); preset; preset = preset->GetNextSibling()) {
        if (!preset->IsFolder())
            continue;
        if (CItem* frequency = preset->Find("Frequency")) {
            unsigned char bits[8] = {};
            frequency->GetBits(bits);
            bits[0] = bits[1] = 0;
            frequency->SetBits(bits);
            // The item is read again so that its value matches the bits just cleared.
            frequency->ReadFromImage();
        }
        if (CItem* waveband = preset->Find("Waveband")) {
            unsigned char bits[8] = {};
            waveband->GetBits(bits);
            // Only the two lowest bits are kept: 0x0E becomes 2.
            waveband->SetValue(bits[0] & 3);
        }
    }
}
