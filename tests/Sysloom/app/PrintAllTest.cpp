// Printing every page of the main window as one job, into a PDF file: which
// pages print and in what order, neighbouring lists joined, the page numbers of
// the whole job, the current page alone, the preview, and a job with nothing
// to print.

#include "AppTestSupport.h"

#include "app/AppCommands.h"
#include "app/MainFrame.h"
#include "app/PrintAllView.h"
#include "support/Sandbox.h"
#include "uicheck/PdfWords.h"
#include "ui/pageinfo/PrintingDelegatedToList.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/printing/PrintPreview.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/printing/Printable.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MFCUtil;

// A page that prints its title and page number, pageCount pages.
class PrintablePage : public AppTest::TestPage, public CPrintable {
public:
    // The title goes to the TestPage base, whose title member PrintPage draws later. The page
    // count is fixed per page, so a test can add up the sheets a job should have.
    PrintablePage(std::string title, int pageCount) : TestPage(std::move(title)), pageCount(pageCount) {}

    // Read when the job collects its pages, so a test may clear the flag after the page was added.
    bool CanPrint() override { return printable; }
    int GetPageCount() override { return pageCount; }
    // Counts instead of a flag: a second begin within one job, or a begin without its end, shows
    // up as a wrong number.
    void BeginPrinting() override { ++begun; }
    void EndPrinting() override { ++ended; }
    void PrintPage() override
    {
        // The context carries the painter, the area to draw in and the sheet number for the call
        // being made. That number is the page's own, from 1, and not the job's: Beta prints "Beta
        // sheet 1" on the sheet whose header says "Page 4 of 4".
        CPrintInfo& info = GetPrintContext();
        PrintHeader(GetTitle());
        QPainter& painter = *info.painter;
        QFont font;
        // A thirtieth of the drawing height, in pixels, keeps the text the same share of the sheet
        // at whatever resolution the printer has.
        font.setPixelSize(info.drawRect.height() / 30);
        painter.setFont(font);
        // The top edge is moved down by the header's height, so that the centred text is kept
        // clear of what PrintHeader has drawn.
        painter.drawText(info.drawRect.adjusted(0, PRINT_HEADER_HEIGHT, 0, 0), Qt::AlignCenter,
                         QString::fromStdString(title + " sheet " + std::to_string(info.currentPage)));
    }

    int pageCount;
    bool printable = true;
    int begun = 0;
    int ended = 0;
};

// A page whose sheets are landscape, as the system diagram's are.
class LandscapePage : public PrintablePage {
public:
    using PrintablePage::PrintablePage;
    // The orientation is asked for through the view that is printing, which can be missing, hence
    // the test for null. PrintablePage asks for nothing, so a portrait page after a landscape one
    // shows whether the orientation is put back between pages.
    void PrepareDC() override
    {
        if (CPrintView* view = CPrintView::GetCurrent())
            view->SetLandscape(true);
    }
};

struct Row {
    std::string name;
};

// The list's items are addresses of elements of rows, so the vector must not grow or be reordered
// once the items have been added.
class RowList : public CTListCtrlBase<Row> {
public:
    // With the usual count of 5 the rows run from "row 0" to "row 4", which is why the tests look
    // for row 4 as the last line of a list.
    RowList(QWidget* parent, const std::string& prefix, int count = 5) : CTListCtrlBase(parent)
    {
        setWindowTitle(QString::fromStdString(prefix));
        InsertColumn(0, "Name", LVCFMT_LEFT);
        for (int index = 0; index < count; ++index)
            rows.push_back({prefix + " row " + std::to_string(index)});
        // A loop of its own, after the vector is complete: adding each row as it was pushed would
        // leave earlier items pointing at freed memory whenever the vector reallocated.
        for (Row& row : rows)
            AddItem(&row);
    }
    Util::String GetCellText(int row, int) override { return GetItemObject(row)->name; }

private:
    std::vector<Row> rows;
};

// A page whose window holds a list, as list pages do.
class ListPage : public AppTest::TestPage {
public:
    // The page is not a CPrintable itself, so what prints is the list found in it. The list can
    // take the page as its parent here because the TestPage base has already been built.
    explicit ListPage(std::string title, int rows = 5) : TestPage(title), list(new RowList(this, title, rows))
    {
        (new QVBoxLayout(this))->addWidget(list);
    }
    RowList* list;
};

