#pragma once

// A soft-key cell's items stand at the bytes the cells before it in its row
// leave free: a key of another length moves every later one. These move the
// items of a row or of every row to where the image's keys now put them and
// read them again, so that their values are the keys' before anything writes
// them out (a store, a saved file).

#include <vector>

namespace Util::XHTML {
class Writer;
}

class CItem;
class CProduct;
class CSoftButtons;

void PlaceSoftKeyRow(const CSoftButtons& keys, int row);
void PlaceSoftKeyCells(const CSoftButtons& keys);
// The folders of every key cell, row by row.
std::vector<CItem*> SoftKeyCellFolders(const CSoftButtons& keys);
// A source key's label as the document's settings keep it: the number of its
// source in decimal. The image holds that number as the label's first byte,
// which as text would be a control character, or nothing at all for source 0.
// False, with nothing written, for any other item.
bool WriteSourceKeyLabel(const CSoftButtons& keys, const CItem& item, Util::XHTML::Writer& writer);
// Every item of the product writes its value into its image before a store,
// except the soft-key cells: the keys write their cells as they change, and
// written again item by item a source key's one-byte label would come back
// as text padded over the cells after it. The cells are placed where the
// image's keys put them, for the store's merge with the product's memory.
void WriteItemValuesToImage(CProduct& product);
