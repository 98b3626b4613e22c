#include "shared/uiframework/lists/ListTestList.h"
#include "shared/uiframework/UiTestApp.h"

#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "support/ChildRun.h"
#include "support/TestFiles.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/printing/PrintPreview.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/PdfWords.h"
#include "shared/uiframework/printing/PrintRecorder.h"
#include "uiframework/printing/PrintableListCtrls.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/app/Commands.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace UiTest {
namespace {

using namespace MFCUtil;

QString PageText(const std::vector<QStringList>& pages, size_t page)
{
    return pages.at(page).join('|');
}

std::vector<ListRow> Rows(int count)
{
    std::vector<ListRow> rows;
    for (int row = 0; row < count; ++row)
        rows.push_back({"Speaker " + std::to_string(row + 1), std::to_string(row * 10) + " cm"});
    return rows;
}

class PrintTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pdfPath = QString::fromStdString((TestSupport::MakeScratchFolder("print") / "job.pdf").string());
        CPrintView::SetPrinterSource([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
            printer->setResolution(300);
            return printer;
        });
        SetActiveDocumentPathSource([] { return Util::String("/home/user/Layouts/Living room.ovl"); });
    }
    void TearDown() override
    {
        CPrintView::SetPrinterSource(nullptr);
        SetActiveDocumentPathSource(nullptr);
        SetPrintContext(nullptr);  // jobs recorded here ran on a context of the test's own
        UiTest::TearDown();
    }

    int PdfPageCount() const { return CountPdfPages(pdfPath); }

    // Prepares a job on the scripted printer and runs it on a recorder.
    // Answers the texts drawn, one list per page.
    std::vector<QStringList> Record(CPrintable& printable)
    {
        CPrintView view(&printable);
        CPrintInfo info;
        EXPECT_TRUE(view.OnPreparePrinting(info, false));
        RecordingTarget target;
        EXPECT_TRUE(view.RunJob(info, target));
        return target.pages;
    }

    QString pdfPath;
};

TEST_F(PrintTest, ListTooLongForOnePagePrintsTwoPagesToPdf)
{
    TestList list;
    list.setWindowTitle("speaker distances");
    list.Fill(Rows(60));
    CResponder::Instance().ScriptResult(IDOK);

    EXPECT_TRUE(list.OnPrintCommand(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));

    EXPECT_EQ(2, PdfPageCount());
    ASSERT_EQ(1u, CResponder::Instance().Asked().size());
    EXPECT_EQ(0u, CResponder::Instance().PendingAnswers());
}

TEST_F(PrintTest, EveryPageCarriesTheHeaderAndEveryRowIsPrintedOnce)
{
    TestList list;
    list.setWindowTitle("speaker distances");
    list.Fill(Rows(60));

    const std::vector<QStringList> pages = Record(list);

    ASSERT_EQ(2u, pages.size());
    for (size_t page = 0; page < 2; ++page) {
        const QString text = PageText(pages, page);
        EXPECT_TRUE(text.startsWith("Speaker Distances|Living room.ovl|")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("|Page %1 of 2|").arg(page + 1))) << text.toStdString();
        EXPECT_TRUE(text.contains("|Name|Value|")) << text.toStdString();
    }
    const QString all = PageText(pages, 0) + "|" + PageText(pages, 1);
    for (int row = 1; row <= 60; ++row)
        EXPECT_EQ(1, all.count(QRegularExpression(QString("\\|Speaker %1\\|").arg(row)))) << row;
}

TEST_F(PrintTest, EmptyListPrintsItsTitleAndEmptyTextWithoutHeadings)
{
    TestList list;
    list.setWindowTitle("presets");
    list.SetEmptyText("There are no presets.");
    SetActiveDocumentPathSource(nullptr);

    const std::vector<QStringList> pages = Record(list);

    ASSERT_EQ(1u, pages.size());
    const QStringList& texts = pages[0];
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ("Presets", texts[0]);           // the page header's title
    EXPECT_TRUE(texts[1].contains('-'));      // the date comes up where the file name was
    EXPECT_EQ("Page 1 of 1", texts[2]);
    EXPECT_EQ("Presets", texts[3]);           // the table's title
    EXPECT_TRUE(PageText(pages, 0).contains("There are no presets."));
    EXPECT_FALSE(PageText(pages, 0).contains("Name"));
}

