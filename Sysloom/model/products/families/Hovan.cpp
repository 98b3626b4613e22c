/*
 * Keeps a controller's cards, settings image and tuner image in step with its row and with the
 * unit. Fetch parks the tuner's bytes in fetchedTuner and OnFetched moves them into tunerImage
 * before it sets items and cards. PrepareStore copies and merges both images and returns a closure
 * that does the writing. ApplyDefaults derives source and zone settings from the links in the
 * system.
 */
#include "model/products/families/Hovan.h"
#include "model/products/SoftKeyCells.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/ModelDocument.h"
#include "model/products/families/FirstLink.h"
#include "model/products/ModelPrompt.h"
#include "model/products/UiThread.h"
#include "model/products/ProductLink.h"
#include "model/products/SourceTable.h"
#include "model/products/ProductWatch.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <optional>

namespace {

constexpr int kSettingsArea = 2;
constexpr int kTunerArea = 7;

}  // namespace

CHovan::CHovan(const CProductType* type)
    : CSoftKeyModel(type, kImageSize),
      CCardContainer(this),
      CTypeable(this),
      CPresetProduct(this),
      tunerImage(kTunerImageSize)
{
}

// The speakers are released before the base teardown runs, while the speaker table can still be
// walked.
void CHovan::TearDown()
{
    // Every loudspeaker is left without any connection, not just without the
    // links to this product.
    for (auto& place : SpeakerTable())
        for (CProduct* speaker : place)
            if (speaker)
                speaker->GetConnections().DisconnectAll();
    CProduct::TearDown();
}

void CHovan::SetType(const CProductType* newType)
{
    // Setting the same type again must not rebuild the chassis, because removing the cards would
    // take their connectors along.
    if (newType == GetProductType())
        return;
    // The type changes first: AddStandardCards picks the cards by the row role, which is read from
    // the current type.
    CProduct::SetType(newType);
    RemoveAllCards();
    AddStandardCards();
}

bool CHovan::OnInsert()
{
    if (!CProduct::OnInsert())
        return false;
    // A tuner definition or a card that fails with an exception is reported here and refuses the
    // insertion, instead of letting the exception reach the caller.
    try {
        if (HasTunerPart())
            LoadTunerDefinition();
        AddStandardCards();
    } catch (const Util::Exception& error) {
        Util::ReportError(error.GetMessage());
        return false;
    }
    // Needs the standard cards in place, since it renames and removes connectors on one of them.
    NameOpticalInputs();
    GetModelDocument().CheckRoomCorrectionCards(false);
    return true;
}

void CHovan::LoadTunerDefinition()
{
    CItem* root = GetRootItem();
    if (!root)
        return;
    // Stays in force until the function returns, so it covers the whole load. The loaded items are
    // bound to tunerImage, not to the product's own image.
    CItem::CPushForceValid forceValid;
    // The file comes from the data folder only, like every definition file.
    CItem::LoadDefinitionFile(this, "ovl\\HovanTuner.ovl", root, &tunerImage);
}

bool CHovan::OnInserted(int key, Util::String legend)
{
    // Set up before the base hook, which may end with this product destroyed. Once the watch says
    // it is gone, no member may be touched, so the check comes ahead of the row role.
    const CProductWatch watch(this);
    const bool inserted = CProduct::OnInserted(key, legend);
    if (watch.IsGone())
        return false;
    // A fetched unit brings its own settings, so the dialog is for USB rows inserted by hand.
    if (inserted && !IsFetched() && GetRowRole() == HovanRowRole::Usb)
        GetModelPrompt().RunInsertDialog(InsertDialog::HovanUSB, *this);
    return inserted;
}

