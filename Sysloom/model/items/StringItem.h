#pragma once

#include "model/items/Item.h"
#include "model/items/StringItemType.h"

#include <string_view>

// A text setting stored as one 8-bit character per byte, padded with spaces
// to the length of its fields. CZarsciiItem and CSaneAsciiItem store the same
// text packed or restricted to printable ASCII.
class CStringItem : public CItem {
public:
    CStringItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                CItemType* type, const TemplateInstance* instance);
    CStringItem(const CStringItem& other) = default;

    bool Validate() override;
    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool ReadFromImage() override;
    bool WriteToImage() override;
    Util::String GetTooltip() override;
    void SetText(const Util::String& text) override;
    Util::String GetText() const override;
    Util::String GetRawText() const override;
    void SetRawText(const Util::String& text) override;
    int GetImageIndex() override;
    CStringItem* AsStringItem() override { return this; }

    // The maximum length of the item's type (unlimited without a text type).
    int32_t GetMaxLength() const;
    // The text a field holds: the blanks after it are the field's padding
    // (what WriteToImage fills the field with), not the text's; those before
    // it are the text's own.
    static Util::String WithoutPadding(std::string_view stored);

protected:
    // How the kind keeps its text in the image; decides the length check made
    // when the item is built.
    enum class Storage { Plain, Restricted, Packed };

    CStringItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                CItemType* type, const TemplateInstance* instance, Storage storage);

    Util::String text;

private:
    void CheckLengthFitsBits(Storage storage);
};

class CZarsciiItem : public CStringItem {
public:
    CZarsciiItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                 CItemType* type, const TemplateInstance* instance);
    CZarsciiItem(const CZarsciiItem& other) = default;

    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
    bool ReadFromImage() override;
    bool WriteToImage() override;
    Util::String GetRawText() const override;

private:
    // The characters that the packed fields hold: the type's maximum length,
    // but no more groups than the fields have room for.
    int StoredCharacterCount() const;
};

class CSaneAsciiItem : public CStringItem {
public:
    CSaneAsciiItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                   CItemType* type, const TemplateInstance* instance);
    CSaneAsciiItem(const CSaneAsciiItem& other) = default;

    CItem* Clone() const override;
    CItem* CloneInto(std::pmr::memory_resource& memory) const override { return CopyInto(memory, *this); }
};

// A plain text item of at most 256 characters with an icon of its own. Its
// copy is a plain text item.
class CFilenameItem : public CStringItem {
public:
    CFilenameItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                  CItemType* type, const TemplateInstance* instance);

    CItem* Clone() const override;
    int GetImageIndex() override;
};
