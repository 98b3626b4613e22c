// A small system with its settings pages shown, saved, and every page
// printed with File > Print at four printer resolutions: each sheet reads the
// same at every resolution (header, content and text size the same fractions
// of the sheet), names the document and the time of the job, has content, and
// the diagram's sheet has no blotted region.

#include "RoadFixture.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "uicheck/PdfWords.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/ProductPropertyList.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Road {
namespace {

using PdfSheet = UiCheck::PdfPage;
using UiCheck::PdfWord;

// What a reader sees of a sheet, as fractions of the sheet.
struct SheetLook {
    double headerTop = 0;   // the highest word's top
    QPointF pageNumber;     // the "Page" of "Page N of M"
    QPointF documentName;   // the document's file name
    double contentTop = 0;  // the highest word under the header
    double largestText = 0;
    int contentWords = 0;
};

// The index of the word "Page" that starts "Page <sheet> of <sheets>", -1
// when the sheet has none.
int PageNumberWord(const PdfSheet& sheet, int number, int count)
{
    const std::vector<PdfWord>& words = sheet.words;
    for (std::size_t index = 0; index + 3 < words.size(); ++index)
        if (words[index].text == "Page" && words[index + 1].text == QString::number(number) &&
            words[index + 2].text == "of" && words[index + 3].text == QString::number(count))
            return static_cast<int>(index);
    return -1;
}

class RoadPrint : public RoadTest {
protected:
    // File > Print into a PDF at the resolution, the print dialog answered
    // with OK; the sheets, and the job's time as the header may show it.
    std::vector<PdfSheet> PrintAll(int dotsPerInch, QStringList& times)
    {
        const QString pdf = QString::fromStdString((sandbox / ("all-" + std::to_string(dotsPerInch) + ".pdf")).string());
        MFCUtil::CPrintView::SetPrinterSource([pdf, dotsPerInch] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setResolution(dotsPerInch);
            return printer;
        });
        OnDialog<QPrintDialog>({}, true, MFCUtil::IDOK);
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        times = {QDateTime::currentDateTime().toString(format)};
        ClickMenu("FileMenu", "&Print...");
        times << QDateTime::currentDateTime().toString(format);
        MFCUtil::CPrintView::SetPrinterSource(nullptr);
        pdfs[dotsPerInch] = pdf;
        return UiCheck::ReadPdfWords(pdf);
    }

    SheetLook Look(const PdfSheet& sheet, int number, int count, const QStringList& times)
    {
        SheetLook look;
        const QString text = sheet.Text();
        const int page = PageNumberWord(sheet, number, count);
        EXPECT_GE(page, 0) << "Page " << number << " of " << count << ": " << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(times.front()) || text.contains(times.back()))
            << "the time of the job, " << times.front().toStdString() << ": " << text.left(300).toStdString();
        const PdfWord* name = sheet.Find("lounge.ovl");
        EXPECT_NE(name, nullptr) << "the document's name: " << text.left(300).toStdString();
        if (page < 0 || !name)
            return look;
        const PdfWord& pageWord = sheet.words[static_cast<std::size_t>(page)];
        look.pageNumber = sheet.Place(pageWord);
        look.documentName = sheet.Place(*name);
        look.headerTop = 1;
        look.contentTop = 1;
        for (const PdfWord& word : sheet.words) {
            look.headerTop = std::min(look.headerTop, word.box.top() / sheet.size.height());
            if (word.box.top() > pageWord.box.bottom()) {
                look.contentTop = std::min(look.contentTop, word.box.top() / sheet.size.height());
                ++look.contentWords;
            }
        }
        look.largestText = sheet.LargestText();
        return look;
    }

    std::map<int, QString> pdfs;
};

