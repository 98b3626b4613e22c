#pragma once

// The Kemro and Jultz models, which behave alike: a 1024-byte settings image
// in area 2 guarded by two checksums, written without a merge and without a
// stored system document.

#include "model/products/Product.h"

class CKemro : public CProduct {
public:
    explicit CKemro(const CProductType* type);

    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    // Replaces the shared defaults: the key folders follow the system's keys
    // (another product) or their own "Enabled" items (the controller).
    void ApplyDefaults(bool save, bool updateConnections) override;
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override
    {
        CProduct::OnFetched(storedDocument, checkSpeakers);
    }
    bool OnInsert() override { return CProduct::OnInsert(); }

    // The lowest byte any value item of the folder (and its sub-folders)
    // starts at; false when it holds none.
    static bool FindLowestAddress(CItem* folder, int& start);
    // Sets the checksum item to the byte that makes the folder's bytes up to
    // it add up to 0; length > 0 demands a run of exactly that many bytes.
    // Nothing changes when the item or run does not fit the image.
    void SetChecksum(CItem* folder, CItem* checksum, int length = 0);
    // The negated 8-bit sum of count image bytes from start.
    std::uint8_t GetChecksum(int start, int count);

protected:
    void TearDown() override;

private:
    void SetChecksums();
};

class CJultz : public CKemro {
public:
    explicit CJultz(const CProductType* type) : CKemro(type) {}
};
