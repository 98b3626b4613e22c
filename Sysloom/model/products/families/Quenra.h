#pragma once

// The Quenra family: a 2560-byte settings image in area 0 at 0xF8000. The
// Mavet and the Falvo build on it.

#include "model/products/Product.h"

class CQuenra : public CProduct {
public:
    explicit CQuenra(const CProductType* type);

    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    bool OnInsert() override { return CProduct::OnInsert(); }

protected:
    // Whether the settings read fills the operation's progress.
    virtual bool FetchesWithProgress() const { return false; }
};

class CMavet : public CQuenra {
public:
    explicit CMavet(const CProductType* type) : CQuenra(type) {}

protected:
    bool FetchesWithProgress() const override { return true; }
};
