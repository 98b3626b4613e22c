#pragma once

// A label whose text is set out for wrapped lines (a path joined so that it
// breaks only after a "/", a long name broken where its line is full) shows
// it so, while a screen reader reads the text as it stands: the joiners and
// break offers are for the eye alone.

class QLabel;
class QString;

namespace MFCUtil {

// The label shows `wrapped` (`plain` with WithWholePaths's joiners, and any
// further breaks its place needs); its accessible name is `plain`.
void SetWrappedText(QLabel& label, const QString& plain, const QString& wrapped);

}  // namespace MFCUtil
