#include "model/items/IntegerItemType.h"

// Each kind adds its built-in types here, in registration order.
Util::Vector<CItemType*> CItemType::MakeBuiltInTypes()
{
    Util::Vector<CItemType*> types;
    types.push_back(new CIntegerItemType(0, 2147483647, CIntegerItemType::kNoUndefined, "", 1, 1, 1, "", 0,
                                         "int", false, 0));
    return types;
}