// Reads the tuner's image and nothing else; a row without a tuner returns at once. A failed read
// ends in a warning and leaves fetchedTuner unset by this call, so the fetch as a whole still
// succeeds.
void CHovan::Fetch(int /*share*/)
{
    if (!HasTunerPart())
        return;
    Util::ReportStep("Reading tuner settings...");
    // The tuner's settings go to a scratch image: a read that fails leaves
    // the tuner image as it was.
    Util::Buffer scratch(tunerImage.size());
    try {
        ReadBuffer(GetProductLink(), kTunerArea, 0, scratch, nullptr);
    } catch (const Util::CancelException&) {
        // A Stop ends the fetch; only a tuner that cannot be read is warned about.
        throw;
    } catch (const Util::Exception& error) {
        Util::ReportWarning((Util::String("Failed to read from tuner: ") + error.GetMessage()).c_str());
        return;
    }
    // The bytes wait here until OnFetched moves them into tunerImage, so the items do not see them
    // halfway through a fetch.
    GetUiThread().RunOnUiThread([&] { fetchedTuner = std::move(scratch); });
}

CProduct::StoreWrites CHovan::PrepareStore(int /*share*/)
{
    // The items write themselves into the images on the user-interface
    // thread; the worker sends copies.
    Util::Buffer tuner;
    // Both images are copied in the same callback, right after the items have written themselves,
    // so the two copies belong to the same moment.
    Util::Buffer image = TakeImageForStore(*this, [&] {
        WriteItemValuesToImage(*this);
        tuner = tunerImage;
    });
    // Only the items that live in each image: the tuner's items hang under
    // the product's root but map onto the tuner image.
    PrepareStoreImage(kSettingsArea, 0, GetRootItem(), image, &GetImage());
    // The tuner's image is merged before anything is written: a tuner that
    // cannot be read is only warned about.
    std::optional<Util::String> tunerFailure;
    if (HasTunerPart()) {
        try {
            CItem* root = GetRootItem();
            PrepareStoreImage(kTunerArea, 0, root ? root->Find("Tuner") : nullptr, tuner, &tunerImage);
        } catch (const Util::CancelException&) {
            throw;
        } catch (const Util::Exception& error) {
            // Kept rather than thrown, so that a tuner failure does not stop the settings image
            // from being stored.
            tunerFailure = error.GetMessage();
        }
    }
    // The closure owns its copies of both images, so later edits to the items do not change what
    // is sent. It also holds this, so the product must outlive it.
    return [this, image = std::move(image), tuner = std::move(tuner), tunerFailure] {
        IProductLink& link = GetProductLink();
        // Outside the try block on purpose: a failure here ends the store, and the tuner is not
        // written after it.
        link.Write(kSettingsArea, 0, image.data(), static_cast<int>(kImageSize), nullptr);
        if (!HasTunerPart())
            return;
        Util::ReportStep("Writing tuner settings...");
        try {
            // Raises the remembered merge failure inside the same try, so it ends in the same
            // warning as a failed write and the unmerged image is not sent.
            if (tunerFailure)
                throw Util::Exception(tunerFailure->c_str());
            link.WriteBuffer(kTunerArea, 0, tuner, nullptr);
        } catch (const Util::CancelException&) {
            throw;
        } catch (const Util::Exception& error) {
            Util::ReportWarning((Util::String("Error writing to tuner: ") + error.GetMessage()).c_str());
        }
    };
}

// Takes over the tuner image, then runs the shared hook between two card updates, and last drops
// cards and fits the speakers.
void CHovan::OnFetched(const Util::String& storedDocument, bool checkSpeakers)
{
    CItem::CPushForceValid forceValid;
    // Empty when the row has no tuner or its read failed; tunerImage then keeps its previous
    // content.
    if (fetchedTuner) {
        tunerImage = std::move(*fetchedTuner);
        fetchedTuner.reset();
    }
    if (CItem* absent = GetItem("Tuner absent"))
        absent->SetValue(HasTunerPart() ? 0 : 1);
    // Run before the shared hook so that the card is there for it, and again afterwards in case
    // the settings byte has changed. When the right card is already fitted, the second call
    // changes nothing.
    UpdateTunerCard();
    CProduct::OnFetched(storedDocument, checkSpeakers);
    UpdateTunerCard();

    // The two rows drop opposite cards: Model2Plain loses Mdi2 and Model2 loses Mdi1. Other roles
    // give null and the loop below does not run.
    const HovanRowRole role = GetRowRole();
    const CCardType* unused = role == HovanRowRole::Model2Plain ? CardRoles::Mdi2()
                              : role == HovanRowRole::Model2    ? CardRoles::Mdi1()
                                                                : nullptr;
    // Repeats in case the card is fitted more than once; a refused removal must break out, or the
    // same card would be found forever.
    while (CCard* card = unused ? FindCard(unused) : nullptr)
        if (!RemoveCard(card, false))
            break;

    if (HasTypeFlag(TypeFlags::RoomCorrection)) {
        GetModelDocument().WarnMissingRoomCorrectionData();
        GetModelDocument().RefreshSpeakerLayout();
    }
    CItem* root = GetRootItem();
    if (CItem* aspect = root ? root->Find("Outputs\\Aspect") : nullptr)
        FitSpeakerAnglesToAspect(aspect->GetValue());
}

