/*
 * Implements naming and copying of value types and the opening of their in-place editors. Both
 * editor functions ask the type's virtual DescribeEditor for a description, fill in the
 * presentation flags and pass it to the registered factory. A type without an editor yields null
 * before the factory is asked for, so an absent factory throws only for types that have one.
 */
#include "model/items/ItemType.h"

#include "foundation/Exception.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

// "Anon_" and the address as "%p" writes it: "0x" and lower-case hex digits.
// Every copy of a type is named so first, and formatting costs more than
// the copy.
Util::String AnonymousName(const void* address)
{
    char text[32] = "Anon_0x";
    constexpr std::size_t prefix = std::char_traits<char>::length("Anon_0x");
    const auto written =
        std::to_chars(text + prefix, text + sizeof text, reinterpret_cast<std::uintptr_t>(address), 16);
    // to_chars writes no terminator, so the length comes from its end pointer. A 64-bit address
    // needs at most 7 + 16 = 23 of the 32 characters.
    return Util::String(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

}  // namespace

CItemType::CItemType(const char* name) : name(name ? Util::String(name) : AnonymousName(this))
{
}

// The copy keeps the original's name, even one made from the original's address.
CItemType::CItemType(const CItemType& other)
    : dynamic(other.dynamic), name(other.name), description(other.description)
{
}

CItemType::~CItemType() = default;

void CItemType::Dump() const
{
}

Util::String CItemType::GetName(const CItemType* type)
{
    return type ? type->GetName() : Util::String("<NULL>");
}

IItemEditor* CItemType::CreateEditor(const ItemEditorRect& rect, ItemEditorParent& parent,
                                     bool clientEdge, bool checkBox) const
{
    ItemEditorDescription description = DescribeEditor(checkBox);
    if (!Util::Check(description.kind != ItemEditorKind::None))
        return nullptr;
    description.clientEdge = clientEdge;
    description.checkBox = checkBox;
    return RequireItemEditorFactory().CreateEditor(description, rect, parent);
}

IItemEditor* CItemType::CreateEditorInDialog(ItemEditorParent& dialog, const CItemType* type,
                                             int controlId, const char* initialText)
{
    if (!Util::Check(type != nullptr))
        return nullptr;
    ItemEditorDescription description = type->DescribeEditor(true);
    if (!Util::Check(description.kind != ItemEditorKind::None))
        return nullptr;
    description.clientEdge = !type->IsTwoChoice();
    description.checkBox = true;
    return RequireItemEditorFactory().CreateEditorInDialog(description, dialog, controlId, initialText);
}
