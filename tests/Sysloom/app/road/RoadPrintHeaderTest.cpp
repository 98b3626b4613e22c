// Every sheet's header of both example documents printed with File > Print on
// A4, Letter, A5 and a narrow paper of the user's own size, each upright and
// turned: the title stays clear of the picture at the left and of the lines
// at the right (the file name, the time, the page number), however little
// room the paper leaves it.

#include "RoadFixture.h"

#include "app/MainFrame.h"
#include "uicheck/PdfWords.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintPreview.h"
#include "uiframework/printing/PrintView.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace Road {
namespace {

// In points, as the sheets are read.
constexpr double pointsPerInch = 72;
// The header's picture and height, in print units of 1/600 inch.
constexpr double picturePoints = 480 * pointsPerInch / 600;
constexpr double headerPoints = 720 * pointsPerInch / 600;

struct Paper {
    const char* name;
    QPageSize size;
    QPageLayout::Orientation orientation;
};

// The header of one sheet: the box around its lines at the right and the
// boxes of the other words, the title's.
struct Header {
    QRectF lines;
    std::vector<UiCheck::PdfWord> title;
};

Header ReadHeader(const UiCheck::PdfPage& sheet, const QString& fileName)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d$"));
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    Header header;
    const std::optional<QRectF> name = sheet.FindPhrase(fileName);
    if (!name)
        return header;
    const double foot = name->top() + headerPoints;
    const std::vector<UiCheck::PdfWord>& words = sheet.words;
    // The lines' words by what they say: the file name, "<date> <time>" and
    // "Page <n> of <m>"; a number in the title stays the title's.
    std::vector<bool> ofTheLines(words.size(), false);
    const auto matches = [&words](std::size_t at, std::initializer_list<const QRegularExpression*> pattern) {
        if (at + pattern.size() > words.size())
            return false;
        for (const QRegularExpression* expression : pattern)
            if (!expression->match(words[at++].text).hasMatch())
                return false;
        return true;
    };
    static const QRegularExpression page(QStringLiteral("^Page$"));
    static const QRegularExpression of(QStringLiteral("^of$"));
    for (std::size_t at = 0; at < words.size(); ++at) {
        std::size_t count = 0;
        if (words[at].text == fileName)
            count = 1;
        else if (matches(at, {&date, &time}))
            count = 2;
        else if (matches(at, {&page, &number, &of, &number}))
            count = 4;
        for (std::size_t k = at; k < at + count; ++k)
            ofTheLines[k] = true;
    }
    // The diagram's labels stand where the things they name are, which on a
    // small sheet may be beside the header: its title is the one phrase.
    const std::optional<QRectF> diagram = sheet.FindPhrase(QStringLiteral("System Layout"));
    for (std::size_t at = 0; at < words.size(); ++at) {
        if (words[at].box.top() >= foot)
            continue;
        if (ofTheLines[at])
            header.lines |= words[at].box;
        else if (!diagram || diagram->contains(words[at].box))
            header.title.push_back(words[at]);
    }
    return header;
}

class RoadPrintHeader : public RoadTest {
protected:
    // File > Print into a PDF, the paper and its orientation chosen in the
    // print dialog.
    std::vector<UiCheck::PdfPage> PrintOn(const Paper& paper)
    {
        const QString pdf = QString::fromStdString((sandbox / (std::string(paper.name) + ".pdf")).string());
        MFCUtil::CPrintView::SetPrinterSource([pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setResolution(600);
            return printer;
        });
        OnDialog<QPrintDialog>(
            [&paper](QPrintDialog& dialog) {
                dialog.printer()->setPageSize(paper.size);
                dialog.printer()->setPageOrientation(paper.orientation);
            },
            true, MFCUtil::IDOK);
        ClickMenu("FileMenu", "&Print...");
        MFCUtil::CPrintView::SetPrinterSource(nullptr);
        return UiCheck::ReadPdfWords(pdf);
    }

