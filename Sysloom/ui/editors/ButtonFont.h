#pragma once

// The fixed-pitch pixel fonts of the soft keys, read from glyph sheets: 16 x 16
// cells of 8 x 10 pixels, the glyph of code c at (8 * (c % 16) + 1,
// 10 * (c / 16) + 1), black ink on white, the rest of each cell in a grid
// colour from which the glyph width is measured. The application's three fonts
// live as long as the program: 409, 410 (the soft keys' normal font, glyphs 6
// pixels wide) and 412 (their very small font, 5 pixels wide).

#include "catalogues/ButtonInfo.h"

#include <QImage>

class QPainter;

class CButtonFont {
public:
    // The font of the glyph sheet resource; a sheet without a measurable glyph
    // width is an argument error (std::invalid_argument).
    explicit CButtonFont(int resourceId);
    virtual ~CButtonFont() = default;

    int GetGlyphWidth() const { return glyphWidth; }
    // The glyph of the code, glyph width by 8 pixels, as the sheet holds it.
    QImage GetGlyph(unsigned char code) const;
    // Copies the glyph stretched by the scale to (x, y), without smoothing.
    void DrawChar(QPainter& painter, unsigned char code, int x, int y, int scale) const;

    // The glyph width of a sheet: the first pixel of its row 1, from x = 1,
    // that is neither black nor white, less one; 0 when there is none.
    static int MeasureGlyphWidth(const QImage& sheet);

private:
    QImage sheet;
    int glyphWidth = 0;
};

// The application's font of a resource id (409, 410 or 412), made on first use.
const CButtonFont& GetButtonFont(int resourceId);
// The soft keys' font for a caption font.
const CButtonFont& GetButtonFont(ButtonFont font);
