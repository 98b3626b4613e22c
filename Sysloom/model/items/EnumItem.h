#pragma once

#include "model/items/EnumItemType.h"
#include "model/items/IntegerItem.h"

// A setting that holds one of its type's choice values and shows it by the
// choice's name. A value outside the choices reads as the first choice.
class CEnumItem : public CIntegerItem {
public:
    CEnumItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
              CItemType* type, const TemplateInstance* instance);
    CEnumItem(const CEnumItem& other) = default;

    bool Validate() override;
    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool IsVisible() override;
    bool ReadFromImage() override;
    bool WriteToImage() override;
    void SetRevertText(const Util::String& text) override;
    Util::String GetTooltip() override;
    bool IsWritable() override;
    void SetValue(int32_t value) override;
    void SetText(const Util::String& text) override;
    bool IsModified() override;
    int32_t GetValue() const override;
    Util::String GetText() const override;
    int GetImageIndex() override;
    InitialText SetInitialText(const Util::String& text) override;
    // The decimal value, then the choice's name as a comment.
    void AddToReport(Util::XHTML::Writer& writer) override;
    CEnumItem* AsEnum() override { return this; }

    // The item's type as an enumeration type, or null.
    CEnumItemType* GetEnumType() const;
    // The index of the choice of the current value, or -1.
    int GetChoiceIndex() const;
    // Stores the value of the choice at index, without validation.
    void SetByIndex(int index);
    // SetValue with the low byte of value.
    void SetByteValue(int32_t value);
    // The choice with the largest value (the first of equal ones).
    void SelectHighestChoice();

protected:
    int GetChoiceCount() const;
    // The first choice's value, 0 without choices.
    int32_t GetFirstChoiceValue() const;
    bool IsChoiceValue(int32_t value) const;
    bool HasDynamicType() const;

private:
    // The type the item's type resolved to as the integer item was made.
    struct ResolvedType {
        CItemType* type = nullptr;
    };
    CEnumItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
              CItemType* type, const TemplateInstance* instance, ResolvedType&& resolved);

    static int32_t FirstChoiceValueOf(const CEnumItemType* enumType);
    // Lets a single address without a length take the bits the choices need;
    // reports when the fields are too narrow for the largest choice value.
    void CheckChoicesFitBits(const CEnumItemType* enumType, int32_t largest);
};

// A two-choice setting: true exactly when the stored value is 1, or, for a
// computed item, when its condition holds.
class CBoolItem : public CEnumItem {
public:
    CBoolItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
              CItemType* type, const TemplateInstance* instance);
    CBoolItem(const CBoolItem& other) = default;

    bool CheckReferences() override;
    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    Util::String GetTooltip() override;
    int32_t GetValue() const override;
    Util::String GetText() const override;
    int GetImageIndex() override;
    CBoolItem* AsBool() override { return this; }

private:
    // The condition of a computed item: the first child of its element.
    Util::XMLElement GetComputingCondition() const;
};
