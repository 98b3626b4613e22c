/*
 * Restricts a line edit to source legends; the edit's own check and the static one share a single
 * test, which looks up the item type by name on each call.
 */
#include "ui/properties/LabelEdit.h"

#include "model/items/ItemType.h"
#include "model/products/SourceTable.h"
#include "ui/properties/RefusedCharacters.h"

CLabelEdit::CLabelEdit(QWidget* parent) : CMaskedEdit(static_cast<int>(kLegendLength), parent) {}

bool CLabelEdit::IsValidText(const Util::String& text)
{
    return IsValidLegend(text);
}

namespace {

const CItemType* LegendType()
{
    return CItemType::Find("Source Legend");
}

}  // namespace

bool CLabelEdit::IsValidLegend(const Util::String& text)
{
    if (text.size() > kLegendLength)
        return false;
    const CItemType* type = LegendType();
    // Empty text passes without asking the type; if the type is not found, the length alone
    // decides.
    return !type || text.empty() || type->IsValidText(text, nullptr);
}

bool CLabelEdit::ExplainRefusal(const QString& refused)
{
    return ExplainRefusedCharacters(LegendType(), refused, this);
}

#include "moc_LabelEdit.cpp"
