#pragma once

// An in-place editor as a screen reader finds it: a child of the list it
// edits, and a drop list read by the heading and row of its cell as well as
// by its value. On this desktop a combo box's name is its current text, and
// what it is for comes from its label relation: the editor's label is the
// cell's name (its accessible name, which the list sets).

class QAbstractItemView;
class QWidget;

namespace MFCUtil {

// Gives every drop list over a cell its interface, labelled by its cell (the
// name its list gives it); the other editors keep the toolkit's. Installed
// before any editor is made: the interface an editor is first read through
// (as it takes the keys) is the one it keeps.
void InstallCellEditorAccessibility();

// The in-place editor shown over a cell of the view; null when none is.
QWidget* ShownCellEditor(const QAbstractItemView& view);

}  // namespace MFCUtil
