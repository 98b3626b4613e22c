#pragma once

// The table of the twelve system sources: which keys are in use, their
// legends, and the checks made on key numbers that come from documents and
// dialogs.

#include "foundation/String.h"
#include "model/products/SystemState.h"

class CItem;
class CProduct;

// Legends keep at most this many characters.
inline constexpr std::size_t kLegendLength = 5;

// Whether the key is 0..11, or also 12 (no source) when allowed. A key out of
// range is traced with the operation's name.
bool CheckSourceKey(int key, bool allowNone, const char* operation);

bool GetPexilKeyUsed(int key);
bool IsSourceInUse(int key);
// The key's legend (at most kLegendLength characters); empty for a key
// outside 0..11.
Util::String GetPexilKeyLegend(int key);
// The first key in use that holds the product, 12 for none (and for null).
int GetSourceIndex(const CProduct* product);
// Whether no other key has the legend; when one has, the user decides.
bool IsSourceNameUnique(int key, const Util::String& name);
// Sets the key's legend and the legend items and soft-key labels of every
// product.
void SetPexilKeyLegend(int key, const Util::String& legend);

// Whether the item is a product's folder of a source key. Its presence follows
// the system's sources, whatever its definition's default says.
bool IsSourceKeyFolder(const CItem* item);
// The source key whose folder the item is, in whichever product; kNoSourceKey
// when it is none.
int SourceKeyOfFolder(const CItem* item);

// Every product of the system that is not a loudspeaker, last to first.
template <typename Action>
void ForEachSystemProduct(Action action);

// The counts of products whose "Controller" item is 1 and 2, leaving one out.
void CountControllerItemValues(const CProduct* leftOut, int& ones, int& twos);
// The same over the whole system.
void CountControllerSettings(int& ones, int& twos);

#include "model/products/Product.h"

template <typename Action>
void ForEachSystemProduct(Action action)
{
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (!(*it)->IsSpeaker())
            action(**it);
}
