// The soft keys' pixel fonts and the drawing of a key: pixels compared with
// a key built by hand from the glyph sheet, the joined halves of a pair, and
// the disabled look.

#include "EditorsFixture.h"

#include "catalogues/ButtonInfo.h"
#include "catalogues/Catalogues.h"
#include "ui/editors/ButtonFont.h"
#include "ui/editors/SoftKeyWindows.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

class SoftKeyDrawingTest : public EditorsTest {
protected:
    // Rows of the function table: "Zone2" (which pages relabel, so it is
    // set here), "Spkr".
    static const CButtonInfo& Row(const char* label)
    {
        const auto table = SoftKeyFunctions();
        if (std::string(label) == "Zone2") {
            table[13].SetLabel("Zone2");
            return table[13];
        }
        return table[30];
    }
    static QImage Draw(const CButtonInfo* key, QSize size, bool enabled = true)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        CWndSoftButtons::DrawKey(painter, image.rect(), key, enabled, CWndSoftButtons::kTextColour,
                                 CWndSoftButtons::kBackgroundColour);
        return image;
    }
    // A key drawn by hand: white border on the sides the key has, the fill
    // inside, and the caption's glyphs at the scale from (x, y), ink and fill
    // coloured.
    static QImage Expected(QSize size, const char* caption, ButtonFont fontKind, int x, int y, int scale,
                           bool leftLine, bool rightLine, QRgb ink, QRgb fill)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(fill);
        for (int px = 0; px < size.width(); ++px) {
            image.setPixel(px, 0, 0xFFFFFFFF);
            image.setPixel(px, size.height() - 1, 0xFFFFFFFF);
        }
        for (int py = 0; py < size.height(); ++py) {
            if (leftLine)
                image.setPixel(0, py, 0xFFFFFFFF);
            if (rightLine)
                image.setPixel(size.width() - 1, py, 0xFFFFFFFF);
        }
        const CButtonFont& font = GetButtonFont(fontKind);
        for (const char* at = caption; *at; ++at) {
            const QImage glyph = font.GetGlyph(static_cast<unsigned char>(*at));
            for (int gy = 0; gy < 8 * scale; ++gy)
                for (int gx = 0; gx < glyph.width() * scale; ++gx) {
                    const bool black = (glyph.pixel(gx / scale, gy / scale) & 0xFFFFFF) == 0;
                    image.setPixel(x + gx, y + gy, 0xFF000000 | (black ? ink : fill));
                }
            x += glyph.width() * scale;
        }
        return image;
    }
};

}  // namespace

TEST_F(SoftKeyDrawingTest, TheFontsHaveTheirGlyphWidthsAndAGlyphAtItsCell)
{
    EXPECT_EQ(GetButtonFont(409).GetGlyphWidth(), 7);
    EXPECT_EQ(GetButtonFont(410).GetGlyphWidth(), 6);
    EXPECT_EQ(GetButtonFont(412).GetGlyphWidth(), 5);

    // White up to x = 6 and the grid colour at x = 7 in row 1: width 6; a
    // sheet of ink and paper only has none.
    QImage sheet(128, 160, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    sheet.setPixel(3, 1, 0xFF000000);
    EXPECT_EQ(CButtonFont::MeasureGlyphWidth(sheet), 0);
    sheet.setPixel(7, 1, 0xFF8080FF);
    EXPECT_EQ(CButtonFont::MeasureGlyphWidth(sheet), 6);

    // "A" (0x41) comes from the cell at (9, 41): copied, it shows that cell.
    const CButtonFont& font = GetButtonFont(410);
    QImage copied(6, 8, QImage::Format_RGB32);
    copied.fill(Qt::red);
    {
        QPainter painter(&copied);
        font.DrawChar(painter, 0x41, 0, 0, 1);
    }
    EXPECT_EQ(copied, font.GetGlyph(0x41));
    int ink = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            ink += (copied.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_GT(ink, 8) << "the A has ink";
}

TEST_F(SoftKeyDrawingTest, AKeysPixelsAreItsGlyphsCentredAtTheScaleThatFits)
{
    struct Case {
        const char* label;
        QSize size;
        int x, y, scale;
    };
    // A 42 x 27 key leaves 40 x 25 inside its border: scale 1, "Zone2" centred
    // with slack 10, five pixels in; "Spkr" with slack 16. At 66 x 36 the
    // caption area fits twice.
    const Case cases[] = {
        {"Zone2", {42, 27}, 1 + 5, 1 + 8, 1},
        {"Spkr", {42, 27}, 1 + 8, 1 + 8, 1},
        {"Zone2", {66, 36}, 1 + 2, 1 + 9, 2},
    };
    for (const Case& test : cases) {
        const CButtonInfo& row = Row(test.label);
        const QRgb ink = CWndSoftButtons::kTextColour;
        const QImage expected = Expected(test.size, row.GetCaption().c_str(), row.GetFont(), test.x, test.y,
                                         test.scale, true, true, ink, 0);
        EXPECT_EQ(Draw(&row, test.size), expected) << test.label << " " << test.size.width();
    }
}

TEST_F(SoftKeyDrawingTest, APairsHalvesMeetWithoutALineAndLeanTowardsEachOther)
{
    const CButtonInfo* left = nullptr;
    for (const CButtonInfo& row : SoftKeyFunctions())
        if ((row.GetKind() & 0x10) && !left)
            left = &row;
    ASSERT_NE(left, nullptr);
    const CButtonInfo* right = left->GetPartner();
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(left->GetFont(), ButtonFont::VerySmall);
    const QSize size(42, 27);
    const int glyph = 5;
    // Left half: no line on its right, the caption ends at the right edge.
    const int leftWidth = static_cast<int>(left->GetCaption().size()) * glyph;
    EXPECT_EQ(Draw(left, size), Expected(size, left->GetCaption().c_str(), ButtonFont::VerySmall,
                                         1 + (41 - leftWidth), 9, 1, true, false, CWndSoftButtons::kTextColour, 0));
    // Right half: no line on its left, the caption starts at the left edge.
    EXPECT_EQ(Draw(right, size), Expected(size, right->GetCaption().c_str(), ButtonFont::VerySmall, 0, 9, 1, false,
                                          true, CWndSoftButtons::kTextColour, 0));
}

TEST_F(SoftKeyDrawingTest, ADisabledKeyIsGreyAndAnEmptyKeyIsItsBorder)
{
    const CButtonInfo& row = Row("Spkr");
    const QSize size(42, 27);
    EXPECT_EQ(Draw(&row, size, false), Expected(size, "Spkr", ButtonFont::Normal, 9, 9, 1, true, true,
                                                CWndSoftButtons::kDisabledText, CWndSoftButtons::kDisabledFill));
    EXPECT_EQ(Draw(nullptr, size), Expected(size, "", ButtonFont::Normal, 0, 0, 1, true, true, 0, 0));
}
