#pragma once

// What a screen reader finds of a toolkit message box: an alert, named by its
// caption, whose text is its label's as a reader reads the label. The label
// shows the text set out for wrapped lines (WrappedLabel.h); the reader
// reads it as given.

class QLabel;
class QMessageBox;

namespace MFCUtil {

// The label in which the box shows its text.
QLabel* MessageBoxTextLabel(const QMessageBox& box);

// Installs the accessibility factory for the toolkit's message boxes (once
// per application).
void InstallMessageBoxAccessibility();

}  // namespace MFCUtil
