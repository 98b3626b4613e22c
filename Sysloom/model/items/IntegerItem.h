#pragma once

#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"

#include <cstdint>

// A setting that holds one number of an integer type, stored least
// significant bit first or, for 16- and 32-bit fields, most significant byte
// first, and sign-extended when the type's range is signed.
class CIntegerItem : public CItem {
public:
    CIntegerItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
                 CItem* parent, CItemType* type, const TemplateInstance* instance);
    CIntegerItem(const CIntegerItem& other) = default;

    bool Validate() override;
    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool IsVisible() override;
    bool ReadFromImage() override;
    bool WriteToImage() override;
    void SaveRevertValue() override;
    void Revert() override;
    void SetRevertText(const Util::String& text) override;
    // The text of the revert value, made when asked for.
    Util::String GetRevertText() const override;
    void SaveDefault() override;
    void RestoreDefault() override;
    Util::String GetDefaultText() const override;
    Util::String GetTooltip() override;
    void SetValue(int32_t value) override;
    void SetText(const Util::String& text) override;
    bool IsModified() override;
    int32_t GetValue() const override;
    Util::String GetText() const override;
    Util::String GetRawText() const override;
    void SetRawText(const Util::String& text) override;
    int GetImageIndex() override;
    InitialText SetInitialText(const Util::String& text) override;
    void AddToReport(Util::XHTML::Writer& writer) override;
    CIntegerItem* AsInteger() override { return this; }

    // The item's type as an integer type.
    CIntegerItemType* GetIntegerType() const;
    bool IsUndefined() const;
    void SetUndefined();
    void SetToMaximum();
    // Back to the default value, written and saved as the default.
    void ResetValue();
    bool IsMsbFirst() const { return msbFirst; }

protected:
    // As above, and hands back the type the item's type resolved to, so that a
    // derived item starts from it instead of resolving a dynamic type again.
    CIntegerItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                 CItemType* type, const TemplateInstance* instance, CItemType** resolved);

    // Reports when the item's bits cannot hold the range of its type, integerType.
    void CheckRangeFitsBits(const CIntegerItemType& integerType);

    int32_t value = 0;
    int32_t defaultValue = 0;
    int32_t revertValue = 0;
    bool msbFirst = false;

private:
    const CIntegerItemType& Type() const;
    static const CIntegerItemType& IntegerTypeOf(CItemType* itemType);
};
