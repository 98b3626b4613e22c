/*
 * Fits a controller with the required cards of its firmware generation and keeps several of its
 * items in step with the connected products. Construction adds the cards still lacking; a later
 * insertion of an unfetched product either rebuilds the card set of the first product or opens a
 * dialog. Storing has two stages: PrepareStore fills the image from the items, and the function it
 * returns sends that image later without touching the items. After a fetch, unused presets go back
 * to their defaults.
 */
#include "model/products/families/Tavin.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "foundation/Progress.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/SoftKeyCells.h"
#include "model/products/SourceKeys.h"
#include "model/products/ProductWatch.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <utility>
#include <vector>

namespace {

constexpr int kTavinPresetFolders = 20;

CItem* FindTavinItem(const CProduct& product, const char* path)
{
    CItem* root = product.GetRootItem();
    return root ? root->Find(path) : nullptr;
}

// Whether some product of the system that is not a loudspeaker is one of the
// maker's DVD players.
bool SystemHasMakersDvdPlayer()
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (!(*it)->IsSpeaker() && (*it)->HasTypeFlag(TypeFlags::MakersProduct) && (*it)->HasTypeFlag(TypeFlags::DvdPlayer))
            return true;
    return false;
}

}  // namespace

CTavin::CTavin(const CProductType* type)
    : CProduct(type, kImageSize), CCardInsertable(this), CTypeable(this), CPresetProduct(this)
{
    if (GetRootItem()) {
        AddStandardCards();
        GetModelDocument().CheckRoomCorrectionCards(false);
    }
}

void CTavin::AddStandardCards()
{
    // Two passes over the same list put every required first-layer card in before the first
    // second-layer one, whatever the order of the catalogue. The FindCard test lets this run again
    // without adding a card twice.
    for (const bool secondLayer : {false, true}) {
        for (const CCardType* const* entry = GetAllowedCardTypes(); entry && *entry; ++entry) {
            const std::uint32_t flags = GetCardFlags(*entry);
            if (((flags & CardTypeFlags::SecondLayer) != 0) == secondLayer && (flags & CardTypeFlags::Required) && !FindCard(*entry))
                AddCard(*entry, -1);
        }
    }
}

const CCardType* const* CTavin::GetAllowedCardTypes() const
{
    if (IsTavinV6())
        return TavinV6CardTypes();
    if (IsTavinV8())
        return TavinV8CardTypes();
    return TavinCardTypes();
}

std::uint32_t CTavin::GetCardFlags(const CCardType* type) const
{
    return type ? CardRoles::TavinCardFlags(type, IsTavinV6() || IsTavinV8()) : 0;
}

void CTavin::UpdateSourceItems(bool write)
{
    if (!write)
        return;
    CItem::CPushForceValid forceValid;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        CItem* folder = GetSourceFolder(key);
        CItem* dtsForce = folder ? folder->Find("DTS force") : nullptr;
        CProduct* source = GetPexilKeyProduct(key);
        // The item is written only for a key whose product is joined to it by an active digital
        // audio connection; for any other key it keeps its present value rather than going to 0.
        const CConnection* input = FindInputConnection(key, ConnectionKind::AudioMask);
        if (!dtsForce || !source || !input || !input->IsDigitalAudioKind() || !input->IsConnectedToProduct(source) ||
            !input->IsActive())
            continue;
        dtsForce->SetValue(source->HasFixedConnectors() ? 0 : 1);
    }
    CItem* root = GetRootItem();
    CItem* firstFolder = root ? root->GetFirstChild() : nullptr;
    if (CItem* present = firstFolder ? firstFolder->Find("Orvane DVD present") : nullptr)
        present->SetValue(SystemHasMakersDvdPlayer() ? 1 : 0);
}

void CTavin::EnableTessaroMenu()
{
    if (CItem* menu = FindTavinItem(*this, "Setup\\Tessaro menu"))
        menu->SetValue(1);
}

void CTavin::ApplyDefaults(bool save, bool updateConnections)
{
    CProduct::ApplyDefaults(save, updateConnections);
    UpdateSourceItems(save);
}

void CTavin::Fetch(int /*share*/)
{
}