// A page that prints its list through the page, as the settings and key
// pages do.
class DelegatingListPage : public AppTest::TestPage, public CPrintingDelegatedToList {
public:
    // TestPage has to stay first among the bases: bases are built in the order they are declared,
    // and the list made for the second one takes the finished page as its parent. The title is
    // used twice and so is copied, not moved.
    explicit DelegatingListPage(std::string title)
        : TestPage(title), CPrintingDelegatedToList(new RowList(this, title))
    {
        (new QVBoxLayout(this))->addWidget(GetPrintedList());
    }
};

// Each test adds pages to a real main window, runs its print command with the dialog scripted,
// then reads the PDF back. The job number ties these together: Print raises it, the printer source
// writes to the file it names and the reading helpers open that same file.
class PrintAllTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::App();
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        folder = QString::fromStdString(TestSupport::MakeScratchFolder("print-all").string());
        // The source runs when a printer is needed, so the file name follows the job number of
        // that moment. It holds a pointer to the fixture and must therefore be taken away in
        // TearDown.
        CPrintView::SetPrinterSource([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(Pdf());
            printer->setResolution(300);
            return printer;
        });
        // The window asks this function for its document; these tests have none, so it answers
        // null.
        frame = std::make_unique<CMainFrame>(AppTest::App(), [] { return nullptr; });
        frame->resize(1000, 700);
        frame->show();
        // The cast gives null if the window's print view is of another type. The fatal check then
        // ends SetUp, and the test body does not run with a null view.
        view = dynamic_cast<CPrintAllView*>(&frame->GetPrintAll());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The window goes while the printer source is still installed, and view, which points at
        // an object the window handed out, must not be used after this.
        frame.reset();
        CPrintView::SetPrinterSource(nullptr);
        CResponder::Instance().Reset();
    }

    // Forwards whatever the page's constructor takes, so one helper serves pages with a title
    // alone and pages with a count too. The pointer returned lets a test set flags before the job
    // and read counters after it.
    template <class Page, class... Arguments>
    Page* Add(Arguments&&... arguments)
    {
        auto* page = new Page(std::forward<Arguments>(arguments)...);
        frame->AddPage(page);
        return page;
    }
    // Before the first Print the number is 0, so a test can check that "job0.pdf" was not written
    // by a cancelled job.
    QString Pdf() const { return folder + "/job" + QString::number(job) + ".pdf"; }
    // The PDF's text, page by page: each printed line on a line of its own, so
    // that what one line holds is found whichever fonts the machine has.
    std::vector<std::string> PageTexts() const
    {
        std::vector<std::string> pages;
        for (const UiCheck::PdfPage& page : UiCheck::ReadPdfWords(Pdf())) {
            QString text;
            for (std::size_t k = 0; k < page.words.size(); ++k) {
                // Words are compared by their line number with the word before: the same line
                // gives a space, another line a break. No break follows the last word of a sheet,
                // so a caller that searches for whole lines must add one.
                if (k > 0)
                    text += page.words[k].line == page.words[k - 1].line ? QLatin1Char(' ') : QLatin1Char('\n');
                text += page.words[k].text;
            }
            // A sheet without words is left out, so the size of the result is the number of sheets
            // with text and not the number of sheets in the file.
            if (!text.isEmpty())
                pages.push_back(text.toStdString());
        }
        return pages;
    }
    // Whether each page of the PDF is wider than it is high.
    std::vector<bool> LandscapeSheets(int pages) const
    {
        QProcess process;
        process.start("pdfinfo", {"-f", "1", "-l", QString::number(pages), Pdf()});
        // A tool that cannot be started also makes this fail; the result is then empty and the
        // caller's comparison fails as well.
        EXPECT_TRUE(process.waitForFinished(30000));
        std::vector<bool> landscape;
        // Takes the width and the height from a line such as "Page 1 size: 842 x 595 pts", which
        // gives true because 842 is greater than 595. Other lines of the output do not match and
        // add nothing.
        const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (const QRegularExpressionMatch match = size.match(QString::fromLatin1(line)); match.hasMatch())
                landscape.push_back(match.captured(1).toDouble() > match.captured(2).toDouble());
        return landscape;
    }
    // Every page of the PDF as a picture has ink.
    int PagesWithInk() const
    {
        const QString prefix = folder + "/page" + QString::number(job);
        QProcess process;
        // 20 dots an inch is enough to tell ink from blank paper and keeps the pixel loops short:
        // an A4 sheet becomes about 165 by 234 pixels.
        process.start("pdftoppm", {"-r", "20", "-png", Pdf(), prefix});
        EXPECT_TRUE(process.waitForFinished(30000));
        int inked = 0;
        for (const QString& name : QDir(folder).entryList({"page" + QString::number(job) + "*.png"})) {
            const QImage picture(folder + "/" + name);
            bool ink = false;
            // Both loops stop at the first pixel darker than mid grey, so a blank sheet is the
            // only one scanned to its end.
            for (int y = 0; y < picture.height() && !ink; ++y)
                for (int x = 0; x < picture.width() && !ink; ++x)
                    ink = qGray(picture.pixel(x, y)) < 128;
            inked += ink ? 1 : 0;
        }
        return inked;
    }
    // Runs the print command with the print dialog answered.
    void Print(std::function<void(QPrintDialog&)> fill = {})
    {
        // Raised before the command runs, because the printer source and the reading helpers both
        // take the file name from it. Each call so leaves a PDF of its own.
        ++job;
        // The answer has to be queued first: the dialog opens and closes inside RunCommand.
        // Settings that fill makes on the dialog's printer are in place before the dialog's
        // result, OK, is acted on.
        CResponder::Instance().ScriptDialog(IDOK, [fill](QWidget* dialog) {
            auto* print = qobject_cast<QPrintDialog*>(dialog);
            ASSERT_NE(print, nullptr);
            if (fill)
                fill(*print);
        });
        frame->RunCommand(AppCommand::Print);
    }

    QString folder;
    int job = 0;
    std::unique_ptr<CMainFrame> frame;
    CPrintAllView* view = nullptr;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(PrintAllTest, EveryPrintablePageInPageOrderWithNeighbouringListsJoined)
{
    auto* alpha = Add<PrintablePage>("Alpha", 2);
    Add<ListPage>("Sources");
    Add<ListPage>("Speakers");
    auto* hidden = Add<PrintablePage>("Gamma", 1);
    hidden->printable = false;
    auto* beta = Add<PrintablePage>("Beta", 1);
    frame->SortPages();
    // Called directly with no answer queued, and with the job number still 0, so the check after
    // it looks for "job0.pdf".
    EXPECT_FALSE(view->PrintAll()) << "the dialog left unanswered is cancelled";
    EXPECT_FALSE(QFile::exists(Pdf()));

    Print();
    // After the job the pages stay listed, the joined set of lists is gone.
    EXPECT_EQ(view->GetPrintables().size(), 2u) << "Gamma cannot print";
    // Only Alpha's two sheets and Beta's one are counted here, 3 in all, although the job had 4:
    // the sheet of the joined lists went with its set.
    EXPECT_EQ(view->GetPageCounts(), (std::vector<int>{2, 1}));
    const std::vector<std::string> pages = PageTexts();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(Contains(pages[0], "Alpha sheet 1") && Contains(pages[0], "Page 1 of 4")) << pages[0];
    EXPECT_TRUE(Contains(pages[1], "Alpha sheet 2") && Contains(pages[1], "Page 2 of 4")) << pages[1];
    // The last row of one list and the first row of the next on one sheet prove that no page break
    // was put between them.
    EXPECT_TRUE(Contains(pages[2], "Sources row 4") && Contains(pages[2], "Speakers row 0"))
        << "the two lists print as one set: " << pages[2];
    EXPECT_TRUE(Contains(pages[3], "Beta sheet 1") && Contains(pages[3], "Page 4 of 4")) << pages[3];
    EXPECT_EQ(PagesWithInk(), 4);
    // One and not two: the job cancelled at the dialog must not have begun any page.
    EXPECT_EQ(alpha->begun, 1);
    EXPECT_EQ(beta->ended, 1);
    // Pages not shown were entered so that they could fill themselves, and are
    // still not visited.
    EXPECT_FALSE(alpha->entered.empty());
    EXPECT_FALSE(alpha->IsDone());
    EXPECT_EQ(alpha->size(), frame->GetPageAreaSize()) << "a page not shown prints at the page area's size";
}

