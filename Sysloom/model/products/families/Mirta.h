#pragma once

// The Mirta controller: built-in cards by variant, and the setup items that
// follow what its outputs feed.

#include "model/products/families/MirtaFamily.h"

class CMirta : public CMirtaFamily {
public:
    explicit CMirta(const CProductType* type);

    void AddStandardCards() override;
    const CCardType* const* GetAllowedCardTypes() const override;
    // With save: the sources' "Internal" items, the Kestra items of the
    // two-output digital output card, and "Analogue output" from the first
    // linked output that decides it.
    void ApplyDefaults(bool save, bool updateConnections) override;

protected:
    ~CMirta() override = default;
};