TEST_F(PrintTest, ListsInColumnsAllReachThePagesCounted)
{
    // Lists that nearly fill a page each: counted from the top of the page,
    // the last list would be left off.
    std::vector<std::unique_ptr<TestList>> owned;
    Util::Vector<CListCtrlBase*> lists;
    for (int index = 0; index < 5; ++index) {
        owned.push_back(std::make_unique<TestList>());
        owned.back()->setWindowTitle(QString("list %1").arg(index + 1));
        owned.back()->Fill(Rows(50));
        lists.push_back(owned.back().get());
    }
    CPrintableListCtrls printable(lists);

    const std::vector<QStringList> pages = Record(printable);

    EXPECT_EQ(2, printable.GetPrintColumns());
    const QString all = [&] {
        QStringList texts;
        for (size_t page = 0; page < pages.size(); ++page)
            texts << PageText(pages, page);
        return texts.join('|');
    }();
    for (int index = 1; index <= 5; ++index)
        EXPECT_TRUE(all.contains(QString("|List %1|").arg(index))) << index;
    // How many sheets the lists take follows the fonts' sizes; the count the
    // header gives is the number of sheets printed.
    ASSERT_GE(pages.size(), 3u);
    EXPECT_TRUE(PageText(pages, pages.size() - 1).contains(QString("Page %1 of %1").arg(pages.size())));
}

// A white page of 150 dots per inch to print a table on.
QImage Page(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(5906);
    page.setDotsPerMeterY(5906);
    return page;
}

TEST_F(PrintTest, ColumnsAreAsWideAsTheirTextsWithinTheTable)
{
    TestList list;
    list.Fill({{"Height front right (room 2)", "1"}, {"Subwoofer", "12"}});
    QImage page = Page(1200, 400);
    QPainter painter(&page);
    QFont font("Verdana");
    font.setPixelSize(18);
    const QFontMetrics metrics(font, &page);
    const int nameNeeds = metrics.horizontalAdvance("Height front right (room 2)");
    const int valueNeeds = metrics.horizontalAdvance("Value");
    const int wordNeeds = metrics.horizontalAdvance("Subwoofer");  // the name column's widest word
    const struct {
        const char* what;
        int width;
    } tables[] = {{"room to spare", 1000},
                  {"just enough", nameNeeds + valueNeeds + 20},
                  {"too narrow", (nameNeeds + valueNeeds) * 3 / 4},
                  {"room for every word", wordNeeds + valueNeeds + 40}};
    for (const auto& table : tables) {
        SCOPED_TRACE(table.what);
        const std::vector<int> widths = list.PrintColumnWidths(painter, table.width, font, font, 4);
        ASSERT_EQ(widths.size(), 2u);
        EXPECT_EQ(widths[0] + widths[1], table.width);
        EXPECT_GT(widths[0], widths[1]);  // names get the room
        if (table.width >= nameNeeds + valueNeeds + 20) {
            EXPECT_GE(widths[0], nameNeeds);
            EXPECT_GE(widths[1], valueNeeds);
        } else {
            EXPECT_GE(widths[1], valueNeeds);  // the narrow column keeps its text whole
            EXPECT_LT(widths[0], nameNeeds);
        }
        if (table.width >= wordNeeds + valueNeeds + 40) {
            EXPECT_GE(widths[0], wordNeeds) << "no word is cut";
        }
    }
    // Two wide columns: the one with a long word keeps room for it, though
    // an equal share would cut it.
    TestList wide;
    wide.Fill({{"Height front right (room 2)", "Floorstandingloudspeakers"}});
    const int longWord = metrics.horizontalAdvance("Floorstandingloudspeakers");
    const int width = metrics.horizontalAdvance("Height") + longWord + 60;
    const std::vector<int> widths = wide.PrintColumnWidths(painter, width, font, font, 4);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0] + widths[1], width);
    EXPECT_GE(widths[1], longWord);
}

