/*
 * Builds a fresh list of the built-in types on each call and hands its ownership to the caller.
 */
#include "model/items/EnumItemType.h"
#include "model/items/FolderItemType.h"
#include "model/items/IntegerItemType.h"
#include "model/items/StringItemType.h"

// Each kind adds its built-in types here, in registration order.
std::vector<std::unique_ptr<CItemType>> CItemType::MakeBuiltInTypes()
{
    std::vector<std::unique_ptr<CItemType>> types;
    types.push_back(std::make_unique<CFolderItemType>("folder"));
    types.push_back(std::make_unique<CIntegerItemType>(0, 2147483647, CIntegerItemType::kNoUndefined, "", 1, 1, 1,
                                                       "", 0, "int", false, 0));
    types.push_back(std::make_unique<CStringItemType>("string", 1000));
    // One class serves both names: "zarscii" and "ascii" are separate type objects made with the
    // same argument, 1000.
    types.push_back(std::make_unique<CZarsciiItemType>("zarscii", 1000));
    types.push_back(std::make_unique<CZarsciiItemType>("ascii", 1000));
    types.push_back(std::make_unique<CFilenameItemType>("filename", ""));
    // The choices pair the text "No" with 0 and "Yes" with 1.
    types.push_back(std::make_unique<CBoolItemType>(CBoolItemType::Choices{{"No", 0}, {"Yes", 1}}, "bool", false));
    return types;
}
