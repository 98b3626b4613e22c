#include "uicheck/PdfWords.h"

#include <QProcess>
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
    for (std::size_t first = 0; first + wanted.size() <= words.size(); ++first) {
        QRectF box;
        bool matches = true;
        for (qsizetype k = 0; k < wanted.size() && matches; ++k) {
            const PdfWord& word = words[first + k];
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
    return size.height() > 0 ? tallest / size.height() : 0;
}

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

std::vector<PdfPage> ReadPdfWords(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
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
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            pages.back().words.push_back(PdfWord{xml.readElementText(), box, line});
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext's word list of " << pdf.toStdString() << " is not XML: "
                      << xml.errorString().toStdString();
    return pages;
}

}  // namespace UiCheck

namespace UiCheck {

QImage RenderPdfSheet(const QString& pdf, int sheet, int resolution, const QString& prefix)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"),
                                               QString::number(sheet), QStringLiteral("-r"), QString::number(resolution),
                                               QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    if (!process.waitForFinished(120000))
        return {};
    return QImage(prefix + ".png");
}

double DarkestBlock(const QImage& image, int side)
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

}  // namespace UiCheck