TEST_F(PrintTest, ShadingCoversEveryLineOfAWrappedRow)
{
    TestList list;
    list.setWindowTitle("distances");
    list.Fill({{"Front", "1"}, {"Height front right loudspeaker of the second room, mounted high", "2"}, {"Back", "3"}});
    QImage page = Page(600, 800);
    {
        QPainter painter(&page);
        list.PrintList(painter, 20, 20, 420, 780);
    }
    // Down the right edge of the table, inside the last column's padding
    // where no text is drawn: the odd row's band is as tall as its lines.
    const int gap = list.GetPrintGap();
    int shaded = 0;
    for (int y = 0; y < page.height(); ++y)
        shaded += page.pixelColor(417, y) == QColor(255, 255, 204);
    EXPECT_GE(shaded, 2 * gap) << "gap " << gap;  // a band of one line's height was the fault
}

TEST_F(PrintTest, WithoutAPrinterTheUserIsToldAndNothingPrints)
{
    CPrintView::SetPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    TestList list;
    list.Fill(Rows(3));

    EXPECT_TRUE(list.OnPrintCommand(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));

    ASSERT_EQ(1u, CResponder::Instance().Asked().size());
    EXPECT_EQ("No Printer", CResponder::Instance().Asked()[0].caption);
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(PrintTest, PrintCommandsAreEnabledAsThePrintableSays)
{
    struct Unprintable : CPrintable {
        void PrintPage() override {}
        bool CanPrint() override { return false; }
    } printable;
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        CCmdUI state(id);
        EXPECT_TRUE(printable.OnPrintCommand(id, CN_UPDATE_COMMAND_UI, &state, nullptr));
        EXPECT_EQ(false, state.enabled);
    }
    EXPECT_FALSE(printable.OnPrintCommand(ID_FILE_OPEN, CN_COMMAND, nullptr, nullptr));
}

TEST_F(PrintTest, CancelledPrintDialogPrintsNothing)
{
    TestList list;
    list.Fill(Rows(3));
    CResponder::Instance().ScriptResult(IDCANCEL);

    EXPECT_TRUE(list.OnPrintCommand(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));

    EXPECT_FALSE(QFile::exists(pdfPath));
}


// A printout that turns to landscape for its first page and back for the
// second, as the loudspeaker plan does: the preview shows each sheet whole in
// its own orientation, and its Print... button prints the job.
TEST_F(PrintTest, PreviewShowsEveryPageWholeInItsOwnOrientation)
{
    struct Turning : CPrintable {
        int GetPageCount() override { return 2; }
        void PrepareDC() override
        {
            if (GetPrintContext().currentPage == 1)
                CPrintView::GetCurrent()->SetLandscape(true);
        }
        void PrintPage() override { GetPrintContext().painter->fillRect(GetPrintContext().drawRect, Qt::black); }
    } printable;

    std::vector<bool> landscape;
    std::vector<bool> cornersDrawn;
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget* dialog) {
        auto* preview = qobject_cast<CPrintPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr);
        for (int index = 0; index < preview->GetPageCount(); ++index) {
            const CPreviewPage& page = preview->GetPage(index);
            const QSize paper = page.GetPaperPixels();
            landscape.push_back(paper.width() > paper.height());
            // Just inside the far corner of the page's drawing rectangle.
            const QRect area = page.GetPrintablePixels();
            const QPointF corner = area.topLeft() + QPointF(area.width() - 110, area.height() - 110);
            const QImage image = page.Render(600);
            const double scale = 600.0 / paper.width();
            cornersDrawn.push_back(image.pixelColor((corner * scale).toPoint()) == Qt::black);
        }
        qobject_cast<QPushButton*>(GetDlgItem(preview, CPrintPreviewDialog::IDC_PRINT))->click();
        EXPECT_TRUE(preview->IsPrintChosen());
    });
    CResponder::Instance().ScriptResult(IDOK);  // the print dialog

    EXPECT_TRUE(printable.OnPrintCommand(ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr, nullptr));

    EXPECT_EQ(landscape, (std::vector<bool>{true, false}));
    EXPECT_EQ(cornersDrawn, (std::vector<bool>{true, true}));
    EXPECT_EQ(PdfPageCount(), 2);
}


