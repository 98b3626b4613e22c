#pragma once

// The Sorvek controller: built-in cards by firmware, and the setup items that
// follow what its outputs feed, as the Mirta's.

#include "model/products/families/MirtaFamily.h"

class CSorvek : public CMirtaFamily {
public:
    explicit CSorvek(const CProductType* type);

    void AddStandardCards() override;
    const CCardType* const* GetAllowedCardTypes() const override;
    void ApplyDefaults(bool save, bool updateConnections) override;

protected:
    ~CSorvek() override = default;
};
