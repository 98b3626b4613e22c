/*
 * Reads soft-key glyphs from bitmap sheets and paints them enlarged. The constructor loads a sheet
 * and measures its glyph width, on which all later copying and drawing rests. GetButtonFont
 * creates each font on first request and hands out the same object afterwards.
 */
#include "ui/editors/ButtonFont.h"

#include <QPainter>

#include <map>
#include <memory>
#include <stdexcept>

// The sheets are resources of a static library: registered once, from the
// global namespace, where the resource's initialiser lives.
static void LoadFontSheets()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(ButtonFonts);
        return true;
    }();
    (void)loaded;
}

CButtonFont::CButtonFont(int resourceId)
{
    LoadFontSheets();
    sheet = QImage(QStringLiteral(":/button_fonts/button_font_%1.png").arg(resourceId))
                .convertToFormat(QImage::Format_RGB32);
    glyphWidth = MeasureGlyphWidth(sheet);
    // A sheet that could not be loaded is an empty image, measures 0 and ends here too.
    if (glyphWidth <= 0)
        throw std::invalid_argument("The bitmap of a soft-key font has no glyph width.");
}

int CButtonFont::MeasureGlyphWidth(const QImage& sheet)
{
    if (sheet.height() < 2)
        return 0;
    // Only the first 160 columns are searched. A first grid-coloured pixel at x = 7 gives a width
    // of 6, since the glyph starts at x = 1.
    for (int x = 1; x < std::min(160, sheet.width()); ++x) {
        const QRgb pixel = sheet.pixel(x, 1) & 0xFFFFFF;
        if (pixel != 0x000000 && pixel != 0xFFFFFF)
            return x - 1;
    }
    return 0;
}

// Code 65 lies in column 1 and row 4 of the sheet, so its glyph starts at (9, 41).
QImage CButtonFont::GetGlyph(unsigned char code) const
{
    return sheet.copy(8 * (code % 16) + 1, 10 * (code / 16) + 1, glyphWidth, 8);
}

void CButtonFont::DrawChar(QPainter& painter, unsigned char code, int x, int y, int scale) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x, y, glyphWidth * scale, 8 * scale), sheet,
                      QRect(8 * (code % 16) + 1, 10 * (code / 16) + 1, glyphWidth, 8));
    painter.restore();
}

const CButtonFont& GetButtonFont(int resourceId)
{
    static std::map<int, std::unique_ptr<CButtonFont>> fonts;
    std::unique_ptr<CButtonFont>& font = fonts[resourceId];
    // If the constructor throws, the entry stays null and the next request tries again.
    if (!font)
        font = std::make_unique<CButtonFont>(resourceId);
    return *font;
}

const CButtonFont& GetButtonFont(ButtonFont font)
{
    return GetButtonFont(font == ButtonFont::VerySmall ? 412 : 410);
}