TEST_F(PrintAllTest, EverySheetHasTheOrientationItsPageAsksFor)
{
    Add<LandscapePage>("Diagram", 2);
    Add<PrintablePage>("Alpha", 1);
    Add<LandscapePage>("Flow", 1);
    frame->SortPages();
    Print();
    // The comparison covers the number of sheets too. Alpha's portrait sheet between the landscape
    // ones shows that the setting neither stays on after Diagram nor is lost before Flow.
    EXPECT_EQ(LandscapeSheets(4), (std::vector<bool>{true, true, false, true}));
    const std::vector<std::string> pages = PageTexts();
    ASSERT_EQ(pages.size(), 4u);
    for (const auto& [page, text] : std::vector<std::pair<int, std::string>>{
             {0, "Diagram sheet 1"}, {1, "Diagram sheet 2"}, {2, "Alpha sheet 1"}, {3, "Flow sheet 1"}})
        EXPECT_TRUE(Contains(pages[static_cast<size_t>(page)], text)) << pages[static_cast<size_t>(page)];
    EXPECT_EQ(PagesWithInk(), 4);
}

TEST_F(PrintAllTest, TheCurrentPageAlonePrintsOnlyItsOwnPages)
{
    Add<PrintablePage>("Alpha", 2);
    auto* beta = Add<PrintablePage>("Beta", 2);
    ASSERT_TRUE(frame->ShowPage(beta));
    QString offered;
    Print([&offered](QPrintDialog& dialog) {
        // If the button is missing, the text stays empty and the comparison after the job fails,
        // so the script needs no check of its own.
        if (auto* choice = dialog.findChild<QRadioButton*>("printCurrentPage"))
            offered = choice->text();
        dialog.printer()->setPrintRange(QPrinter::CurrentPage);
    });
    EXPECT_EQ(offered, "&Current (Beta) page only");
    const std::vector<std::string> pages = PageTexts();
    ASSERT_EQ(pages.size(), 2u);
    // The numbering is still that of the whole job: Alpha's two sheets come first, so Beta's first
    // is 3 of 4 even though only Beta is printed.
    EXPECT_TRUE(Contains(pages[0], "Beta sheet 1") && Contains(pages[0], "Page 3 of 4")) << pages[0];
    EXPECT_TRUE(Contains(pages[1], "Beta sheet 2")) << pages[1];
}

