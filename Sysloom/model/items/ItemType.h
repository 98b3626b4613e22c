#pragma once

#include "foundation/String.h"
#include "foundation/Vector.h"
#include "model/items/ItemEditor.h"
#include "foundation/XML.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CEnumItemType;
class CIntegerItemType;
class CItem;

// The value type of a settings item: how a value is shown as text, which texts
// are acceptable and which in-place editor edits it. Types are named and kept
// in one process-wide registry that owns them.
class CItemType {
public:
    // A type without a name is called "Anon_%p" after its own address.
    explicit CItemType(const char* name = nullptr);
    CItemType(const CItemType& other);
    CItemType& operator=(const CItemType&) = delete;
    virtual ~CItemType();

    // Writes a description of the type to the trace stream.
    virtual void Dump() const;
    // Whether text is an acceptable display text; when it is not and error is
    // given, error says why.
    virtual bool IsValidText(const Util::String& text, Util::String* error) const = 0;
    // Same kind and same parameters.
    virtual bool IsEqual(const CItemType& other) const = 0;
    // What the in-place editor of this type is (kind None: the type has none).
    virtual ItemEditorDescription DescribeEditor(bool checkBox) const = 0;
    // A heap copy with the same parameters; copies are never registered.
    virtual CItemType* Clone() const = 0;
    // True for the two-choice kind, whose dialog editors have no client edge.
    virtual bool IsTwoChoice() const { return false; }
    // The type as the integer or enumeration kind, or null when it is not of
    // that kind: items ask on every value they read or write, which a
    // dynamic_cast makes costly.
    virtual CIntegerItemType* AsIntegerType() { return nullptr; }
    virtual CEnumItemType* AsEnumType() { return nullptr; }

    // A new in-place editor made by the registered editor factory, or null for
    // a type without one. Throws Util::Exception when no factory is registered.
    IItemEditor* CreateEditor(const ItemEditorRect& rect, ItemEditorParent& parent,
                              bool clientEdge, bool checkBox) const;
    // An editor of the type in the place of a dialog's control.
    static IItemEditor* CreateEditorInDialog(ItemEditorParent& dialog, const CItemType* type,
                                             int controlId, const char* initialText);

    const Util::String& GetName() const { return name; }
    // The name of a type that may be null ("<NULL>").
    static Util::String GetName(const CItemType* type);
    Util::String GetDescription() const { return description; }
    void SetDescription(const Util::String& text) { description = text; }
    bool IsDynamic() const { return dynamic; }
    void SetDynamic(bool isDynamic) { dynamic = isDynamic; }

    // --- the registry ---
    // Registers the type under its name and answers it. A type registered
    // before under that name is replaced for every later lookup but stays
    // alive until the registry is cleared, so items that use it never dangle.
    static CItemType* Register(std::unique_ptr<CItemType> type);
    // The same for a heap type the registry then owns; registering the type
    // that the name already finds changes nothing.
    static void Register(CItemType* type);
    // The registered type of that name (names match without regard to case),
    // or null. With resolve, a dynamic type is resolved for the item.
    static CItemType* Find(std::string_view name, bool resolve = false, CItem* item = nullptr);
    // A null name is looked up as the empty name.
    static CItemType* Find(const char* name, bool resolve = false, CItem* item = nullptr)
    {
        return Find(std::string_view(name ? name : ""), resolve, item);
    }
    // Changes whenever a name that found a type comes to find another one (or
    // none), so that a caller may keep the types Find answered while it stays
    // the same.
    static std::uint64_t GetRegistryGeneration();
    // Deletes every registered and replaced type.
    static void ClearRegistry();
    // Registers the built-in types and makes "folder" the default type.
    static void RegisterBuiltInTypes();
    // The type that folders and items made by name get.
    static CItemType* GetDefaultType();
    // Makes and registers the type that a "type" element describes; errors
    // are reported on the current report stream.
    static void LoadSpecification(const Util::XMLElement& element);
    // The two halves of LoadSpecification: the type the element describes (null
    // after reporting an error), and its registration, which keeps a
    // registered type of that name that is equal to it, or dynamic like it.
    static std::unique_ptr<CItemType> MakeSpecifiedType(const Util::XMLElement& element);
    static void RegisterSpecified(std::unique_ptr<CItemType> type);
    // Whether registering the specified type replaces existing (null: none).
    static bool SpecifiedTypeReplaces(const CItemType& specified, const CItemType* existing);
    // A copy of the type with its name, description and dynamic flag too
    // (Clone's copy of some kinds is anonymous).
    static std::unique_ptr<CItemType> Duplicate(const CItemType& type);
    // Registers a type that an item's own attributes made, named after the
    // element's place: "Anon_<file>:<line>:<column>", so that two loads of
    // one system name it alike ("#2", "#3" for later types of one place).
    static CItemType* RegisterAnonymous(std::unique_ptr<CItemType> type, const Util::XMLElement& element);
    // Registers a duplicate of such a type under its name with the next free number.
    static CItemType* RegisterAnonymousCopy(const CItemType& type);

private:
    // The built-in types in the order they are registered.
    static std::vector<std::unique_ptr<CItemType>> MakeBuiltInTypes();
    // The type of a specification's "display" keyword, or null after
    // reporting an error (an unknown keyword included).
    static std::unique_ptr<CItemType> MakeTypeOfKind(std::string_view keyword, const Util::XMLElement& element,
                                                        const char* name, bool dynamic);
    // Registers the type as Register does, unless keep(type, existing) says
    // that the type its name finds now stays (then answers null): one look-up
    // under the lock does both.
    using KeepRule = bool (*)(const CItemType& type, const CItemType& existing);
    static CItemType* RegisterUnlessKept(std::unique_ptr<CItemType> type, KeepRule keep);
    // Registers the type under base, or base followed by "#n" with the first n
    // from 2 that no registered type has.
    static CItemType* RegisterNumbered(std::unique_ptr<CItemType> type, Util::String base);

    bool dynamic = false;
    Util::String name;
    Util::String description;
};

// Picks the concrete type of a dynamic type for one item. The dynamic-type
// rules register one; without it a dynamic type stands for itself.
class IDynamicTypeResolver {
public:
    virtual ~IDynamicTypeResolver() = default;
    virtual CItemType* Resolve(CItemType& type, CItem* item) = 0;
};

void SetDynamicTypeResolver(IDynamicTypeResolver* resolver);

// Type names match without regard to the case of A-Z: the hash and the
// comparison of the registry's names, for any container keyed by type name
// (a name can be looked up as it is written, without a folded copy).
struct TypeNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
};

struct TypeNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
