#pragma once

#include "foundation/String.h"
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
    static CItemType* FromSpecification(const Util::XMLElement& element, const char* name, bool dynamic);

private:
    int32_t length;
};

// True when text begins with "0x" in either case.
bool HasHexPrefix(const Util::String& text);
// Parses "0x" followed by exactly 2 * count hexadecimal digits (any case of
// the prefix and digits) into bytes; false for any other text.
bool ParseHexBytes(const Util::String& text, unsigned char* bytes, int32_t count);
