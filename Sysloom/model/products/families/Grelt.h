#pragma once

// The Grelt family (the Ombrel included): a 2560-byte settings image in area 0
// at 0xF8000 and, in a controller, the stored system document at 0xFA000.
// Units that are not module variants know fewer audio applications.

#include "model/products/families/SoftKeyModel.h"

class CGrelt : public CSoftKeyModel<CProduct> {
public:
    explicit CGrelt(const CProductType* type);

    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    // Takes over the fetch and learns whether the unit is a module variant;
    // the shared hook does not run.
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;

    bool IsGreltModuleVariant() const override { return moduleVariant; }

    // True until a fetch says otherwise.
    bool moduleVariant = true;

private:
    // "Audio\Application" as a unit without the module stores it.
    void CorrectApplication();
};