TEST_F(RoadPrint, EveryPagePrintsTheSameSheetAtEveryPrinterResolution)
{
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    if (HasFatalFailure())
        return;
    ClickMenu("ViewMenu", "Propert&y Pages");
    AnswerFileName(sandbox / "lounge.ovl");
    ClickMenu("FileMenu", "Save &As...");
    std::vector<CListPropertiesView*> categoryPages;
    for (CPropertyPageInfo* page : Frame().GetPages())
        if (auto* category = dynamic_cast<CListPropertiesView*>(page); category && page->IsAvailable())
            categoryPages.push_back(category);
    ASSERT_FALSE(categoryPages.empty()) << "the controller's settings pages are shown";

    std::map<int, std::vector<SheetLook>> looks;
    for (const int dotsPerInch : {600, 150, 300, 1200}) {
        SCOPED_TRACE(dotsPerInch);
        QStringList times;
        const std::vector<PdfSheet> sheets = PrintAll(dotsPerInch, times);
        ASSERT_GT(sheets.size(), 3u);
        QString all;
        for (std::size_t index = 0; index < sheets.size(); ++index) {
            SCOPED_TRACE(index + 1);
            looks[dotsPerInch].push_back(
                Look(sheets[index], static_cast<int>(index) + 1, static_cast<int>(sheets.size()), times));
            EXPECT_GT(looks[dotsPerInch].back().contentWords, 0) << "the sheet has content";
            all += sheets[index].Text() + "\n";
        }
        EXPECT_TRUE(sheets.front().Text().contains("System Layout")) << sheets.front().Text().left(200).toStdString();
        // The plan's table and the calibration table with their headings,
        // though neither page was ever shown.
        for (const char* title : {"Speaker Layout", "Angle (degrees)", "Speaker Calibration", "Calibration Order"})
            EXPECT_TRUE(all.contains(title)) << title;
        // Every category with settings to show (entered for the printout).
        for (CListPropertiesView* category : categoryPages) {
            if (category->GetList()->GetRowCount() > 0) {
                EXPECT_TRUE(all.contains(QString::fromStdString(category->GetTitle().c_str()), Qt::CaseInsensitive))
                    << category->GetTitle().c_str();
            }
        }
        if (HasFatalFailure())
            return;
    }

    // Every sheet as at 600 dots per inch.
    const std::vector<SheetLook>& reference = looks[600];
    for (const int dotsPerInch : {150, 300, 1200}) {
        SCOPED_TRACE(dotsPerInch);
        const std::vector<SheetLook>& other = looks[dotsPerInch];
        ASSERT_EQ(other.size(), reference.size());
        for (std::size_t index = 0; index < other.size(); ++index) {
            SCOPED_TRACE(index + 1);
            const SheetLook& a = reference[index];
            const SheetLook& b = other[index];
            EXPECT_NEAR(b.headerTop, a.headerTop, 0.005);
            EXPECT_NEAR(b.pageNumber.x(), a.pageNumber.x(), 0.01);
            EXPECT_NEAR(b.pageNumber.y(), a.pageNumber.y(), 0.005);
            EXPECT_NEAR(b.documentName.x(), a.documentName.x(), 0.01);
            EXPECT_NEAR(b.documentName.y(), a.documentName.y(), 0.005);
            EXPECT_NEAR(b.contentTop, a.contentTop, 0.005);
            EXPECT_NEAR(b.largestText, a.largestText, a.largestText * 0.15);
        }
    }

    // The diagram under the header seen from afar: texts and boxes, no
    // solid blots.
    for (const auto& [dotsPerInch, pdf] : pdfs) {
        SCOPED_TRACE(dotsPerInch);
        const QImage sheet = UiCheck::RenderPdfSheet(pdf, 1, 40, pdf + "-diagram");
        ASSERT_FALSE(sheet.isNull());
        const QImage diagram = sheet.copy(0, sheet.height() / 5, sheet.width(), sheet.height() - sheet.height() / 5);
        EXPECT_LT(UiCheck::DarkestBlock(diagram, std::max(4, diagram.width() / 48)), 0.45);
    }
    Quit();
}

}  // namespace
}  // namespace Road
