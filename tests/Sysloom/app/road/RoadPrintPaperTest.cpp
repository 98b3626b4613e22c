// The documents of a real installation printed with File > Print on the
// paper the print dialog chooses (A4, Letter, A5) at three printer
// resolutions: every word of the A4 printout is on every other paper, no
// word runs over another or out of the printer's printable area, smaller
// paper takes more sheets, and the job is named after the document. Printing,
// previewing and cancelling leave the document as it was: not modified, and
// saved to the same bytes.

#include "RoadFixture.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "document/ConfigDoc.h"
#include "uicheck/PdfWords.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintPreview.h"
#include "uiframework/printing/PrintView.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Road {
namespace {

using PdfSheet = UiCheck::PdfPage;

// The words of a printout's sheets below their headers, with how often each
// appears. A header repeats the title of the first list on its sheet, and
// which lists share a sheet follows the paper, so headers are left out (their
// page count is checked on its own); the header is read by what it draws,
// wherever the paper and the fonts put its title.
std::map<QString, int> WordCounts(const std::vector<PdfSheet>& drawnSheets)
{
    // A narrow column may wrap a word after a slash, as "Left/" "Right".
    static const QRegularExpression slash(QStringLiteral("(?<=/)"));
    std::map<QString, int> counts;
    for (const PdfSheet& sheet : drawnSheets) {
        const std::optional<UiCheck::PdfHeader> header = UiCheck::ReadHeader(sheet, true);
        EXPECT_TRUE(header) << "no header: " << sheet.Text().left(300).toStdString();
        for (std::size_t at = header ? header->wordCount : 0; at < sheet.words.size(); ++at)
            for (const QString& part : sheet.words[at].text.split(slash, Qt::SkipEmptyParts))
                ++counts[part];
    }
    return counts;
}

// The words of the first printout that the second has fewer times.
std::vector<std::string> MissingWords(const std::map<QString, int>& all, const std::map<QString, int>& printed)
{
    std::vector<std::string> missing;
    for (const auto& [word, count] : all) {
        const auto found = printed.find(word);
        const int there = found == printed.end() ? 0 : found->second;
        if (there < count)
            missing.push_back(word.toStdString() + " (" + std::to_string(count - there) + ")");
    }
    return missing;
}

// Whether the sheet is the diagram, whose labels stand where the things they
// name are and may meet. The loudspeakers' plan prints its cells as pictures:
// its words are the angle labels, which keep clear of one another.
bool IsDrawing(const PdfSheet& sheet)
{
    return sheet.FindPhrase(QStringLiteral("System Layout")).has_value();
}

// Words that run over one another (on sheets other than drawings), or out of
// the printable area within the margins, as text.
std::vector<std::string> MisplacedWords(const std::vector<PdfSheet>& sheets, const QMarginsF& margins)
{
    // A landscape sheet turns the margins with it: the narrowest holds on
    // every side.
    const double margin = std::min({margins.left(), margins.top(), margins.right(), margins.bottom()});
    std::vector<std::string> misplaced;
    for (std::size_t index = 0; index < sheets.size(); ++index) {
        const QRectF printable = QRectF(QPointF(0, 0), sheets[index].size).adjusted(margin, margin, -margin, -margin);
        const std::string sheet = "sheet " + std::to_string(index + 1) + ": ";
        const std::vector<UiCheck::PdfWord>& words = sheets[index].words;
        for (std::size_t k = 0; k < words.size(); ++k) {
            const QRectF& box = words[k].box;
            if (!printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                misplaced.push_back(sheet + words[k].text.toStdString() + " out of the printable area");
            for (std::size_t other = k + 1; other < words.size() && !IsDrawing(sheets[index]); ++other) {
                const QRectF common = box.intersected(words[other].box);
                // Boxes of neighbouring lines touch; text that runs into
                // other text covers a good part of it.
                if (common.width() > 1 && common.height() > box.height() / 3)
                    misplaced.push_back(sheet + words[k].text.toStdString() + " over " +
                                        words[other].text.toStdString());
            }
        }
    }
    return misplaced;
}

// The PDF's Title and Creator, as pdfinfo reads them.
std::map<QString, QString> PdfInfo(const QString& pdf)
{
    QProcess process;
    process.start("pdfinfo", {pdf});
    EXPECT_TRUE(process.waitForFinished(30000));
    std::map<QString, QString> info;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            info[QString::fromUtf8(line.left(colon))] = QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return info;
}

struct Printout {
    std::vector<PdfSheet> sheets;
    std::vector<PdfSheet> drawnSheets;  // their words in the order drawn
    QMarginsF margins;  // points: the printer's, around its printable area
    QString pdf;
};

class RoadPrintPaper : public RoadTest {
protected:
    // File > Print into a PDF at the resolution, the paper chosen in the
    // print dialog after the job was counted on the printer's A4.
    Printout PrintOn(const QPageSize& paper, int dotsPerInch)
    {
        Printout printout;
        printout.pdf = QString::fromStdString(
            (sandbox / (paper.key().toStdString() + "-" + std::to_string(dotsPerInch) + ".pdf")).string());
        const QString pdf = printout.pdf;
        MFCUtil::CPrintView::SetPrinterSource([pdf, dotsPerInch] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setResolution(dotsPerInch);
            printer->setPageSize(QPageSize(QPageSize::A4));
            return printer;
        });
        OnDialog<QPrintDialog>(
            [&printout, paper](QPrintDialog& dialog) {
                dialog.printer()->setPageSize(paper);
                printout.margins = dialog.printer()->pageLayout().margins(QPageLayout::Point);
            },
            true, MFCUtil::IDOK);
        ClickMenu("FileMenu", "&Print...");
        MFCUtil::CPrintView::SetPrinterSource(nullptr);
        printout.sheets = UiCheck::ReadPdfWords(pdf);
        printout.drawnSheets = UiCheck::ReadPdfWords(pdf, UiCheck::WordOrder::Drawn);
        return printout;
    }

    std::string SavedBytes(const std::string& name)
    {
        const std::filesystem::path file = sandbox / name;
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        QFile saved(QString::fromStdString(file.string()));
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly)) << file;
        return saved.readAll().toStdString();
    }

    void PrintEveryPaper(const char* golden)
    {
        const std::filesystem::path document = sandbox / golden;
        std::filesystem::copy_file(std::filesystem::path(DOCUMENT_GOLDEN_FOLDER) / golden, document,
                                   std::filesystem::copy_options::overwrite_existing);
        Start({document.string()});
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(App().GetDocument()->IsModified());
        // Print, then a change of mind.
        OnDialog<QPrintDialog>([](QPrintDialog&) {}, true, MFCUtil::IDCANCEL);
        ClickMenu("FileMenu", "&Print...");
        EXPECT_FALSE(App().GetDocument()->IsModified()) << "a cancelled print: " << ChangedItems();
        const std::string before = SavedBytes("before.ovl");

        const Printout a4 = PrintOn(QPageSize(QPageSize::A4), 600);
        ASSERT_FALSE(a4.sheets.empty());
        const std::map<QString, int> words = WordCounts(a4.drawnSheets);
        static const QRegularExpression number(QStringLiteral("^[-+]?\\d+$"));
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const auto& word) { return number.match(word.first).hasMatch(); }))
            << "the numbers of the printout are compared too";
        EXPECT_EQ(MisplacedWords(a4.sheets, a4.margins), std::vector<std::string>{});
        const std::map<QString, QString> info = PdfInfo(a4.pdf);
        EXPECT_EQ(info.count("Title") ? info.at("Title") : QString(), "before.ovl") << "the job's name";
        EXPECT_EQ(info.count("Creator") ? info.at("Creator") : QString(), QCoreApplication::applicationName());

        std::map<std::string, std::size_t> sheetCounts;
        for (const auto& [name, paper] : {std::pair{"Letter", QPageSize::Letter}, std::pair{"A5", QPageSize::A5}}) {
            for (const int dotsPerInch : {150, 600, 1200}) {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(dotsPerInch));
                const Printout printout = PrintOn(QPageSize(paper), dotsPerInch);
                EXPECT_EQ(MissingWords(words, WordCounts(printout.drawnSheets)), std::vector<std::string>{});
                EXPECT_EQ(MisplacedWords(printout.sheets, printout.margins), std::vector<std::string>{});
                if (sheetCounts.count(name)) {
                    EXPECT_EQ(printout.sheets.size(), sheetCounts[name]) << "the same sheets at every resolution";
                }
                sheetCounts[name] = printout.sheets.size();
                // The header's page number counts the sheets printed.
                const QString last = QString("Page %1 of %1").arg(printout.sheets.size());
                EXPECT_TRUE(printout.sheets.back().FindPhrase(last)) << last.toStdString();
            }
        }
        EXPECT_GE(sheetCounts["Letter"], a4.sheets.size());
        EXPECT_GT(sheetCounts["A5"], a4.sheets.size()) << "smaller paper takes more sheets";

        // A preview closed, and a print dialog cancelled.
        OnDialog<MFCUtil::CPrintPreviewDialog>([](MFCUtil::CPrintPreviewDialog&) {}, true, MFCUtil::IDCANCEL);
        ClickMenu("FileMenu", "Print Pre&view");
        OnDialog<QPrintDialog>([](QPrintDialog&) {}, true, MFCUtil::IDCANCEL);
        ClickMenu("FileMenu", "&Print...");
        EXPECT_FALSE(App().GetDocument()->IsModified()) << ChangedItems();
        EXPECT_FALSE(Frame().windowTitle().contains('*')) << Frame().windowTitle().toStdString();
        EXPECT_TRUE(SavedBytes("after.ovl") == before) << "the document saves to the same bytes";
        Quit();
    }
};

TEST_F(RoadPrintPaper, TheSystemPrintsWholeOnEveryPaper)
{
    PrintEveryPaper("system.ovl");
}

TEST_F(RoadPrintPaper, CardsAndSpeakersPrintWholeOnEveryPaper)
{
    PrintEveryPaper("cards-and-speakers.ovl");
}

}  // namespace
}  // namespace Road
