#pragma once

// The words of a PDF file with their boxes, sheet by sheet, as pdftotext
// finds them, and what a reader sees of a sheet: where the header and the
// content lie and how large the text is, as fractions of the sheet.

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace UiTest {

struct PdfWord {
    QString text;
    QRectF box;  // in points from the sheet's top-left corner
};

struct PdfSheet {
    QSizeF size;  // points
    std::vector<PdfWord> words;

    // The first word with the text, null when there is none.
    const PdfWord* Find(const QString& text) const
    {
        for (const PdfWord& word : words)
            if (word.text == text)
                return &word;
        return nullptr;
    }
    // The words of the sheet in reading order as one text.
    QString Text() const
    {
        QStringList texts;
        for (const PdfWord& word : words)
            texts << word.text;
        return texts.join(QLatin1Char(' '));
    }
    // The tallest word's height as a fraction of the sheet's height.
    double LargestText() const
    {
        double tallest = 0;
        for (const PdfWord& word : words)
            tallest = std::max(tallest, word.box.height());
        return size.height() > 0 ? tallest / size.height() : 0;
    }
    // A word's top and left as fractions of the sheet.
    QPointF Place(const PdfWord& word) const
    {
        return {word.box.left() / size.width(), word.box.top() / size.height()};
    }
};

inline QString UnescapeXml(QString text)
{
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace(
        "&amp;", "&");
}

// The sheets of the PDF file; empty when it cannot be read.
inline std::vector<PdfSheet> ReadPdfWords(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-bbox-layout", pdf, "-"});
    if (!process.waitForFinished(120000))
        return {};
    const QString xml = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression pageOrWord(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                       "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfSheet> sheets;
    for (auto match = pageOrWord.globalMatch(xml); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (!found.captured(1).isEmpty()) {
            sheets.push_back({QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble()), {}});
            continue;
        }
        if (sheets.empty())
            continue;
        const QPointF topLeft(found.captured(3).toDouble(), found.captured(4).toDouble());
        const QPointF bottomRight(found.captured(5).toDouble(), found.captured(6).toDouble());
        sheets.back().words.push_back({UnescapeXml(found.captured(7)), QRectF(topLeft, bottomRight)});
    }
    return sheets;
}

// A sheet of the PDF file drawn at the resolution (dots per inch); a null
// image when it cannot be drawn.
inline QImage RenderPdfSheet(const QString& pdf, int sheet, int resolution, const QString& prefix)
{
    QProcess process;
    process.start("pdftoppm", {"-f", QString::number(sheet), "-l", QString::number(sheet), "-r",
                               QString::number(resolution), "-singlefile", "-png", pdf, prefix});
    if (!process.waitForFinished(120000))
        return {};
    return QImage(prefix + ".png");
}

// The share of the darkest block of the image: the image cut into squares of
// the side, each counted by its share of nearly black pixels.
inline double DarkestBlock(const QImage& image, int side)
{
    double darkest = 0;
    for (int top = 0; top + side <= image.height(); top += side / 2)
        for (int left = 0; left + side <= image.width(); left += side / 2) {
            int dark = 0;
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x)
                    dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
            darkest = std::max(darkest, double(dark) / (side * side));
        }
    return darkest;
}

}  // namespace UiTest
