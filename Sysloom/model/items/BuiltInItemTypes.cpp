#include "model/items/EnumItemType.h"
#include "model/items/IntegerItemType.h"
#include "model/items/StringItemType.h"

// Each kind adds its built-in types here, in registration order.
Util::Vector<CItemType*> CItemType::MakeBuiltInTypes()
{
    Util::Vector<CItemType*> types;
    types.push_back(new CFolderItemType("folder"));
    types.push_back(new CIntegerItemType(0, 2147483647, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0,
                                         "int", false, 0));
    types.push_back(new CStringItemType("string", 1000));
    types.push_back(new CZarsciiItemType("zarscii", 1000));
    types.push_back(new CZarsciiItemType("ascii", 1000));
    types.push_back(new CFilenameItemType("filename", ""));
    types.push_back(new CBoolItemType({{"No", 0}, {"Yes", 1}}, "bool", false));
    return types;
}
