#pragma once

#include "model/items/BinaryItemType.h"
#include "model/items/Item.h"

#include <cstdint>

// A setting of raw bytes, shown as text when every byte is printable ASCII and
// as hexadecimal otherwise.
class CBinaryItem : public CItem {
public:
    CBinaryItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                CItemType* type, const TemplateInstance* instance);
    CBinaryItem(const CBinaryItem& other) = default;

    bool Validate() override;
    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool ReadFromImage() override;
    bool WriteToImage() override;
    Util::String GetTooltip() override;
    void SetText(const Util::String& text) override;
    Util::String GetText() const override;
    Util::String GetRawText() const override;
    // "0x" and two hexadecimal digits per byte; a text that is short or holds
    // anything else is refused and leaves the item unchanged.
    void SetRawText(const Util::String& text) override;
    int GetImageIndex() override;
    void SetType(CItemType* type) override;
    CBinaryItem* AsBinary() override { return this; }

    // Copies the type's byte length of bytes into the item and writes them.
    void SetBytes(const unsigned char* bytes);
    const Util::Buffer& GetBytes() const;

private:
    int32_t GetLength() const;
    // Brings the bytes to the current type's length (new bytes zero).
    void FitToType() const;
    // The bytes as they fill the item's fields (total bits / 8 of them).
    void FitToFields();

    mutable Util::Buffer bytes;
};
