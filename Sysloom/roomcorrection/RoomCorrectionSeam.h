#pragma once

// Room correction behind the model's seam: the document reaches the records it
// owns (counts, reset, its "tulme" element), the layouts and the missing-data
// check through it, and storing user types the controller's profile directory
// and the profiles themselves.

#include "model/products/ModelRoomCorrection.h"

namespace Tulme {

class CRoomCorrectionSeam : public IModelRoomCorrection {
public:
    // Leaves the profile block as the controller holds it while the block of
    // profiles it would list cannot be written in the same store.
    void BuildDirectory() override;
    // After the settings of a user type: a product that may not take the
    // profiles keeps its own, with a warning; the settings stay stored.
    void StoreProfiles(int progressShare) override;
    int GetMeasurementCount() const override;
    int GetProfileCount() const override;
    void Reset() override;
    void ReadXml(const Util::XMLElement& tulme) override;
    void WriteXml(Util::XHTML::Writer& writer) override;
    void BuildLayouts() override;
    void WarnMissingData() override;
};

// Registers room correction with the model (the program does it at start).
void RegisterModelRoomCorrection();

}  // namespace Tulme
