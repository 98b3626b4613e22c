#pragma once

// The Falvo family (the Istrel included): a Quenra whose unit holds an
// internal tuner, shown in the system as a product of its own (the tuner
// part, on the Falvo's audio input 8), and that keeps the stored system
// document at area 0, offset 0xFA000 when it is the controller.

#include "model/products/families/Quenra.h"
#include "model/products/families/SoftKeyModel.h"

class CFalvo : public CSoftKeyModel<CQuenra> {
public:
    explicit CFalvo(const CProductType* type);

    StoreWrites PrepareStore(int share) override;
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;
    bool OnInserted(int key, Util::String legend) override;
    // The shared defaults; a Falvo without its tuner part gets one.
    void ApplyDefaults(bool save, bool updateConnections) override;
    bool OnInsert() override { return CProduct::OnInsert(); }

    CProduct* GetTunerProduct() const override { return tunerPart; }
    // Makes the product the tuner part; with deletePrevious another tuner
    // part is destroyed first. Null only clears the link.
    void SetTunerProduct(CProduct* product, bool deletePrevious) override;

protected:
    bool FetchesWithProgress() const override { return true; }
    void TearDown() override;

private:
    // The fetched unit's application type; throws when it does not fit the
    // Falvo's place in the system, or cancels at the user's answer.
    int CheckFetchedApplication();
    void RemoveSurroundSpeakers(int application);
    void AssignTunerSource();
    void FitSpeakersToApplication(int application);

    CProduct* tunerPart = nullptr;
};
