#pragma once

#include "model/items/Item.h"
#include "model/items/ItemType.h"

#include <cstdint>

// A fixed number of raw bytes.
class CBinaryItemType : public CItemType {
public:
    // The length of a specification that gives none; no item may use it.
    static constexpr int32_t kLengthNotGiven = 2147483647;

    CBinaryItemType(const char* name, int32_t length);
    CBinaryItemType(const CBinaryItemType& other) = default;

    // Accepts a text of at most the byte length, or "0x" followed by exactly
    // two hexadecimal digits per byte.
    bool IsValidText(const Util::String& text, Util::String* error) const override;
    bool IsEqual(const CItemType& other) const override;
    // Binary items have no in-place editor.
    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;

    int32_t GetLength() const { return length; }

    // The "binary" kind of a type specification; a dynamic one has length 0.
    static CItemType* FromSpecification(const Util::XMLElement& element, const Util::String& name, bool dynamic);

private:
    int32_t length;
};

// A setting of raw bytes, shown as text when every byte is printable ASCII and
// as hexadecimal otherwise.
class CBinaryItem : public CItem {
public:
    CBinaryItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                CItemType* type, const TemplateInstance* instance);
    CBinaryItem(const CBinaryItem& other) = default;

    bool Validate() override;
    CItem* Clone() const override;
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

// Parses "0x" followed by exactly 2 * count hexadecimal digits (any case of
// the prefix and digits) into bytes; false for any other text.
bool ParseHexBytes(const Util::String& text, unsigned char* bytes, int32_t count);
