#pragma once

// The Lurvo tuner preamplifiers: a 2048-byte settings image in area 2 and,
// in a controller, the stored system document at area 0, offset 0x14000.

#include "model/products/families/SoftKeyModel.h"

class CLurvo : public CSoftKeyModel<CProduct> {
public:
    explicit CLurvo(const CProductType* type);

    // The model's row has a DAB tuner fitted.
    bool HasDABTuner() const;

    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;
    bool OnInsert() override { return CProduct::OnInsert(); }

private:
    // The first and third models keep tuner-preset bits the program must not
    // take over: the low half of "Frequency" and the high bits of "Waveband".
    void CleanTunerPresets();
};
