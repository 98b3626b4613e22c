#pragma once

// A model class with soft keys: the class's product part with the soft-key
// view built right after it (and destroyed before it), answering the
// product's soft-key hooks from that view.

#include "model/products/Product.h"
#include "model/products/SoftButtons.h"

#include <utility>

template <class Base>
class CSoftKeyModel : public Base, public CSoftButtons {
public:
    bool HasSoftKeys() const override { return GetRowCount() > 0; }
    Util::String GetSoftKeyLabel(int key) const override { return GetLabel(key); }
    void SetSoftKeyLabel(int key, const Util::String& label) override { SetLabel(key, label); }
    int CountSoftKeyCells() const override { return GetRowCount() * kCellsPerRow; }
    bool IsSoftKeySourceEnabled(int key) const override { return IsSourceEnabled(key); }
    void SetSoftKeySourceEnabled(int key, bool enabled) override { SetSourceEnabled(key, enabled); }
    void RemoveSoftKeySources(int key) override { RemoveSourceKeys(key); }
    void EnsureSoftKeySource(int key) override { EnsureSourceKey(key); }
    void ResetSoftKeys() override { ResetKeys(); }

protected:
    template <class... Args>
    explicit CSoftKeyModel(Args&&... args) : Base(std::forward<Args>(args)...), CSoftButtons(this)
    {
    }
};
