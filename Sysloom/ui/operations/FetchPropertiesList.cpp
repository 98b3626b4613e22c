/*
 * Copies the product's identity properties into pairs of its own and serves cell text from that
 * copy, so the rows handed to the base list carry null instead of data.
 */
#include "ui/operations/FetchPropertiesList.h"

#include "model/products/Product.h"

CFetchPropertiesList::CFetchPropertiesList(CProduct* product, QWidget* parent)
    : CListCtrlBase(parent), product(product)
{
    InsertColumn(0, "Property");
    InsertColumn(1, "Value");
}

void CFetchPropertiesList::Refresh()
{
    properties.clear();
    if (product)
        for (const auto& [name, value] : product->GetIdentity().GetProperties())
            properties.emplace_back(name, value);
    // The rows only: the columns stay.
    ReplaceRows(std::vector<void*>(properties.size(), nullptr));
    AutoSizeColumns(false);
    setVisible(!properties.empty());
}

Util::String CFetchPropertiesList::GetCellText(int row, int column)
{
    // With three properties, rows 0 to 2 pass; -1 and 3 give empty text.
    if (row < 0 || static_cast<std::size_t>(row) >= properties.size())
        return {};
    // Column 0 is the name; any other column number gives the value.
    return column == 0 ? properties[static_cast<std::size_t>(row)].first : properties[static_cast<std::size_t>(row)].second;
}

int CFetchPropertiesList::GetItemIconId(int)
{
    return IDI_PROPERTY;
}

#include "moc_FetchPropertiesList.cpp"