// The same list printed at four printer resolutions: its sheets read the same,
// the header, the table and the largest text at the same fractions of the
// sheet.
TEST_F(PrintTest, TheSheetIsTheSameAtEveryPrinterResolution)
{
    TestList list;
    list.setWindowTitle("speaker distances");
    list.Fill(Rows(60));
    struct Look {
        QPointF pageNumber;
        QPointF documentName;
        QPointF heading;
        double largestText = 0;
    };
    std::vector<std::vector<Look>> looks;
    for (const int dotsPerInch : {150, 300, 600, 1200}) {
        SCOPED_TRACE(dotsPerInch);
        CPrintView::SetPrinterSource([this, dotsPerInch] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
            printer->setResolution(dotsPerInch);
            return printer;
        });
        CResponder::Instance().ScriptResult(IDOK);
        ASSERT_TRUE(list.OnPrintCommand(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));
        const std::vector<UiCheck::PdfPage> sheets = UiCheck::ReadPdfWords(pdfPath);
        ASSERT_EQ(sheets.size(), 2u);
        looks.emplace_back();
        for (const UiCheck::PdfPage& sheet : sheets) {
            const UiCheck::PdfWord* page = sheet.Find("Page");
            const UiCheck::PdfWord* name = sheet.Find("Living");
            const UiCheck::PdfWord* heading = sheet.Find("Name");
            ASSERT_TRUE(page && name && heading) << sheet.Text().toStdString();
            looks.back().push_back({sheet.Place(*page), sheet.Place(*name), sheet.Place(*heading), sheet.LargestText()});
        }
    }
    for (std::size_t resolution = 1; resolution < looks.size(); ++resolution)
        for (std::size_t sheet = 0; sheet < 2; ++sheet) {
            SCOPED_TRACE(testing::Message() << "resolution " << resolution << " sheet " << sheet);
            const Look& a = looks[0][sheet];
            const Look& b = looks[resolution][sheet];
            for (const auto& [first, second] : {std::pair{a.pageNumber, b.pageNumber},
                                                 std::pair{a.documentName, b.documentName},
                                                 std::pair{a.heading, b.heading}}) {
                EXPECT_NEAR(first.x(), second.x(), 0.01);
                EXPECT_NEAR(first.y(), second.y(), 0.005);
            }
            EXPECT_NEAR(a.largestText, b.largestText, a.largestText * 0.15);
        }
}

// A print target the print system refuses: it cannot start the job, or it
// takes the first sheet and refuses the next.
class RefusingTarget : public CPrintTarget {
public:
    explicit RefusingTarget(bool refusesStart) : refusesStart(refusesStart)
    {
        sheet.setDotsPerMeterX(11811);
        sheet.setDotsPerMeterY(11811);
    }
    QPaintDevice* Device() override { return refusesStart ? static_cast<QPaintDevice*>(&nothing) : &sheet; }
    bool NewPage() override { return false; }
    QRect PrintableArea() const override { return QRect(0, 0, 4800, 6800); }

private:
    bool refusesStart;
    QImage nothing;
    QImage sheet{2400, 3400, QImage::Format_RGB32};
};

class RefusedView : public CPrintView {
public:
    RefusedView(CPrintable* printable, bool refusesStart) : CPrintView(printable), refusesStart(refusesStart) {}

protected:
    std::unique_ptr<CPrintTarget> MakeTarget(QPrinter&) override
    {
        return std::make_unique<RefusingTarget>(refusesStart);
    }

private:
    bool refusesStart;
};

