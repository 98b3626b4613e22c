/*
 * Picks the catalogue rows whose definition files the tests load, and sorts the items of a loaded
 * settings tree into kinds. The fixture keeps the dynamic type rules installed for the length of a
 * test. In between, a test takes a row, makes its product and goes through the tree with KindOf
 * and KindName.
 */
#include "ShippedModels.h"

#include "catalogues/Catalogues.h"
#include "model/items/BinaryItem.h"
#include "model/items/DistanceItem.h"
#include "model/items/EnumItem.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/items/StringItem.h"
#include "model/products/DynamicTypes.h"

#include <set>

void ShippedModelTest::SetUp()
{
    ModelTest::SetUp();
    InstallDynamicTypeRules();
}

void ShippedModelTest::TearDown()
{
    // Undone in the reverse order of SetUp, so the resolver does not stay set after the test.
    SetDynamicTypeResolver(nullptr);
    ModelTest::TearDown();
}

std::vector<ShippedModel> ShippedModels()
{
    std::vector<ShippedModel> models;
    std::set<std::string> files;
    for (const CProductType* row : ProductTypes()) {
        const std::string file = Util::String(row->GetFileName());
        // The insert runs only when the other checks hold, so a hidden or flagless row does not
        // use up its file name and a later row can still stand for it.
        if (!file.empty() && row->GetFlags() && !row->IsHidden() && files.insert(file).second)
            models.push_back({file, row});
    }
    return models;
}

const char* KindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Folder: return "folder";
    case ItemKind::OptionalFolder: return "optional folder";
    case ItemKind::Integer: return "integer";
    case ItemKind::Enumeration: return "enumeration";
    case ItemKind::TwoChoice: return "two-choice";
    case ItemKind::Text: return "text";
    case ItemKind::PackedText: return "packed text";
    case ItemKind::Distance: return "distance";
    case ItemKind::Binary: return "binary";
    }
    return "?";
}

ItemKind KindOf(CItem& item)
{
    // The first match wins, so narrower kinds are asked for before wider ones; an item that
    // nothing claims counts as Text.
    if (item.AsOptionalFolder())
        return ItemKind::OptionalFolder;
    if (item.AsFolder())
        return ItemKind::Folder;
    if (item.AsBool())
        return ItemKind::TwoChoice;
    if (item.AsEnum())
        return ItemKind::Enumeration;
    if (dynamic_cast<CDistanceItem*>(&item))
        return ItemKind::Distance;
    if (item.AsInteger())
        return ItemKind::Integer;
    if (item.AsBinary())
        return ItemKind::Binary;
    if (dynamic_cast<CZarsciiItem*>(&item))
        return ItemKind::PackedText;
    return ItemKind::Text;
}

std::vector<CItem*> ItemsBelow(CItem* root)
{
    std::vector<CItem*> items;
    if (root)
        root->Visit([&items](CItem* item, void*) {
            items.push_back(item);
            return true;
        });
    return items;
}
