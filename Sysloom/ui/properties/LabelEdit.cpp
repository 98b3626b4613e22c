#include "ui/properties/LabelEdit.h"

#include "model/items/ItemType.h"
#include "model/products/SourceTable.h"

CLabelEdit::CLabelEdit(QWidget* parent) : CMaskedEdit(static_cast<int>(kLegendLength), parent) {}

bool CLabelEdit::IsValidText(const Util::String& text)
{
    return IsValidLegend(text);
}

bool CLabelEdit::IsValidLegend(const Util::String& text)
{
    if (text.size() > kLegendLength)
        return false;
    const CItemType* type = CItemType::Find("Source Legend");
    return !type || text.empty() || type->IsValidText(text, nullptr);
}

#include "moc_LabelEdit.cpp"