// A job the print system refuses is told in the program's words, whenever it
// is refused, and the printable puts back what it changed for the job.
TEST_F(PrintTest, AJobThePrintSystemRefusesIsReported)
{
    for (const bool refusesStart : {true, false}) {
        SCOPED_TRACE(refusesStart ? "refused at the start" : "refused at the second sheet");
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        TestList list;
        list.setWindowTitle("speaker distances");
        list.Fill(Rows(60));
        RefusedView view(&list, refusesStart);
        CResponder::Instance().ScriptResult(IDOK);
        EXPECT_FALSE(view.Print());
        const std::vector<Question>& asked = CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), 2u) << "the print dialog, then the message";
        EXPECT_EQ(asked[1].caption, "Print");
        EXPECT_TRUE(asked[1].text.startsWith("Printing failed.")) << asked[1].text.toStdString();
    }
    // A file that cannot be written, through the print command.
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    pdfPath = QString::fromStdString((TestSupport::SandboxPath() / "missing" / "job.pdf").string());
    TestList list;
    list.Fill(Rows(3));
    EXPECT_EQ(PrintCommandToPdf(list, pdfPath), -1);
    ASSERT_EQ(CResponder::Instance().Asked().size(), 2u);
    EXPECT_TRUE(CResponder::Instance().Asked()[1].text.contains(pdfPath)) << CResponder::Instance().Asked()[1].text.toStdString();
}

// A printout to a file that fails part way (a full disk) leaves the file that
// was there before, or none: never a cut file under the name asked for. The
// toolkit tells of a failure within its first part only; later ones (after the
// first page, within the file's last lines) are found in what was written.
TEST_F(PrintTest, APrintoutThatFailsPartWayLeavesNoCutFile)
{
    // The size of a whole printout made now: printouts differ (their date is
    // printed, and the file carries the shapes of the digits it shows), so
    // each case measures it afresh.
    const auto printWhole = [] {
        const std::filesystem::path whole = TestSupport::MakeScratchFolder("wholeprint") / "job.pdf";
        TestList list;
        list.Fill(Rows(200));
        CResponder::Instance().SetUnattended(true);
        EXPECT_NE(PrintCommandToPdf(list, QString::fromStdString(whole.string())), -1);
        EXPECT_GT(CountPdfPages(QString::fromStdString(whole.string())), 2);
        return rlim_t(std::filesystem::file_size(whole));
    };
    const struct {
        const char* name;
        rlim_t (*limit)(rlim_t wholeSize);
    } failures[] = {
        {"within the first part", [](rlim_t) -> rlim_t { return 4096; }},
        {"after the first page", [](rlim_t wholeSize) { return wholeSize / 2; }},
        // Short of the trailer and its end mark.
        {"within the last lines", [](rlim_t wholeSize) { return wholeSize - 64; }},
    };
    for (const auto& failure : failures) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(failure.name) + (earlier ? ", over an earlier printout" : ", a new file"));
            rlim_t wholeSize = printWhole();
            ASSERT_FALSE(HasFailure());
            const std::filesystem::path folder = TestSupport::MakeScratchFolder("fullprint");
            const std::filesystem::path file = folder / "job.pdf";
            for (int attempt = 0;; ++attempt) {
                std::filesystem::remove(file);
                if (earlier)
                    TestSupport::WriteFile(file, "the earlier printout");
                CResponder::Instance().Reset();
                CResponder::Instance().SetUnattended(true);
                TestList list;
                list.Fill(Rows(200));
                {
                    const TestSupport::FileSizeLimit full(failure.limit(wholeSize));
                    ASSERT_TRUE(full.Set());
                    PrintCommandToPdf(list, QString::fromStdString(file.string()));
                }
                // A printout shorter than the one measured (the minute turned,
                // and the date's other digits carry other shapes) came out
                // whole: measured again from itself.
                if (CResponder::Instance().Asked().size() != 1u || attempt == 2)
                    break;
                wholeSize = rlim_t(std::filesystem::file_size(file));
            }
            ASSERT_EQ(CResponder::Instance().Asked().size(), 2u) << "the print dialog, then the message";
            EXPECT_TRUE(CResponder::Instance().Asked()[1].text.startsWith("Printing failed. The file " +
                                                                          QString::fromStdString(file.string())))
                << CResponder::Instance().Asked()[1].text.toStdString();
            if (earlier) {
                EXPECT_EQ(TestSupport::ReadFile(file), "the earlier printout");
            }
            size_t entries = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
                ++entries;
            EXPECT_EQ(entries, earlier ? 1u : 0u) << "nothing else is left in the folder";
        }
    }
}