    void CheckEveryHeader(const char* golden)
    {
        const std::filesystem::path document = sandbox / golden;
        std::filesystem::copy_file(std::filesystem::path(DOCUMENT_GOLDEN_FOLDER) / golden, document);
        Start({document.string()});
        if (HasFatalFailure())
            return;
        const QString fileName = QString::fromLatin1(golden);
        const QPageSize narrow(QSizeF(80, 160), QPageSize::Millimeter, QStringLiteral("Narrow"));
        const Paper papers[] = {
            {"A4", QPageSize(QPageSize::A4), QPageLayout::Portrait},
            {"A4-turned", QPageSize(QPageSize::A4), QPageLayout::Landscape},
            {"Letter", QPageSize(QPageSize::Letter), QPageLayout::Portrait},
            {"Letter-turned", QPageSize(QPageSize::Letter), QPageLayout::Landscape},
            {"A5", QPageSize(QPageSize::A5), QPageLayout::Portrait},
            {"A5-turned", QPageSize(QPageSize::A5), QPageLayout::Landscape},
            {"Narrow", narrow, QPageLayout::Portrait},
            {"Narrow-turned", narrow, QPageLayout::Landscape},
        };
        for (const Paper& paper : papers) {
            SCOPED_TRACE(paper.name);
            const std::vector<UiCheck::PdfPage> sheets = PrintOn(paper);
            ASSERT_FALSE(sheets.empty());
            for (std::size_t index = 0; index < sheets.size(); ++index) {
                SCOPED_TRACE("sheet " + std::to_string(index + 1));
                const Header header = ReadHeader(sheets[index], fileName);
                ASSERT_FALSE(header.lines.isEmpty()) << "no file name in the header";
                ASSERT_FALSE(header.title.empty()) << "no title in the header";
                // The lines end at the printed area's right edge; its left
                // edge lies as far from the sheet's left edge.
                const double pictureRight = sheets[index].size.width() - header.lines.right() + picturePoints;
                for (const UiCheck::PdfWord& word : header.title) {
                    EXPECT_FALSE(word.box.intersects(header.lines))
                        << word.text.toStdString() << " meets the lines at the right";
                    EXPECT_GE(word.box.left(), pictureRight) << word.text.toStdString() << " meets the picture";
                }
            }
        }
        Quit();
    }
};

TEST_F(RoadPrintHeader, TheSystemsTitlesStayClearOnEveryPaper)
{
    CheckEveryHeader("system.ovl");
}

TEST_F(RoadPrintHeader, CardsAndSpeakersTitlesStayClearOnEveryPaper)
{
    CheckEveryHeader("cards-and-speakers.ovl");
}

// A print job enters the pages it prints and puts back what that changed
// when it ends: the title bar never marks the document changed meanwhile,
// neither under the print dialog nor under the preview.
TEST_F(RoadPrintHeader, TheTitleBarShowsNoChangeWhileAJobRuns)
{
    const std::filesystem::path document = sandbox / "cards-and-speakers.ovl";
    std::filesystem::copy_file(std::filesystem::path(DOCUMENT_GOLDEN_FOLDER) / "cards-and-speakers.ovl", document);
    Start({document.string()});
    if (HasFatalFailure())
        return;
    Idle();
    ASSERT_FALSE(Frame().windowTitle().contains('*')) << Frame().windowTitle().toStdString();
    QStringList titles;
    const auto seeTitle = [this, &titles](QWidget&) {
        Idle();
        titles << Frame().windowTitle();
    };
    OnDialog(QPrintDialog::staticMetaObject, seeTitle, true, MFCUtil::IDCANCEL);
    ClickMenu("FileMenu", "&Print...");
    OnDialog(MFCUtil::CPrintPreviewDialog::staticMetaObject, seeTitle, true, MFCUtil::IDCANCEL);
    ClickMenu("FileMenu", "Print Pre&view");
    ASSERT_EQ(titles.size(), 2);
    for (const QString& title : titles)
        EXPECT_FALSE(title.contains('*')) << title.toStdString();
    Quit();
}

}  // namespace
}  // namespace Road