CProduct::StoreWrites CTavin::PrepareStore(int share)
{
    // The items write into the image on the user-interface thread; the
    // worker sends a copy.
    Util::Buffer image = TakeImageForStore(*this, [this] { WriteItemValuesToImage(*this); });
    PrepareStoreImage(kSettingsArea, 0, GetRootItem(), image);
    // Half of this product's share is added to the last percentage, so 40 with a share of 20 gives
    // 50. The worker captures the figure and reports the same one once the write is done.
    const unsigned progress = Util::GetProgressReporter().GetLastPercent() + static_cast<unsigned>(share / 2);
    Util::ReportProgress(progress, 100);
    image.resize(kImageSize);
    return [image = std::move(image), progress] {
        GetProductLink().WriteBuffer(kSettingsArea, 0, image, nullptr);
        Util::ReportProgress(progress, 100);
    };
}

void CTavin::OnFetched(const Util::String& storedDocument, bool checkSpeakers)
{
    CProduct::OnFetched(storedDocument, checkSpeakers);
    CItem::CPushForceValid forceValid;
    if (CItem* aspect = FindTavinItem(*this, "Outputs\\Aspect"))
        FitSpeakerAnglesToAspect(aspect->GetValue());
    IModelDocument& document = GetModelDocument();
    document.WarnMissingRoomCorrectionData();
    document.RefreshSpeakerLayout();
    for (int position = 0; position < kTavinPresetFolders && position < GetPresetCount(); ++position) {
        CFolderItem* preset = GetPreset(position);
        CItem* used = preset ? preset->Find("Used") : nullptr;
        // Only a preset whose "Used" item exists and reads 0 is reset; one without that item is
        // left alone.
        if (!used || used->GetValue() != 0)
            continue;
        for (CItem* item = preset->GetFirstChild(); item; item = item->GetNextSibling())
            item->RestoreDefault();
    }
    EnableTessaroMenu();
}

bool CTavin::OnCreated()
{
    // The menu item is set even when the base class answers false; its answer is passed on
    // unchanged.
    const bool created = CProduct::OnCreated();
    EnableTessaroMenu();
    return created;
}

bool CTavin::OnInserted(int key, Util::String legend)
{
    // The base insertion can end with this product gone, so the watch is set up before it and
    // asked before any member is used again.
    const CProductWatch watch(this);
    const bool inserted = CProduct::OnInserted(key, std::move(legend));
    if (watch.IsGone())
        return false;
    if (!inserted || IsFetched())
        return inserted;
    if (IsTavinV6() || IsTavinV8()) {
        // The cards are fitted on the first product of the system, which need not be this one;
        // nothing happens if it is of another class.
        if (auto* first = dynamic_cast<CTavin*>(GetFirstProduct()))
            first->FitGenerationCards();
    } else {
        GetModelPrompt().RunInsertDialog(InsertDialog::Tavin, *this);
    }
    return inserted;
}

void CTavin::FitGenerationCards()
{
    // A removal may take dependent cards with it.
    for (int i = GetCardCount(); i-- > 0;) {
        // The index can lie beyond the end after a removal. With six cards, if removing card 5
        // takes two others along, three remain: indices 4 and 3 are skipped and the walk goes on
        // at 2.
        if (i >= GetCardCount())
            continue;
        CCard* card = GetCard(i);
        if (!(GetCardFlags(card->GetType()) & CardTypeFlags::Required))
            RemoveCard(card, true);
    }
    using namespace CardRoles;
    // Each pair is a card type and the instance number under which it is looked up and added. The
    // list is built after the removals, so the Slot11b test below sees only what they left, and
    // Slot11a is not added beside it.
    std::vector<std::pair<const CCardType*, int>> wanted = {{Dsp37(), 0}, {Analogue96Tavin(), 0}, {Dsp52(), 4}};
    if (IsTavinV8()) {
        wanted.push_back({Slot11b(), 0});
        wanted.push_back({Digital66(), 0});
    } else if (!FindCard(Slot11b())) {
        wanted.push_back({Slot11a(), 0});
    }
    for (const auto& [type, instance] : wanted)
        if (!FindCard(type, instance))
            AddCard(type, instance);
}
