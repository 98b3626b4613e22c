// The loudspeakers' plan of the example document and of the "Try it" system,
// previewed with File > Print Preview on A4, on A5 and on a narrow paper, the
// plan turned as the print option asks or left upright. Read from the
// drawing's own commands (its lines and the boxes of its pictures, which no
// font changes): every loudspeaker's box stands on its side of the listener
// at the angle the printed table gives it, covers no other box, and its line
// runs from the listener at that angle to the edge of its box.

#include "RoadFixture.h"

#include "model/products/ProgramSettings.h"
#include "uicheck/PrintedDrawing.h"
#include "uiframework/printing/PrintPreview.h"
#include "uiframework/printing/PrintView.h"

#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace Road {
namespace {

struct PlanPaper {
    const char* name;
    QPageSize size;
    QPageLayout::Orientation orientation;
    bool landscapeAsNecessary;
};

// How far, in degrees, a box's or a line's direction may stray from its
// loudspeaker's angle: a box moved aside from another at its place stays
// beside it, on its side of the listener.
constexpr double kPlanStray = 30;

// Degrees clockwise from straight ahead (up the sheet), -180 to 180.
double Direction(QPointF from, QPointF to)
{
    return std::atan2(to.x() - from.x(), from.y() - to.y()) * 180 / std::numbers::pi;
}

double Apart(double degrees, double other)
{
    const double turn = std::fmod(std::abs(degrees - other), 360.0);
    return std::min(turn, 360 - turn);
}

// The plan's sheet: the one whose drawing has the loudspeakers' dashed lines.
const UiCheck::Drawing* PlanSheet(const std::vector<UiCheck::Drawing>& sheets)
{
    for (const UiCheck::Drawing& sheet : sheets)
        if (sheet.Says(QStringLiteral("Speaker Layout")) &&
            std::any_of(sheet.lines.begin(), sheet.lines.end(),
                        [](const UiCheck::DrawnLine& line) { return line.pen.style() == Qt::DashLine; }))
            return &sheet;
    return nullptr;
}

// The angles of the printed table, row by row: its last column, each a
// signed whole number of degrees.
std::vector<int> TableAngles(const std::vector<UiCheck::Drawing>& sheets)
{
    static const QRegularExpression degrees(QStringLiteral("^([+-]\\d+|0)$"));
    for (const UiCheck::Drawing& sheet : sheets) {
        if (!sheet.Says(QStringLiteral("Angle (degrees)")))
            continue;
        std::vector<int> angles;
        for (const UiCheck::DrawnText& text : sheet.texts)
            if (degrees.match(text.text).hasMatch())
                angles.push_back(text.text.toInt());
        return angles;
    }
    return {};
}

class RoadPrintPlan : public RoadTest {
protected:
    // File > Print Preview on the paper: what each recorded sheet draws.
    std::vector<UiCheck::Drawing> PreviewOn(const PlanPaper& paper)
    {
        ProgramSettings::UseLandscape() = paper.landscapeAsNecessary;
        MFCUtil::CPrintView::SetPrinterSource([paper] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(600);
            printer->setPageSize(paper.size);
            printer->setPageOrientation(paper.orientation);
            return printer;
        });
        std::vector<UiCheck::Drawing> sheets;
        OnDialog<MFCUtil::CPrintPreviewDialog>(
            [&sheets](MFCUtil::CPrintPreviewDialog& preview) {
                for (int index = 0; index < preview.GetPageCount(); ++index)
                    sheets.push_back(UiCheck::ReadDrawing(preview.GetPage(index)));
            },
            true, MFCUtil::IDCANCEL);
        ClickMenu("FileMenu", "Print Pre&view");
        MFCUtil::CPrintView::SetPrinterSource(nullptr);
        return sheets;
    }

    void CheckThePlanOnEveryPaper()
    {
        const QPageSize narrow(QSizeF(80, 160), QPageSize::Millimeter, QStringLiteral("Narrow"));
        const PlanPaper papers[] = {
            {"A4", QPageSize(QPageSize::A4), QPageLayout::Portrait, true},
            {"A5", QPageSize(QPageSize::A5), QPageLayout::Portrait, true},
            {"A5 upright", QPageSize(QPageSize::A5), QPageLayout::Portrait, false},
            {"Narrow", narrow, QPageLayout::Portrait, true},
            {"Narrow upright", narrow, QPageLayout::Portrait, false},
        };
        for (const PlanPaper& paper : papers) {
            SCOPED_TRACE(paper.name);
            const std::vector<UiCheck::Drawing> sheets = PreviewOn(paper);
            const UiCheck::Drawing* plan = PlanSheet(sheets);
            ASSERT_NE(plan, nullptr) << "no plan among " << sheets.size() << " sheets";
            CheckPlan(*plan, TableAngles(sheets));
        }
    }

