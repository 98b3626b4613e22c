#pragma once

// Parts of the type choice dialogs. The list of a product's stored user types that both type choice dialogs
// show: one entry per stored type, its name (with " [in use]" after the type
// in use, which is then selected, else the first entry) and the type number
// as item data.

class CTypeable;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QWidget;

// Answers the number of entries.
int FillUserTypeCombo(QComboBox& combo, const CTypeable& typeable, int typeInUse);
// The type number of the selected entry, -1 when none.
int SelectedUserType(const QComboBox& combo);
// The question icon at the top left of a choice dialog, with its control id.
QLabel* MakeChoiceIcon(QWidget* dialog, int id);
// Whether the dialog's radio button or check box with the id is checked.
bool IsButtonChecked(const QWidget* dialog, int id);
void CheckButton(QWidget* dialog, int id);
// OK (the default button) and Cancel at the right of a row.
QHBoxLayout* MakeOkCancelRow(QWidget* dialog);
