#pragma once

// The words of a PDF with their boxes, as poppler's pdftotext reads them
// (-bbox-layout), so that a check of printed output asks where a text stands on
// the sheet and how large it is, not in which order a text dump happens to put
// it (that order follows the fonts the machine has).

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace UiCheck {

struct PdfWord {
    QString text;
    QRectF box;  // in points, from the sheet's top left corner
    int line = 0;  // words of one printed line share the number
};

struct PdfPage {
    QSizeF size;  // in points
    std::vector<PdfWord> words;

    // The box around the words of `phrase` where they stand in this order on one
    // line, the first such place from the top; nothing if they do not.
    std::optional<QRectF> FindPhrase(const QString& phrase) const;
    // The tallest word's height as a fraction of the sheet's height.
    double LargestText() const;
    // The first word with the text, null when there is none.
    const PdfWord* Find(const QString& text) const;
    // The words of the sheet in reading order as one text.
    QString Text() const;
    // A word's top and left as fractions of the sheet.
    QPointF Place(const PdfWord& word) const;
};

// Every page of the PDF in order; an empty list (with a test failure) when
// pdftotext cannot read it.
std::vector<PdfPage> ReadPdfWords(const QString& pdf);

// A sheet (from 1) of the PDF drawn at the resolution (dots per inch) into
// prefix + ".png"; a null image when it cannot be drawn.
QImage RenderPdfSheet(const QString& pdf, int sheet, int resolution, const QString& prefix);

// The share of nearly black pixels in the darkest square of the side, the
// squares overlapping by half.
double DarkestBlock(const QImage& image, int side);

}  // namespace UiCheck
