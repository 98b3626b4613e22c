#pragma once

// The Hovan family of controllers: a fixed chassis of cards chosen by the
// row, user types and a stored system document, DSP presets and soft keys,
// and, in the rows that carry one, a tuner sub-device with its own settings
// image (area 7) and definition file, whose items hang under the product's
// own in the folder "Tuner".

#include "catalogues/Roles.h"
#include "model/products/PresetProduct.h"
#include "model/products/families/SoftKeyModel.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"

#include <optional>

class CHovan : public CSoftKeyModel<CProduct>, public CCardContainer, public CTypeable, public CPresetProduct {
public:
    static constexpr std::size_t kImageSize = 2048;
    static constexpr std::size_t kTunerImageSize = 2048;

    explicit CHovan(const CProductType* type);

    HovanRowRole GetRowRole() const { return ProductRoles::HovanRoleOf(GetProductType()); }
    // The row carries the tuner sub-device.
    bool HasTunerPart() const { return GetProductType()->HasTuner(); }
    Util::Buffer& GetTunerImage() { return tunerImage; }

    // --- cards ---
    const CCardType* const* GetAllowedCardTypes() const override;
    void AddStandardCards() override;
    bool AddCard(const CCardType* type, int instance, CCard** out = nullptr) override;
    // The USB rows fit the tuner card their settings name.
    void UpdateTunerCard();

    // --- the product ---
    void SetType(const CProductType* newType) override;
    bool OnInsert() override;
    bool OnInserted(int key, Util::String legend) override;
    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;
    void ApplyDefaults(bool save, bool updateConnections) override;

    // --- presets ---
    void ApplyPresetDefaults(bool fresh) override { ApplyUserPresetDefaults(fresh); }

protected:
    void TearDown() override;

private:
    void LoadTunerDefinition();
    // Names the optical inputs of the first digital input card as the row's
    // back panel does; the rows other than the second model have none of 24 on.
    void NameOpticalInputs();
    void ApplyZoneOutputs();

    Util::Buffer tunerImage;
    // What the last fetch read from the tuner, until OnFetched takes it.
    std::optional<Util::Buffer> fetchedTuner;
};
