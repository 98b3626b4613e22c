/*
 * Hands the 256-character limit to the text type; copies stay folder types.
 */
#include "model/items/FolderItemType.h"

CFolderItemType::CFolderItemType(const char* name) : CStringItemType(name, 256) {}

CItemType* CFolderItemType::Clone() const
{
    return new CFolderItemType(*this);
}
