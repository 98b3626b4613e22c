#pragma once

// The Vexa controller: a fixed set of built-in cards, and "Analogue output"
// from whatever its first linked output feeds.

#include "model/products/families/MirtaFamily.h"

class CVexa : public CMirtaFamily {
public:
    explicit CVexa(const CProductType* type);

    void AddStandardCards() override;
    const CCardType* const* GetAllowedCardTypes() const override;
    // With save: the sources' "Internal" items, then "Analogue output" from
    // the first linked output of any kind, with the tone menus following it.
    void ApplyDefaults(bool save, bool updateConnections) override;

protected:
    ~CVexa() override = default;
};