TEST_F(PrintAllTest, PreviewOpensAndClosesAndAJobWithoutPrintablePagesSaysSo)
{
    frame->RunCommand(AppCommand::PrintPreview);
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].caption, "Print") << "nothing to print is said, not printed";
    // Clears the recorded question, and unattended running is then asked for again so that the
    // preview below cannot wait for a user.
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);

    auto* alpha = Add<PrintablePage>("Alpha", 1);
    bool shown = false;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&shown](QWidget* dialog) {
        shown = qobject_cast<MFCUtil::CPrintPreviewDialog*>(dialog) != nullptr;
    });
    frame->RunCommand(AppCommand::PrintPreview);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(view->IsPrinting()) << "the preview has closed";
    // Compares the two counts with each other, since the number of times a preview begins a page
    // does not matter as long as each begin is ended.
    EXPECT_EQ(alpha->begun, alpha->ended);
}

TEST_F(PrintAllTest, PagesThatPrintTheirListJoinNeighbouringListsInOneSet)
{
    Add<PrintablePage>("Alpha", 1);
    Add<DelegatingListPage>("Keys");
    Add<ListPage>("Sources");
    Add<DelegatingListPage>("Presets");
    frame->SortPages();
    Print();
    const std::vector<std::string> pages = PageTexts();
    ASSERT_EQ(pages.size(), 2u) << "the three lists share a sheet";
    // The last rows of the first and third lists and the first row of the middle one: together
    // they show that a page printing through its list joins a plain list on either side of it.
    for (const char* row : {"Keys row 4", "Sources row 0", "Presets row 4"})
        EXPECT_TRUE(Contains(pages[1], row)) << row << ": " << pages[1];
    EXPECT_TRUE(Contains(pages[1], "Page 2 of 2")) << pages[1];
}

