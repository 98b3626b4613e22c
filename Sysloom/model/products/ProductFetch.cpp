// The shared fetch hooks: the default Fetch and Store, the scratch a fetch
// fills, and OnFetched, which commits it and brings the system in line.

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/UiThread.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SourceTable.h"
#include "model/system/Speaker.h"

#include <array>
#include <filesystem>
#include <map>

namespace {

// Removes the stored document's temporary file however the hook ends.
class RemoveFileOnExit {
public:
    explicit RemoveFileOnExit(const Util::String& name) : name(name) {}
    ~RemoveFileOnExit()
    {
        if (!name.empty()) {
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::path(name.c_str()), ignored);
        }
    }
    RemoveFileOnExit(const RemoveFileOnExit&) = delete;
    RemoveFileOnExit& operator=(const RemoveFileOnExit&) = delete;

private:
    Util::String name;
};

bool IsEnabledOptionalFolder(CItem* folder)
{
    return folder && folder->AsOptionalFolder() && folder->GetValue() != 0;
}

bool DeletesNothingAfterFetch(const CProduct& product)
{
    return product.IsKemro() || product.IsJultz();
}

void AskAboutIrController(CProduct& product)
{
    CItem* controller = product.GetItem("Controller");
    int ones = 0;
    int twos = 0;
    CountControllerSettings(ones, twos);
    IModelPrompt& prompt = GetModelPrompt();
    const unsigned style = WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION;
    if (ones > 1) {
        const Util::String text = Util::String::Format(
            "There is now more than one product in the system set as IR controller.\n"
            "Do you wish to set the %s to be 'Not controller'?",
            product.GetDefaultName().c_str());
        if (prompt.AskRemembered(text, "More than one IR Controller", style, 0) == WinUtil::IDYES && controller)
            controller->SetValue(3);
    } else if (ones + twos == 0) {
        const Util::String text = Util::String::Format(
            "It appears there is now no product in the system set as IR controller.\n"
            "Do you wish to set the %s to be IR controller?",
            product.GetDefaultName().c_str());
        if (prompt.AskRemembered(text, "No IR Controller", style, 0) == WinUtil::IDYES && controller)
            controller->SetValue(2);
    }
}

void CheckDvdPlayerPresent(const CProduct& product)
{
    CItem* root = product.GetRootItem();
    CItem* first = root ? root->GetFirstChild() : nullptr;
    CItem* present = first ? first->Find("Orvane DVD present") : nullptr;
    if (!present || present->GetValue() == 0)
        return;
    for (const CProduct* other : SystemProducts())
        if (!other->IsSpeaker() && other->HasTypeFlag(TypeFlags::MakersProduct) && other->GetCommsType() == 3)
            return;
    GetModelPrompt().AskRemembered("The product records an Orvane DVD player being in use,\n"
                                   "however no such product is present in the system.\n"
                                   "You should insert an Orvane DVD player to complete the system specification.",
                                   "Orvane DVD Player", WinUtil::MB_OK | WinUtil::MB_ICONQUESTION, 0);
}

void ShowUsedTunerFolders(const CProduct& product)
{
    CItem* root = product.GetRootItem();
    CItem* tuner = root ? root->Find("Tuner") : nullptr;
    if (!tuner)
        return;
    for (CItem* folder = tuner->GetFirstChild(); folder; folder = folder->GetNextSibling())
        if (CItem* used = folder->IsFolder() ? folder->Find("Used") : nullptr)
            folder->SetVisible(used->GetText() == "Yes");
}

}  // namespace

void CountControllerSettings(int& ones, int& twos)
{
    CountControllerItemValues(nullptr, ones, twos);
}

void CProduct::Fetch(int /*share*/)
{
    const Util::ProductID read = GetProductLink().GetProductID();
    GetUiThread().RunOnUiThread([&] { identity = read; });
    if (!read.IsIdentified())
        Util::ReportError("The full identity of the product could not be determined.\n"
                          "Please check that the product's operating firmware is up to date.");
}

CProduct::StoreWrites CProduct::PrepareStore(int share)
{
    CProduct::Fetch(share);
    return {};
}

