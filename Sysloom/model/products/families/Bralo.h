#pragma once

// The Bralo video processor: its settings travel as ASCII text at 19200 baud.
// Every value item has a command text: one word for a number ("BRT" sends
// "BRT12"), or one word per value for a choice ("NORMAL MOVIE").

#include "model/products/Product.h"

class CBralo : public CProduct {
public:
    CBralo();

    void Fetch(int share) override;
    StoreWrites PrepareStore(int share) override;
    // Only takes over what the fetch read; the shared hook does not run.
    void OnFetched(const Util::String& storedDocument, bool checkSpeakers) override;
    bool IsSelectableSource() const override { return false; }
    bool OnInsert() override { return CProduct::OnInsert(); }

private:
    // One command a value, each answer judged.
    static void SendStoreCommands(const Util::Vector<Util::String>& commands);
};
