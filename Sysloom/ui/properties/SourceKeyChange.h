#pragma once

// Moving a physical source to another key of the system remote (or to none),
// with the questions that may stop it: taking a key a phantom source uses,
// or giving up the key of a source whose outputs are wired. Afterwards the
// source's soft keys, the inputs that fed the key given up and the start
// source follow the new key.

#include "foundation/String.h"

class CProduct;
class QWidget;

// The keys as the user counts them: key index 0 to 11 shows as this number.
int ShownKeyNumber(int key);
// The key indexes in the order of their shown numbers.
const int* KeysInShownOrder();

// Changes the product's key; false (and nothing changed) when the user
// declined a question or the legend is refused. checkLegend: the legend was
// edited and must be a non-empty one no other source has.
bool ChangeSourceKey(CProduct& product, int newKey, const Util::String& legend, bool checkLegend);

// A legend for the key: refused with a message when empty or not one a key
// may have; another key's legend only when the user agrees to share it.
bool AcceptSourceLegend(int key, const Util::String& legend, QWidget* parent = nullptr);
