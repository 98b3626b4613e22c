#pragma once

// Pieces the insert dialogs share: the information icon at the top left, the
// Yes and No row, typed item data in combo boxes, the system-remote key
// choice and the configuration dialogs' remembered settings.

#include "foundation/String.h"

#include <QComboBox>

#include <cstdint>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace InsertParts {

// The framework's information icon (control 20012), 32 pixels square.
QWidget* MakeInfoIcon(QWidget* parent);
// "&Yes" (OK, the default button) and "&No" (Cancel) in the middle of a row.
QHBoxLayout* MakeYesNoRow(QWidget* dialog);
// A text that wraps at the given width in characters.
QLabel* MakeText(const QString& text, QWidget* parent, int widthInCharacters = 48);
// A combo box with the control id, whose entries are found by typing their
// name or the part of it that tells them apart.
QComboBox* MakeCombo(QWidget* parent, int id);

// The item data of combo entries as pointers or numbers.
template <class T>
void AddEntry(QComboBox& combo, const QString& text, const T* data)
{
    combo.addItem(text, QVariant::fromValue(reinterpret_cast<std::uintptr_t>(data)));
}
template <class T>
const T* SelectedEntry(const QComboBox& combo)
{
    return combo.currentIndex() < 0 ? nullptr : reinterpret_cast<const T*>(combo.currentData().value<std::uintptr_t>());
}
inline void AddNumber(QComboBox& combo, const QString& text, int number)
{
    combo.addItem(text, QVariant::fromValue(static_cast<std::uintptr_t>(number)));
}
// The selected entry's number; fallback when nothing is selected.
int SelectedNumber(const QComboBox& combo, int fallback);
// Selects the entry with the number, else the first.
void SelectNumber(QComboBox& combo, int number);

// The system-remote key choice: "<none>" (12), then every key no product
// holds, in key-number order 1 to 12, as "%d [%s]" with the key's number and
// legend.
void FillFreeKeys(QComboBox& combo);

}  // namespace InsertParts

class CProductType;
namespace MFCUtil {
class CDataExchange;
}

namespace InsertParts {

// While saving: with a key chosen (not 12), a legend that is empty, not one a
// key may have, or another key's legend the user declines to share fails the
// exchange at the legend edit.
void CheckKeyLegend(MFCUtil::CDataExchange* exchange, int legendId, int key, const Util::String& legend,
                    QWidget* dialog);

// Selects the key the row would take (its own when free, else the next free
// one; "<none>" when that key is not listed) and answers it.
int ProposeKey(QComboBox& keys, const CProductType* row);

}  // namespace InsertParts
