#pragma once

// The palettes' row pictures, drawn for this program at 1x and 2x: the kinds
// of product a catalogue row names, and a card.

#include <QIcon>

namespace PaletteImage {

// The image ids the catalogue rows give.
enum : int {
    MakerProduct = 20046,
    Amplifier = 32280,
    LinkedProduct = 32285,
    OtherSource = 32471,
    Card = 414,
};

QIcon Icon(int id);
// The picture drawn at the pixel ratio (16 device-independent pixels square).
QPixmap Pixmap(int id, qreal pixelRatio);

}  // namespace PaletteImage
