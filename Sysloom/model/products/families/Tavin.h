#pragma once

// The modular surround controller whose cards sit in a row of 28 numbered
// slots. Three firmware generations share the class: the firmware-6 and
// firmware-8 rows and the older rows. Its cards are placed by the burst-mode
// allocation, it brings the cards of its generation, keeps user types, a
// stored system document and DSP presets, and keeps a few items in step with
// the rest of the system.

#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "model/system/CardInsertable.h"

class CTavin : public CProduct, public CCardInsertable, public CTypeable, public CPresetProduct {
public:
    static constexpr std::size_t kImageSize = 1024;
    static constexpr int kSettingsArea = 2;

    explicit CTavin(const CProductType* type);

    // --- cards ---
    // The required cards of the generation not fitted yet: first-layer rows
    // first, then second-layer ones.
    void AddStandardCards() override;
    const CCardType* const* GetAllowedCardTypes() const override;
    // The firmware-6 and -8 generations hold the two DSP cards at fixed slots
    // of the second layer; the catalogue rows themselves stay as they are.
    std::uint32_t GetCardFlags(const CCardType* type) const override;
    // The burst-mode allocation: the burst group centred in the row, moved
    // one slot further from the centre at each attempt (0, +1, -1, +2, ...)
    // until every card fits or its first slot leaves 8 to 20.
    bool AllocateSlots(SlotMap& map) override;
    // The first burst slot of an attempt (from 1) for a burst group width.
    static int FirstBurstSlot(int attempt, int groupWidth);

    // --- items that follow the system ---
    using CProduct::UpdateSourceItems;
    // With write: each source's "DTS force" follows an active digital link
    // from its product, and "Orvane DVD present" whether the system holds a
    // DVD player of the maker's.
    virtual void UpdateSourceItems(bool write);
    // "Setup\Tessaro menu" becomes 1.
    void EnableTessaroMenu();

    // --- product hooks ---
    void ApplyDefaults(bool save, bool updateConnections) override;
    // The settings arrive as user types: nothing of its own to read.
    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;
    bool OnCreated() override;
    bool OnInserted(int key, Util::String legend) override;

protected:
    ~CTavin() override = default;

private:
    // The firmware-6 and -8 insertion: the removable cards are replaced by
    // the generation's set.
    void FitGenerationCards();
};
