#pragma once

// The row pictures of settings items by the image id an item answers
// (CItem::GetImageIndex): check boxes of two-choice values and optional
// folders, the drop-list sign of enumerations, the up and down arrows of
// numbers, text, file names and folders, each with a grey form for an item
// that is not present, and the form of the sources grid's input rows. Drawn
// here at 16 by 16 and at twice that size.

#include <QIcon>

// The picture of a row that chooses an input: a small form with a drop-down
// button (no item answers it).
inline constexpr int kInputFormImage = 520;

// A null icon for an id that is no item picture.
QIcon ItemImage(int id);
