#pragma once

#include "foundation/Exception.h"
#include "foundation/String.h"
#include "foundation/Tree.h"
#include "foundation/Vector.h"
#include "foundation/XHTML.h"
#include "model/items/ItemEditor.h"
#include "foundation/XML.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <span>
#include <typeinfo>
#include <vector>

class CItemType;
class IItemProduct;
class CFolderItem;
class COptionalFolderItem;
class CIntegerItem;
class CEnumItem;
class CBoolItem;
class CStringItem;
class CBinaryItem;

// A setting: a named node of the item tree whose value lives in bit fields of
// the owning product's settings image. Each value kind derives from it.
class CItem : public Util::Tree<CItem> {
public:
    // One bit field of the image: bits byte * 8 + bit up to byte * 8 + bit + length - 1.
    struct Address {
        int32_t byte = 0;
        int32_t bit = 0;
        int32_t length = 0;
    };

    // An item's bit fields. Nearly every item has one: it is held in the
    // item itself, so that making or copying an item allocates nothing for
    // it; two or more are held in a vector.
    class AddressList {
    public:
        AddressList() = default;
        // The vector is copied only when it is in use: a load copies every
        // item it makes, nearly all with one field.
        AddressList(const AddressList& other) : count(other.count), one(other.one)
        {
            if (count > 1)
                many = other.many;
        }
        AddressList& operator=(const AddressList&) = default;

        std::size_t size() const { return count; }
        // Grows the list to n fields, the new ones zero.
        void GrowTo(std::size_t n);
        std::span<Address> All() { return count > 1 ? std::span<Address>(many) : std::span<Address>(&one, count); }
        std::span<const Address> All() const
        {
            return count > 1 ? std::span<const Address>(many) : std::span<const Address>(&one, count);
        }
        // An index past the end is refused as a vector's is.
        Address& operator[](std::size_t index) { return All()[Checked(index)]; }
        const Address& operator[](std::size_t index) const { return All()[Checked(index)]; }

    private:
        std::size_t Checked(std::size_t index) const
        {
            if (index >= count)
                WinUtil::InvalidParameterHandler(nullptr, nullptr, nullptr, 0);
            return index;
        }

        std::size_t count = 0;
        Address one;
        std::vector<Address> many;
    };

    // A text substitution of a template instance: "$name" in an initial text
    // becomes value.
    struct SubstitutionPair {
        Util::String name;
        Util::String value;
    };

    // The template instance whose content is being loaded: its substitutions
    // and the byte offset added to every address inside it.
    struct TemplateInstance {
        Util::Vector<SubstitutionPair> pairs;
        int32_t base = 0;
    };

    // Switches the process-wide force-valid flag off for its lifetime and then
    // restores it. The flag argument is kept and has no effect.
    class CPushForceValid {
    public:
        explicit CPushForceValid(bool flag = false);
        virtual ~CPushForceValid();
        CPushForceValid(const CPushForceValid&) = delete;
        CPushForceValid& operator=(const CPushForceValid&) = delete;

    private:
        bool flag;
        bool saved;
    };

    // Switches the force-valid flag on for its lifetime and then restores it.
    class CForceValidOn {
    public:
        CForceValidOn() : saved(SetForceValid(true)) {}
        ~CForceValidOn() { SetForceValid(saved); }
        CForceValidOn(const CForceValidOn&) = delete;
        CForceValidOn& operator=(const CForceValidOn&) = delete;

    private:
        bool saved;
    };

    // An item made in code: internal, no addresses, the default type, the
    // shared empty image and no product.
    explicit CItem(const char* name);

