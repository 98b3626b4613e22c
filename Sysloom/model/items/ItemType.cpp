#include "model/items/ItemType.h"

#include "foundation/Exception.h"

CItemType::CItemType(const char* name)
    : name(name ? Util::String(name) : Util::String::Format("Anon_%p", static_cast<void*>(this)))
{
}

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
