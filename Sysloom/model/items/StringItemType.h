#pragma once

#include "model/items/ItemType.h"

#include <cstdint>
#include <string_view>

// Plain text: one 8-bit character per byte, at most a maximum length.
class CStringItemType : public CItemType {
public:
    // The maximum length that means "unlimited" in messages.
    static constexpr int32_t kUnlimited = 2147483647;

    CStringItemType(const char* name, int32_t maxLength);
    CStringItemType(const CStringItemType& other) = default;

    bool IsValidText(const Util::String& text, Util::String* error) const override;
    bool IsEqual(const CItemType& other) const override;
    ItemEditorDescription DescribeEditor(bool checkBox) const override;
    CItemType* Clone() const override;

    int32_t GetMaxLength() const { return maxLength; }

    // The "string", "zarscii" and "saneascii" kinds of a type specification.
    static CItemType* FromSpecification(std::string_view keyword, const Util::XMLElement& element,
                                        const char* name);

protected:
    // The length check alone, with its error text.
    bool IsShortEnough(const Util::String& text, Util::String* error) const;

private:
    int32_t maxLength;
};

// Packed text: each character a 6-bit index into the packed-text alphabet.
class CZarsciiItemType : public CStringItemType {
public:
    using CStringItemType::CStringItemType;

    bool IsValidText(const Util::String& text, Util::String* error) const override;
    CItemType* Clone() const override;
};

// Plain text restricted to printable ASCII (0x20 to 0x7E).
class CSaneAsciiItemType : public CStringItemType {
public:
    using CStringItemType::CStringItemType;

    bool IsValidText(const Util::String& text, Util::String* error) const override;
    CItemType* Clone() const override;
};

// A file name: plain text of at most 256 characters with an extra text that
// travels with the type.
class CFilenameItemType : public CStringItemType {
public:
    CFilenameItemType(const char* name, const Util::String& extra);

    CItemType* Clone() const override;

    Util::String GetExtra() const { return extra; }

private:
    Util::String extra;
};