TEST_F(PrintAllTest, EachJobIsDatedWhenItStarts)
{
    Add<PrintablePage>("Alpha", 1);
    // The clock passes a second after the view was made.
    for (const std::time_t made = std::time(nullptr); std::time(nullptr) == made;)
        QTest::qWait(20);
    const std::time_t started = std::time(nullptr);
    Print();
    EXPECT_GE(view->GetTime(), started);
    EXPECT_LE(view->GetTime(), std::time(nullptr));
}

TEST_F(PrintAllTest, PreviewOpensAtTheCurrentPagesFirstSheet)
{
    Add<PrintablePage>("Alpha", 2);
    auto* beta = Add<PrintablePage>("Beta", 2);
    ASSERT_TRUE(frame->ShowPage(beta));
    // No sheet has this index, so a preview that never opened cannot pass.
    int opened = -1;
    int sheets = 0;
    bool atTop = false;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget* dialog) {
        auto* preview = qobject_cast<CPrintPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr);
        preview->show();
        // Lets the preview lay itself out and scroll; before that, the current sheet and the
        // scroll bar would not yet show where it opens.
        QApplication::processEvents();
        opened = preview->GetCurrentPage();
        sheets = preview->GetPageCount();
        // The sheet is at the top of the view, not only counted current.
        auto* scroller = preview->findChild<QScrollArea*>();
        ASSERT_NE(scroller, nullptr);
        atTop = scroller->verticalScrollBar()->value() > 0;
        preview->hide();
    });
    frame->RunCommand(AppCommand::PrintPreview);
    EXPECT_EQ(sheets, 4);
    // Sheets are counted from 0 here: Alpha has 0 and 1, so Beta starts at 2.
    EXPECT_EQ(opened, 2) << "Beta's first sheet, the third";
    EXPECT_TRUE(atTop);
}

// Paper chosen in the print dialog, smaller than the printer's: the job is
// laid out for it, every row prints and the sheets are numbered as printed;
// the current page alone prints all of its own sheets.
TEST_F(PrintAllTest, PaperChosenInTheDialogPrintsEveryRow)
{
    Add<PrintablePage>("Alpha", 1);
    Add<ListPage>("Sources", 70);
    auto* speakers = Add<ListPage>("Speakers", 70);
    frame->SortPages();
    const auto choose = [](QPageSize::PageSizeId paper, bool currentOnly) {
        return [paper, currentOnly](QPrintDialog& dialog) {
            dialog.printer()->setPageSize(QPageSize(paper));
            if (currentOnly)
                dialog.printer()->setPrintRange(QPrinter::CurrentPage);
        };
    };
    Print(choose(QPageSize::A4, false));
    // Read before the next Print, which moves the file name on to the next job.
    const std::size_t a4Sheets = PageTexts().size();
    for (const bool currentOnly : {false, true}) {
        SCOPED_TRACE(currentOnly ? "the current page alone" : "every page");
        if (currentOnly) {
            ASSERT_TRUE(frame->ShowPage(speakers));
        }
        Print(choose(QPageSize::A5, currentOnly));
        const std::vector<std::string> pages = PageTexts();
        // The current page alone leaves out Alpha's single sheet, so one is added to make the two
        // counts comparable. The lists are joined, so this run must hold the rows of both, not
        // just those of Speakers.
        EXPECT_GT(pages.size() + (currentOnly ? 1 : 0), a4Sheets) << "smaller paper takes more sheets";
        std::string all;
        for (const std::string& page : pages)
            all += page + "\n";
        for (const char* list : {"Sources", "Speakers"})
            for (int row = 0; row < 70; ++row) {
                // The line break belongs to the text searched for: without it "Sources row 1"
                // would also be found in "Sources row 10".
                const std::string text = std::string(list) + " row " + std::to_string(row) + "\n";
                EXPECT_TRUE(Contains(all, text)) << text;
            }
        // The number the last sheet must carry. If the current page alone gives 5 sheets, Alpha's
        // still counts and the last one reads "Page 6 of 6".
        const int sheets = static_cast<int>(pages.size()) + (currentOnly ? 1 : 0);
        const std::string last = "Page " + std::to_string(sheets) + " of " + std::to_string(sheets);
        EXPECT_TRUE(Contains(pages.back(), last)) << last << ": " << pages.back();
    }
}
