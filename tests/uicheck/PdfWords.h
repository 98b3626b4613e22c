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
    int line = 0;  // words of one printed line share the number (0 in drawing order)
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

// How a sheet's words are listed: line by line as a reader reads them (the
// lines found from where the words stand), or in the order the sheet drew
// them, which no font of the machine changes.
enum class WordOrder { Reading, Drawn };

// Every page of the PDF in order; an empty list (with a test failure) when
// pdftotext cannot read it.
std::vector<PdfPage> ReadPdfWords(const QString& pdf, WordOrder order = WordOrder::Reading);

// The header a printed page of the programs begins with, read by what it
// draws and in that order: its title, then the lines at the right, the
// document's file name (when the job has a document), "<date> <time>" and
// "Page <n> of <m>" (when the job counts its pages). The page's own words
// follow it.
struct PdfHeader {
    std::vector<PdfWord> title;
    std::optional<PdfWord> fileName;
    std::vector<PdfWord> lines;  // every word of the lines at the right
    std::size_t wordCount = 0;   // the title's and the lines' words

    QRectF LinesBox() const;
};
// The header of a sheet read in drawing order; nothing when the sheet does
// not begin with one.
std::optional<PdfHeader> ReadHeader(const PdfPage& drawn, bool withFileName);

// A sheet (from 1) of the PDF drawn at the resolution (dots per inch) into
// prefix + ".png"; a null image when it cannot be drawn.
QImage RenderPdfSheet(const QString& pdf, int sheet, int resolution, const QString& prefix);

// The share of nearly black pixels in the darkest square of the side, the
// squares overlapping by half.
double DarkestBlock(const QImage& image, int side);

}  // namespace UiCheck