    // An item of a definition file: appended to the parent, its fields read
    // from the element and its "address" children parsed. It becomes the
    // product's root item when the product has none.
    CItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element,
          CItem* parent, CItemType* type, const TemplateInstance* instance);

    // Copies every field; the copy is a tree node of its own without parent,
    // children or siblings.
    CItem(const CItem& other);
    CItem& operator=(const CItem&) = delete;

    // A copy (as Clone makes it) that belongs to product, keeps its bits in
    // image and has type, which must be equal to the item's own.
    CItem* CloneFor(IItemProduct* product, Util::Buffer* image, CItemType* type) const;

    // Deletes the item's children with it, and leaves its parent first when
    // it is still linked there (as when a kind's constructor throws).
    ~CItem() override;

    // --- operations every kind implements or may override ---
    virtual bool Validate() = 0;
    virtual bool CheckReferences();
    virtual CItem* Clone() const = 0;
    // A copy as Clone makes it, made in memory, which must outlive it (it is
    // destroyed, not deleted); null when only Clone can copy the item.
    virtual CItem* CloneInto(std::pmr::memory_resource& memory) const;
    virtual bool IsVisible();
    virtual bool ReadFromImage() = 0;
    virtual bool WriteToImage() = 0;
    virtual void SaveRevertValue();
    virtual void Revert();
    virtual void SetRevertText(const Util::String& text);
    virtual Util::String GetRevertText() const { return revertText; }
    virtual void SetDefaultText(const Util::String& text);
    virtual void SaveDefault();
    virtual void RestoreDefault();
    virtual Util::String GetDefaultText() const;
    virtual Util::String GetTooltip();
    virtual bool IsWritable();
    virtual void SetValue(int32_t value);
    virtual void SetText(const Util::String& text) = 0;
    virtual bool IsModified();
    virtual int32_t GetValue() const;
    virtual Util::String GetText() const = 0;
    virtual Util::String GetRawText() const = 0;
    virtual void SetRawText(const Util::String& text) = 0;
    virtual bool EndEdit(IItemEditor& editor);
    virtual void UpdateEditor(IItemEditor& editor);
    virtual int GetImageIndex() = 0;
    virtual void SetType(CItemType* type);
    // What an item made of a text given to SetInitialText: its value now
    // (Taken; a text of blanks or none sets nothing but a text setting's
    // value, which it is as any other text is), the value it had
    // (Refused), the nearest value the item allows (Clamped), or the number
    // the text begins with, what follows it ignored (TakenInPart).
    enum class InitialText { Taken, Refused, Clamped, TakenInPart };
    virtual InitialText SetInitialText(const Util::String& text);
    // Writes GetText as escaped text into the writer's current element.
    virtual void AddToReport(Util::XHTML::Writer& writer);

    // --- kinds (null when the item is of another kind) ---
    virtual CFolderItem* AsFolder() { return nullptr; }
    virtual COptionalFolderItem* AsOptionalFolder() { return nullptr; }
    virtual CIntegerItem* AsInteger() { return nullptr; }
    virtual CEnumItem* AsEnum() { return nullptr; }
    virtual CBoolItem* AsBool() { return nullptr; }
    virtual CStringItem* AsStringItem() { return nullptr; }
    virtual CBinaryItem* AsBinary() { return nullptr; }
    // True only for the two folder classes themselves.
    virtual bool IsFolder() const { return false; }

    // --- addresses and bits ---
    void AddAddress(const Address& address, int index);
    Address GetAddress(int index) const;
    int GetAddressCount() const { return addressCount; }
    int32_t GetBitCount() const { return bitCount; }
    void OffsetAddresses(int32_t bytes);
    // Reads the item's fields into the value buffer, which holds at least
    // (GetBitCount() + 7) / 8 bytes; fields outside the image are skipped.
    void GetBits(unsigned char* value) const;
    // Writes the value buffer into the item's fields.
    void SetBits(const unsigned char* value);
    // How many times an item's value has been written with a change (or
    // without an image to show one), in any item and on any thread: what was
    // worked out from the values holds while the count is unchanged.
    static std::uint64_t GetValueWrites();

    // --- type and texts ---
    // The item's type; a dynamic type is resolved for this item.
    CItemType* GetType() const;
    // The type as stored, without resolving.
    CItemType* GetStoredType() const { return type; }
    Util::String GetDescription();
    void SetDescription(const Util::String& text) { description = text; }
    Util::String GetFCommand() const { return fcommand; }
    void SetVisible(bool visible) { visibleFlag = visible; }
    void SetWritable(bool writable) { writableFlag = writable; }
    // A value the program works out from the rest of the system, with the
    // sentence that says from what: the lists offer no edit of it and show
    // the sentence. An empty sentence gives the value back to the user. It
    // leaves the writable flag, which decides a store's merge, alone.
    void SetDerivedFrom(const Util::String& sentence) { derivedFrom = sentence; }
    const Util::String& GetDerivedFrom() const { return derivedFrom; }
    bool IsInternal() const { return internal; }
    bool IsComputed() const { return computed; }
    bool IsForceValidMax() const { return forceValidMax; }
    bool GetCheckOnSet() const { return checkOnSet; }
    void SetCheckOnSet(bool check) { checkOnSet = check; }
    Util::XMLElement GetDefinitionElement() const { return definition; }
    // Keeps the document that holds the item's definition element (and its
    // conditions) alive as long as the item or a copy of it lives.
    void KeepDefinitionDocument(std::shared_ptr<const Util::XMLDoc> document) { definitionDocument = std::move(document); }
    Util::XMLElement GetPresenceCondition() const { return presence; }
    Util::XMLElement GetMutabilityCondition() const { return mutability; }
    Util::Buffer* GetImage() const { return image; }
    IItemProduct* GetProduct() const { return product; }

    // --- tree ---
    CFolderItem* GetParentFolder() const;
    int GetFolderCount();
    CItem* GetFolder(int n);
    int GetFolderIndex();
    int GetVisibleChildCount();
    // A top-level folder is a category page (of the properties sheet and of
    // the main window) when it is visible and holds a visible item that is
    // not a folder: the category lists never show folders.
    bool IsCategoryShown();

    // --- conditions and paths ---
    bool EvaluateCondition(const Util::XMLElement& element);
    bool CheckCondition(const Util::XMLElement& element);
    // Names from the topmost ancestor down, joined by backslashes; a node
    // without a name shows its position as "[n]".
    Util::String GetPath() const;
    CItem* FindRelative(const Util::String& path);
    // False when an enclosing optional folder is absent.
    bool IsPresent();

    // --- the global root and the process-wide state ---
    // Defined with the folder kind: a folder made by name becomes the root.
    static CItem* CreateRoot(const char* name);
    static void DeleteRoot();
    static CItem* GetRoot();
    // Sets the force-valid flag and answers its previous value.
    static bool SetForceValid(bool forceValid);
    static bool IsForceValid();
    // Paths of the definition files included since the document was created.
    static Util::Vector<Util::String>& GetIncludedFiles();
    // The image of items made by name.
    static Util::Buffer& GetEmptyImage();

    // Writes the item and its subtree as "node" and "item" elements. An item
    // whose text is not what the file can keep of it is written by content,
    // which answers whether it wrote the item's value.
    using SettingsContent = std::function<bool(const CItem&, Util::XHTML::Writer&)>;
    void WriteSettings(Util::XHTML::Writer& writer, const SettingsContent& content = {});

    // The image merge before a store (a visit callback; data is an ImageMerge).
    struct ImageMerge {
        Util::Buffer* productImage;
        Util::Buffer* fetchedImage;
    };
    static bool CopyValueBits(CItem* item, void* merge);

    // --- the definition loader (each call runs one DefinitionLoader) ---
    static Util::XMLElement LoadDefinitionFile(IItemProduct* product, const Util::String& fileName,
                                               CItem* parent, Util::Buffer* image);
    static void LoadElements(IItemProduct* product, const Util::XMLElement& element, CItem* parent,
                             const TemplateInstance* instance, Util::Buffer* image);
    static CItem* LoadChildItem(IItemProduct* product, const Util::XMLElement& element, CItem* parent,
                                const TemplateInstance* instance, Util::Buffer* image);
    static Util::String GetInitialText(const Util::XMLElement& element, const TemplateInstance* instance);
    // Reads one "address" element and appends it; errors are reported.
    void ParseAddress(const Util::XMLElement& element, const TemplateInstance* instance);

