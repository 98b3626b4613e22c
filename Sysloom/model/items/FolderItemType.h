#pragma once

#include "model/items/StringItemType.h"

// The type of every folder: a text type of at most 256 characters.
class CFolderItemType : public CStringItemType {
public:
    explicit CFolderItemType(const char* name);

    CItemType* Clone() const override;
};