// Printing to a file proposes a folder that exists and can be written, inside
// the sandbox: the document's, else the documents folder, else the sandbox.
TEST_F(PrintTest, PrintToFileProposesAFolderThatCanBeWritten)
{
    const std::filesystem::path sandbox = TestSupport::SandboxPath();
    const std::filesystem::path documents = Platform::DocumentsFolder();
    ASSERT_EQ(documents.string().rfind(sandbox.string(), 0), 0u) << documents;
    const bool hadDocuments = std::filesystem::exists(documents);
    const std::filesystem::path layouts = TestSupport::MakeScratchFolder("layouts");
    std::filesystem::remove_all(documents);

    SetActiveDocumentPathSource([&layouts] { return Util::String((layouts / "Living room.ovl").string()); });
    EXPECT_EQ(PrintFileFolder(), layouts);
    EXPECT_EQ(QString::fromStdString((layouts / "Living room.pdf").string()),
              CPrintView::MakePdfPrinter()->outputFileName());

    // A printer without a file of its own, as a queue, gets the same file
    // proposed for "Print to File" in the print dialog.
    QPrinter queue(QPrinter::HighResolution);
    ASSERT_TRUE(queue.outputFileName().isEmpty());
    {
        QPrintDialog dialog(&queue);
        ProposePrintFile(dialog);
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->text(), QString::fromStdString((layouts / "Living room.pdf").string()));
    }

    SetActiveDocumentPathSource([&sandbox] { return Util::String((sandbox / "gone" / "Living room.ovl").string()); });
    EXPECT_EQ(PrintFileFolder(), sandbox) << "no documents folder";
    SetActiveDocumentPathSource(nullptr);
    EXPECT_EQ(PrintFileFolder(), sandbox);

    std::filesystem::create_directories(documents);
    EXPECT_EQ(PrintFileFolder(), documents);
    if (!hadDocuments)
        std::filesystem::remove_all(documents);
}

// A document whose name is not UTF-8 (as an older program wrote accented
// names) prints to a file of its own name: the proposal shows the name as
// file dialogs do, and the file written has the document's bytes.
TEST_F(PrintTest, ADocumentWhoseNameIsNotUtf8PrintsToAFileOfItsOwnName)
{
    const std::filesystem::path layouts = TestSupport::MakeScratchFolder("layouts");
    const std::filesystem::path document = layouts / "K\xFC" "che.ovl";
    SetActiveDocumentPathSource([&document] { return Util::String(document.native()); });
    const std::filesystem::path expected = layouts / "K\xFC" "che.pdf";
    EXPECT_EQ(CPrintView::MakePdfPrinter()->outputFileName(), PathToQString(expected.native()));
    CPrintView::SetPrinterSource([] { return CPrintView::MakePdfPrinter(); });

    TestList list;
    list.setWindowTitle("speaker distances");
    list.Fill(Rows(3));
    CResponder::Instance().ScriptResult(IDOK);
    EXPECT_TRUE(list.OnPrintCommand(ID_FILE_PRINT, CN_COMMAND, nullptr, nullptr));

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(layouts))
        written.push_back(entry.path().filename().native());
    EXPECT_EQ(written, std::vector<std::string>{expected.filename().native()});
    std::ifstream in(expected, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

}  // namespace
}  // namespace UiTest
