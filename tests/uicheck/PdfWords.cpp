/*
 * Turns the output of poppler's command line tools into data a test can ask about. pdftotext's XML
 * becomes pages of words with boxes, which the page's methods search and measure, and ReadHeader
 * splits a page's leading words into title, file name and right-hand lines by finding the date and
 * time. Separately, pdftoppm renders a sheet to an image, whose darkest square DarkestBlock
 * measures.
 */
#include "uicheck/PdfWords.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace UiCheck {

std::optional<QRectF> PdfPage::FindPhrase(const QString& phrase) const
{
    const QStringList wanted = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return std::nullopt;
    std::optional<QRectF> best;
    // Adding on the left avoids an unsigned wrap when the phrase has more words than the page.
    // With 5 words and a phrase of 2, first runs from 0 to 3.
    for (std::size_t first = 0; first + wanted.size() <= words.size(); ++first) {
        QRectF box;
        bool matches = true;
        for (qsizetype k = 0; k < wanted.size() && matches; ++k) {
            const PdfWord& word = words[first + k];
            // Words must match whole and with the same case. In drawing order every line number is
            // 0, so there the line test lets a phrase run across lines.
            matches = word.text == wanted[k] && word.line == words[first].line;
            box = box.united(word.box);
        }
        if (matches && (!best || box.top() < best->top()))
            best = box;
    }
    return best;
}

double PdfPage::LargestText() const
{
    double tallest = 0;
    for (const PdfWord& word : words)
        tallest = std::max(tallest, word.box.height());
    // A word 20 points high on a sheet of 800 gives 0.025; a page without a height gives 0 instead
    // of dividing by it.
    return size.height() > 0 ? tallest / size.height() : 0;
}

// The pointer leads into words, so it holds only while the page lives and its words are not
// changed.
const PdfWord* PdfPage::Find(const QString& text) const
{
    const auto found = std::find_if(words.begin(), words.end(), [&](const PdfWord& word) { return word.text == text; });
    return found == words.end() ? nullptr : &*found;
}

QString PdfPage::Text() const
{
    QStringList texts;
    for (const PdfWord& word : words)
        texts << word.text;
    return texts.join(QLatin1Char(' '));
}

QPointF PdfPage::Place(const PdfWord& word) const
{
    return {word.box.left() / size.width(), word.box.top() / size.height()};
}

std::vector<PdfPage> ReadPdfWords(const QString& pdf, WordOrder order)
{
    QProcess process;
    // -raw keeps the words in the order of the page's content, as drawn.
    const QStringList mode = order == WordOrder::Drawn ? QStringList{QStringLiteral("-raw"), QStringLiteral("-bbox")}
                                                       : QStringList{QStringLiteral("-bbox-layout")};
    process.start(QStringLiteral("pdftotext"), mode + QStringList{pdf, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a missing pdftotext
    // ends here too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    // The count runs on across pages, so lines on different pages do not share a number. Plain
    // -bbox output has no line elements, which leaves it at 0.
    int line = 0;
    auto number = [&xml](const char* name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.push_back(PdfPage{QSizeF(number("width"), number("height")), {}});
        } else if (xml.name() == QLatin1String("line")) {
            ++line;
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            // The box must be read before readElementText, which moves the reader on to the
            // closing tag, where the attributes are gone.
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            pages.back().words.push_back(PdfWord{xml.readElementText(), box, line});
        }
    }
    // The pages read up to the error are still returned.
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext's word list of " << pdf.toStdString() << " is not XML: "
                      << xml.errorString().toStdString();
    return pages;
}

QRectF PdfHeader::LinesBox() const
{
    QRectF box;
    for (const PdfWord& word : lines)
        box |= word.box;
    return box;
}

// For the words "Rack Plan a.doc 2024-01-02 10:30 Page 1 of 3 Text" with a file name, at stops at
// 3: the title is words 0 and 1, the file name word 2, the lines words 2 to 8, and wordCount is 9.
std::optional<PdfHeader> ReadHeader(const PdfPage& drawn, bool withFileName)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d$"));
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    const std::vector<PdfWord>& words = drawn.words;
    // False past the last word, so the look-ahead below needs no bounds checks of its own.
    const auto says = [&words](std::size_t at, const QRegularExpression& pattern) {
        return at < words.size() && pattern.match(words[at].text).hasMatch();
    };
    // The time line is the first of its kind; the title (which may hold
    // numbers) and the file name come before it.
    std::size_t at = 0;
    while (at < words.size() && !(says(at, date) && says(at + 1, time)))
        ++at;
    const std::size_t name = withFileName ? 1 : 0;
    // No date and time were found, or they are the very first words where a file name should
    // precede them.
    if (at == words.size() || at < name)
        return std::nullopt;
    PdfHeader header;
    header.title.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(at - name));
    if (withFileName)
        header.fileName = words[at - 1];
    std::size_t end = at + 2;
    static const QRegularExpression page(QStringLiteral("^Page$"));
    static const QRegularExpression of(QStringLiteral("^of$"));
    if (says(end, page) && says(end + 1, number) && says(end + 2, of) && says(end + 3, number))
        end += 4;
    header.lines.assign(words.begin() + static_cast<std::ptrdiff_t>(at - name),
                        words.begin() + static_cast<std::ptrdiff_t>(end));
    header.wordCount = end;
    return header;
}

}  // namespace UiCheck

namespace UiCheck {

QImage RenderPdfSheet(const QString& pdf, int sheet, int resolution, const QString& prefix)
{
    QProcess process;
    // The same number for -f and -l picks one sheet, and -singlefile keeps the page number out of
    // the file's name, so the result is exactly prefix + ".png".
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"),
                                               QString::number(sheet), QStringLiteral("-r"), QString::number(resolution),
                                               QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    if (!process.waitForFinished(120000))
        return {};
    return QImage(prefix + ".png");
}

// The side must be at least 2, because the squares advance by side / 2. An image smaller than one
// square gives 0.
double DarkestBlock(const QImage& image, int side)
{
    double darkest = 0;
    for (int top = 0; top + side <= image.height(); top += side / 2)
        for (int left = 0; left + side <= image.width(); left += side / 2) {
            int dark = 0;
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x)
                    dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
            // 16 dark pixels in a square of side 8 give 16 / 64 = 0.25.
            darkest = std::max(darkest, double(dark) / (side * side));
        }
    return darkest;
}

}  // namespace UiCheck
