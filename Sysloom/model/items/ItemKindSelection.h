#pragma once

// How the definition loader picks an item's kind from the exact class of its
// type, and the per-item types that item attributes make.

#include "foundation/String.h"
#include "foundation/XML.h"
#include "model/items/Item.h"

class CItemType;
class IItemProduct;

// What the loader reads of an "item" or "node" element, in one pass over its
// attributes. Reading it also checks the attributes that the item's
// constructors read with the checked getters (which throw on a malformed
// value), so a malformed one never leaves a half-built item in the tree.
struct ItemElementAttributes {
    explicit ItemElementAttributes(const Util::XMLElement& element);

    const char* name = nullptr;
    const char* nameNode = nullptr;
    const char* type = nullptr;
    bool optional = false;
    // Any of the attributes that give an integer item its own type.
    bool ownIntegerLimits = false;
    const char* maxLength = nullptr;
    const char* length = nullptr;
};

// Builds the item of the kind that the exact class of its type selects,
// with its own type where its attributes ask for one. Throws
// Util::Exception at the element for a type of no item kind and for a
// binary length that is missing or larger than the image.
CItem* MakeTypedItem(IItemProduct* product, Util::Buffer* image, const Util::XMLElement& element, CItem* parent,
                     CItemType* type, const CItem::TemplateInstance* instance, const char* itemName,
                     const ItemElementAttributes& attributes);