    // The plan draws, for each row of the table in turn, the loudspeaker's
    // dashed line from its box to the listener; then each loudspeaker's box in
    // the same order, a picture in a frame.
    static void CheckPlan(const UiCheck::Drawing& plan, const std::vector<int>& angles)
    {
        std::vector<QLineF> lines;
        for (const UiCheck::DrawnLine& line : plan.lines)
            if (line.pen.style() == Qt::DashLine)
                lines.push_back(line.line);
        ASSERT_FALSE(angles.empty()) << "the table's angles";
        ASSERT_EQ(lines.size(), angles.size()) << "a line for every row of the table";
        const auto rows = static_cast<std::ptrdiff_t>(angles.size());
        ASSERT_GE(static_cast<std::ptrdiff_t>(plan.pictures.size()), rows);
        ASSERT_GE(static_cast<std::ptrdiff_t>(plan.rectangles.size()), rows) << "a frame around every box";
        const std::vector<QRectF> pictures(plan.pictures.end() - rows, plan.pictures.end());
        const std::vector<QRectF> boxes(plan.rectangles.end() - rows, plan.rectangles.end());
        const QPointF listener = lines.front().p2();
        // In the sheet's pixels, 600 to the inch.
        const double tolerance = 2;
        const auto near = [tolerance](const QRectF& a, const QRectF& b) {
            return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
                   std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
        };
        for (std::size_t row = 0; row < angles.size(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1) + ", " + std::to_string(angles[row]) + " degrees");
            const QLineF& line = lines[row];
            const QRectF& box = boxes[row];
            EXPECT_TRUE(near(box, pictures[row])) << "the frame is the picture's";
            EXPECT_LT(QLineF(line.p2(), listener).length(), 1.0) << "every line ends at the listener";
            // The line's far end on the box's edge: not short of it, not inside.
            EXPECT_TRUE(box.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(line.p1()) &&
                        !box.adjusted(tolerance, tolerance, -tolerance, -tolerance).contains(line.p1()))
                << "the line ends at (" << line.p1().x() << ", " << line.p1().y() << "), the box is at ("
                << box.left() << ", " << box.top() << ") to (" << box.right() << ", " << box.bottom() << ")";
            for (std::size_t other = 0; other < row; ++other) {
                const QRectF common = box.intersected(boxes[other]);
                EXPECT_FALSE(common.width() > tolerance && common.height() > tolerance)
                    << "the box covers row " << other + 1 << "'s";
            }
            if (box.contains(listener))
                continue;
            const double boxAt = Direction(listener, box.center());
            EXPECT_LE(Apart(boxAt, angles[row]), kPlanStray) << "the box stands at " << boxAt << " degrees";
            const double lineAt = Direction(listener, line.p1());
            EXPECT_LE(Apart(lineAt, angles[row]), kPlanStray) << "the line runs at " << lineAt << " degrees";
        }
    }
};

TEST_F(RoadPrintPlan, TheExampleDocumentsPlanIsRightOnEveryPaper)
{
    const std::filesystem::path document = sandbox / "cards-and-speakers.ovl";
    std::filesystem::copy_file(std::filesystem::path(DOCUMENT_GOLDEN_FOLDER) / "cards-and-speakers.ovl", document);
    Start({document.string()});
    if (HasFatalFailure())
        return;
    CheckThePlanOnEveryPaper();
    Quit();
}

TEST_F(RoadPrintPlan, TheTryItSystemsPlanIsRightOnEveryPaper)
{
    Start();
    OnMessage("Fetch from Product", MFCUtil::IDNO);
    BuildSmallSystem();
    if (HasFatalFailure())
        return;
    CheckThePlanOnEveryPaper();
    OnMessage(QString(), MFCUtil::IDNO);
    Quit();
}

}  // namespace
}  // namespace Road
