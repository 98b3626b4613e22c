// Every sheet's header of both example documents printed with File > Print on
// A4, Letter, A5 and a narrow paper of the user's own size, each upright and
// turned: the title stays clear of the picture at the left and of the lines
// at the right (the file name, the time, the page number), however little
// room the paper leaves it; a long file name keeps clear of the picture.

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

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Road {
namespace {

// In points, as the sheets are read.
constexpr double pointsPerInch = 72;
// The header's picture, in print units of 1/600 inch.
constexpr double picturePoints = 480 * pointsPerInch / 600;

struct Paper {
    const char* name;
    QPageSize size;
    QPageLayout::Orientation orientation;
};

// The right edge of the header's picture: the lines end at the printed
// area's right edge, and its left edge lies as far from the sheet's left edge.
double PictureRight(const UiCheck::PdfPage& sheet, const QRectF& lines)
{
    return sheet.size.width() - lines.right() + picturePoints;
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
        return UiCheck::ReadPdfWords(pdf, UiCheck::WordOrder::Drawn);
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
        ForEachHeader(papers, [&fileName](const UiCheck::PdfPage& sheet, const UiCheck::PdfHeader& header) {
            EXPECT_EQ(header.fileName->text, fileName);
            ASSERT_FALSE(header.title.empty()) << "no title in the header";
            const QRectF lines = header.LinesBox();
            const double pictureRight = PictureRight(sheet, lines);
            for (const UiCheck::PdfWord& word : header.title) {
                EXPECT_FALSE(word.box.intersects(lines)) << word.text.toStdString() << " meets the lines at the right";
                EXPECT_GE(word.box.left(), pictureRight) << word.text.toStdString() << " meets the picture";
            }
        });
        Quit();
    }

    // Prints on each paper and hands the header of every sheet to the check.
    template <std::size_t count>
    void ForEachHeader(const Paper (&papers)[count],
                       const std::function<void(const UiCheck::PdfPage&, const UiCheck::PdfHeader&)>& check)
    {
        for (const Paper& paper : papers) {
            SCOPED_TRACE(paper.name);
            const std::vector<UiCheck::PdfPage> sheets = PrintOn(paper);
            ASSERT_FALSE(sheets.empty());
            for (std::size_t index = 0; index < sheets.size(); ++index) {
                SCOPED_TRACE("sheet " + std::to_string(index + 1));
                const std::optional<UiCheck::PdfHeader> header = UiCheck::ReadHeader(sheets[index], true);
                ASSERT_TRUE(header) << "no header: " << sheets[index].Text().left(300).toStdString();
                check(sheets[index], *header);
            }
        }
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

// A file name longer than the room beside the picture keeps its start and
// its end and stays clear of the picture, on every sheet; so do the other
// lines at the right.
TEST_F(RoadPrintHeader, ALongFileNameStaysClearOfThePicture)
{
    const QString name = QStringLiteral("living-room-system-with-all-its-cards-and-speakers-2.ovl");
    ASSERT_EQ(name.size(), 56);
    const std::filesystem::path document = sandbox / name.toStdString();
    std::filesystem::copy_file(std::filesystem::path(DOCUMENT_GOLDEN_FOLDER) / "cards-and-speakers.ovl", document);
    Start({document.string()});
    if (HasFatalFailure())
        return;
    const Paper papers[] = {
        {"A4", QPageSize(QPageSize::A4), QPageLayout::Portrait},
        {"A5", QPageSize(QPageSize::A5), QPageLayout::Portrait},
        {"A5-turned", QPageSize(QPageSize::A5), QPageLayout::Landscape},
    };
    ForEachHeader(papers, [&name](const UiCheck::PdfPage& sheet, const UiCheck::PdfHeader& header) {
        const QString shown = header.fileName->text;
        if (shown != name) {
            EXPECT_TRUE(shown.startsWith(name.left(6)) && shown.endsWith(name.right(6)) &&
                        shown.contains(QChar(0x2026)))
                << "the name's start and end: " << shown.toStdString();
        }
        const double pictureRight = PictureRight(sheet, header.LinesBox());
        for (const UiCheck::PdfWord& word : header.lines)
            EXPECT_GE(word.box.left(), pictureRight) << word.text.toStdString() << " meets the picture";
    });
    Quit();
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