void CHovan::ApplyDefaults(bool save, bool updateConnections)
{
    CProduct::ApplyDefaults(save, updateConnections);
    CItem::CPushForceValid forceValid;
    if (save) {
        // Sets "DTS force" for keys whose product is linked to an active digital input: 0 when
        // that product has fixed connectors, 1 otherwise. Keys that fail a test keep their value.
        for (int key = 0; key < kSourceKeyCount; ++key) {
            CProduct* source = GetPexilKeyProduct(key);
            const CConnection* input = FindInputConnection(key, ConnectionKind::AudioMask);
            CItem* folder = GetSourceFolder(key);
            CItem* force = folder ? folder->Find("DTS force") : nullptr;
            if (!force || !input || !source || !(input->GetKind() & ConnectionKind::DigitalAudioMask) ||
                !input->IsConnectedToProduct(source) || !input->IsActive())
                continue;
            force->SetValue(source->HasFixedConnectors() ? 0 : 1);
        }
        if (CItem* dvd = GetItem("Orvane DVD present")) {
            bool present = false;
            ForEachSystemProduct([&present](CProduct& product) {
                // Both flags must sit on the same product. One product with the first flag and
                // another with the second still give 0.
                present = present || (product.GetProductType()->GetFlags() & (TypeFlags::MakersProduct | TypeFlags::DvdPlayer)) == (TypeFlags::MakersProduct | TypeFlags::DvdPlayer);
            });
            dvd->SetValue(present ? 1 : 0);
        }
    }
    ApplyZoneOutputs();
    // Comes after ApplyZoneOutputs, so these models still get their zone values; the items are
    // merely hidden.
    if (GetProductType()->IsHovanModel2() || GetProductType()->IsHovanModel3())
        for (const char* name : {"Zone 3 output", "Zone 3 address", "Zone 2 output", "Zone 2 address"})
            if (CItem* item = GetItem(name))
                item->SetVisible(false);
}

// Gives a zone output 1 when it feeds a loudspeaker or an amplifier that is not an integrated one,
// and 0 for any other linked product. Unconnected outputs leave their item alone. If two connected
// outputs map to the same zone, the later one decides.
void CHovan::ApplyZoneOutputs()
{
    const CCard* zone = FindAnyCard(CardRoles::Zone1(), CardRoles::Zone2());
    if (!zone)
        return;
    for (const CConnection* connector : zone->GetConnections()) {
        if (!connector->IsConnected() || !connector->IsOutput() ||
            !(connector->GetKind() & ConnectionKind::AnalogueAudioMask))
            continue;
        const CProduct* far = FirstLinkedProduct(connector);
        const bool feedsLoudspeakers =
            far && ((far->IsAmplifier() && !far->HasTypeFlag(TypeFlags::IntegratedAmplifier)) ||
                    far->IsSpeaker());
        // A '3' anywhere in the connector's name means zone 3; every other name counts as zone 2.
        const bool zone3 = connector->GetName().find('3') != Util::String::npos;
        if (CItem* item = GetItem(zone3 ? "Zone 3 output" : "Zone 2 output"))
            item->SetValue(feedsLoudspeakers ? 1 : 0);
    }
}