bool CProduct::HasStoredTypes() const
{
    if (HasTypeFlag(TypeFlags::StoredTypes) || IsKemro() || IsJultz() || (type && type->IsCindro()))
        return true;
    CItem* sources = GetSourcesItem();
    CItem* firstKey = sources ? sources->GetFirstChild() : nullptr;
    return firstKey && firstKey->AsOptionalFolder();
}

void CProduct::SetFetchedImage(Util::Buffer fetched)
{
    pendingImage = std::move(fetched);
}

void CProduct::SetFetchedValues(std::vector<std::pair<CItem*, int>> values)
{
    pendingValues = std::move(values);
}

void CProduct::DiscardFetch()
{
    pendingImage.reset();
    pendingValues.clear();
}

void CProduct::ReadItemsFromImage()
{
    if (!rootItem)
        return;
    rootItem->Visit([](CItem* item, void*) {
        item->ReadFromImage();
        return true;
    });
}

bool CProduct::CommitFetch()
{
    if (!HasFetchedData())
        return false;
    CItem::CPushForceValid forceValid;
    if (pendingImage) {
        // The items point at the image object, which keeps its place.
        if (pendingImage->size() == image.size())
            image = std::move(*pendingImage);
        ReadItemsFromImage();
    }
    for (const auto& [item, value] : pendingValues)
        item->SetValue(value);
    DiscardFetch();
    fetched = true;
    return true;
}

void CProduct::OnFetched(const Util::String& storedDocument, bool checkSpeakers)
{
    RemoveFileOnExit removeStoredDocument(storedDocument);
    CItem::CPushForceValid forceValid;
    CommitFetch();

    // 1. Every item reads its value from the image.
    ReadItemsFromImage();

    // 2. The stored system document, and the keys the fetched product serves.
    if (!storedDocument.empty()) {
        // As when the sources are read from a document, a product with soft
        // keys serves the sources its keys enable, whatever its "Sources"
        // folders say: a key the user never gave a source stays free.
        const bool bySoftKeys = HasSoftKeys() && CountSoftKeyCells() > 0;
        std::array<bool, kSourceKeyCount> enabled{};
        for (int key = 0; key < kSourceKeyCount; ++key) {
            enabled[key] = bySoftKeys ? IsSoftKeySourceEnabled(key) : IsEnabledOptionalFolder(GetSourceFolder(key));
            if (enabled[key])
                UpdateSourceItems(key, true);
        }
        if (std::filesystem::exists(std::filesystem::path(storedDocument.c_str()))) {
            try {
                GetModelDocument().ReadSystem({}, storedDocument);
            } catch (const Util::Exception&) {
                GetModelPrompt().Ask("Could not load document from product", "Load Failure",
                                     WinUtil::MB_OK | WinUtil::MB_ICONERROR);
            }
        }
        if (!DeletesNothingAfterFetch(*this)) {
            // The controller, this product and its tuner part stay: deleting
            // the controller would take every product with it, this one too.
            for (int key = 0; key < kSourceKeyCount; ++key) {
                CProduct* holder = GetPexilKeyProduct(key);
                if (!holder || enabled[key] || holder == this || holder->IsController() ||
                    holder == GetTunerProduct())
                    continue;
                UpdateSourceItems(key, false);
                Destroy(holder);
            }
        }
    }

    // 3-5. Defaults, windows, derived settings and revert values.
    ApplyDefaults(false, checkSpeakers);
    GetDiagramView().RedrawDiagram();
    GetModelDocument().UpdateSystemFlags();
    SaveItemRevertValues();

    // 6. Tuner presets in use are shown.
    ShowUsedTunerFolders(*this);

    // 7. The system's IR controller.
    if (!DeletesNothingAfterFetch(*this))
        AskAboutIrController(*this);

    // 8. Loudspeaker comms links.
    if (checkSpeakers && CSpeaker::NeedsMoreSpeakerCommsPorts())
        OfferSlavePatch();

    // 9. A DVD player the product knows of.
    CheckDvdPlayerPresent(*this);
}