protected:
    // CloneInto for an item of the class Kind. An item of a class derived from
    // Kind is left to its Clone, which may copy more than Kind's part.
    template <class Kind>
    static CItem* CopyInto(std::pmr::memory_resource& memory, const Kind& item)
    {
        if (typeid(item) != typeid(Kind))
            return nullptr;
        return std::pmr::polymorphic_allocator<>(&memory).new_object<Kind>(item);
    }

    // The text without the white space around it, made in one copy: the
    // loader hands every item an initial text that is trimmed already.
    static Util::String TrimmedText(const Util::String& text);

    AddressList addresses;
    Util::String revertText;
    Util::String defaultText;
    bool checkOnSet = true;
    bool internal = true;
    int32_t bitCount = 0;
    bool computed = false;
    bool forceValidMax = false;
    Util::XMLElement definition;
    Util::XMLElement presence;
    Util::XMLElement mutability;
    std::shared_ptr<const Util::XMLDoc> definitionDocument;
    int addressCount = 0;
    bool visibleFlag = true;
    bool writableFlag = true;
    Util::String derivedFrom;
    CItemType* type = nullptr;
    Util::String description;
    Util::String fcommand;
    Util::Buffer* image = nullptr;
    IItemProduct* product = nullptr;

private:
    // Makes a new item the global root (used by CreateRoot).
    static void AdoptRoot(CItem* root);
    void ReadDefinition(const Util::XMLElement& element, const TemplateInstance* instance);
    bool IsTypeDynamic() const;
    CItem* FindReferenced(const Util::XMLElement& element);
    bool ReportMissingReference(const char* path);
};

// Copies count bits from source bit position sourceBit to destination bit
// position destinationBit (bit n is bit n % 8 of byte n / 8).
void CopyBits(unsigned char* destination, int64_t destinationBit,
              const unsigned char* source, int64_t sourceBit, int64_t count);

// Deletes an item and its whole subtree, unlinking it from its parent first.
void DeleteItemTree(CItem* node);

// Sets the value of an item a product's definition may lack (null: nothing).
inline void SetValueIfPresent(CItem* item, int32_t value)
{
    if (item)
        item->SetValue(value);
}

// Sets a value the program works out, and marks it so (null: nothing).
inline void SetDerivedValue(CItem* item, int32_t value, const char* sentence)
{
    if (!item)
        return;
    item->SetValue(value);
    item->SetDerivedFrom(sentence);
}
