// The printout of the speaker distances plan: the plan with the angle of
// every loudspeaker, then the table of places.

#include "ui/editors/SpeakerDistanceCtrl.h"

#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/productspage/DiagramPictures.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/printing/PrintView.h"
#include "model/products/ProgramSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

enum DistanceColumn { POSITION, TYPE, DISTANCE, ANGLE };

// How far a printed cell, or its line, may stray from its loudspeaker's angle
// when cells at one place are set side by side.
constexpr double kPrintedStray = 25 * std::numbers::pi / 180;
// The plan that does not stand true on its sheet is laid out larger by this
// step, so that it prints smaller, at most this many times (some 200 times
// smaller).
constexpr double kShrinkStep = 1.25;
constexpr int kShrinkSteps = 24;

bool PlanSegmentTouches(const QLineF& line, const QRectF& area)
{
    if (area.contains(line.p1()) || area.contains(line.p2()))
        return true;
    const QLineF edges[4] = {{area.topLeft(), area.topRight()},
                             {area.topRight(), area.bottomRight()},
                             {area.bottomRight(), area.bottomLeft()},
                             {area.bottomLeft(), area.topLeft()}};
    for (const QLineF& edge : edges)
        if (line.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}

void DrawPlanArrow(QPainter& painter, QPointF from, QPointF to)
{
    painter.drawLine(from, to);
    const double back = std::atan2(from.y() - to.y(), from.x() - to.x());
    constexpr double kHalfAngle = std::numbers::pi / 8;
    constexpr double kSize = 4;
    const QPolygonF head{to, to + QPointF(std::cos(back + kHalfAngle), std::sin(back + kHalfAngle)) * kSize,
                         to + QPointF(std::cos(back - kHalfAngle), std::sin(back - kHalfAngle)) * kSize};
    painter.drawPolygon(head);
}

}  // namespace

CSpeakerDistanceCtrl::CSpeakerDistanceList::CSpeakerDistanceList(std::vector<CSpeakerDistanceCtrl::Info> shown,
                                                                  QWidget* parent)
    : CTListCtrlBase(parent), rows(std::move(shown))
{
    InsertColumn(POSITION, "Position");
    InsertColumn(TYPE, "Type");
    InsertColumn(DISTANCE, "Distance");
    InsertColumn(ANGLE, "Angle (degrees)");
    for (CSpeakerDistanceCtrl::Info& info : rows)
        AddItem(&info);
}

Util::String CSpeakerDistanceCtrl::CSpeakerDistanceList::GetCellText(int row, int column)
{
    const CSpeakerDistanceCtrl::Info* info = GetItemObject(row);
    if (!info || !info->speaker)
        return {};
    const CSpeaker& speaker = *info->speaker;
    switch (column) {
    case POSITION: return SpeakerPositionNames[speaker.GetPosition()];
    case TYPE: return speaker.GetDefaultName();
    case DISTANCE: return SpeakerPlan::DistanceText(speaker.GetDistance(), GetModelApplication().UseMetricUnits());
    case ANGLE: return SpeakerPlan::SignedDegrees(SpeakerPlan::DegreesFromAhead(speaker.GetAngle()));
    default: return {};
    }
}

std::unique_ptr<CSpeakerDistanceCtrl::CSpeakerDistanceList> CSpeakerDistanceCtrl::MakeTable()
{
    auto table = std::make_unique<CSpeakerDistanceList>(GetCells(), this);
    MFCUtil::SetControlId(table.get(), IDC_TABLE);
    table->setWindowTitle(QStringLiteral("Speaker Layout"));
    table->hide();
    return table;
}

bool CSpeakerDistanceCtrl::IsAreaOccupied(const QRect& area) const
{
    const QPoint listener = GetGeometry().Centre();
    for (const Info& info : GetCells()) {
        if (info.cell->geometry().intersects(area))
            return true;
        if (PlanSegmentTouches(QLineF(GetAnchorPoint(*info.cell), listener), QRectF(area)))
            return true;
    }
    return false;
}

void CSpeakerDistanceCtrl::PrepareDC()
{
    MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    if (info.currentPage != 1 || !ProgramSettings::UseLandscape())
        return;
    // A sheet that, turned, would be less than three headers tall would leave
    // the plan next to no room under its header: it stays as it is.
    if (info.printer) {
        QPageLayout turned = info.printer->pageLayout();
        turned.setOrientation(QPageLayout::Landscape);
        if (turned.paintRectPixels(MFCUtil::PRINT_UNITS_PER_INCH).height() < 3 * MFCUtil::PRINT_HEADER_HEIGHT)
            return;
    }
    if (MFCUtil::CPrintView* view = MFCUtil::CPrintView::GetCurrent())
        view->SetLandscape(true);
}

void CSpeakerDistanceCtrl::PrintPage()
{
    if (!MFCUtil::GetPrintContext().painter)
        return;
    // The page may never have been shown, or been left: the printout has the
    // cells of its own then.
    const bool ownCells = GetCells().empty();
    if (ownCells)
        MakeCells();
    if (MFCUtil::GetPrintContext().currentPage == 1)
        PrintPlan();
    else
        PrintTable();
    if (ownCells)
        RemoveCells();
}

QRect CSpeakerDistanceCtrl::DrawAngleLabel(QPainter& painter, const Info& info, const std::vector<QRect>& placed)
{
    const QPointF anchor = GetAnchorPoint(*info.cell);
    const QPointF listener = GetGeometry().Centre();
    painter.setPen(QPen(QColor(128, 128, 128), 0, Qt::DashLine));
    painter.drawLine(anchor, listener);

    const QString degrees = MFCUtil::ToQString(
        SpeakerPlan::SignedDegrees(SpeakerPlan::DegreesFromAhead(info.speaker->GetAngle())));
    // In the plan's pixels, so that it keeps its size when the plan is mapped
    // onto the page.
    const QFont& font = CWndProduct::TitleFont();
    QFont small = font;
    small.setPixelSize(std::max(1, font.pixelSize() * 2 / 3));
    const QFontMetrics metrics(font);
    const QFontMetrics smallMetrics(small);
    const QSize size(metrics.horizontalAdvance(degrees) + smallMetrics.horizontalAdvance(QLatin1Char('o')),
                     metrics.height());

    // Off the middle of the line, at right angles to it, a step further each
    // time on one side and then the other, until the label covers no cell,
    // no line and no label placed before it. Where no such place is left on
    // the plan, the first free of labels stands, then the middle itself.
    const QPointF middle = (anchor + listener) / 2;
    const QPointF along = listener - anchor;
    const double length = std::hypot(along.x(), along.y());
    QPointF across = length > 0 ? QPointF(-along.y(), along.x()) / length : QPointF(1, 0);
    if (across.x() < 0 || (across.x() == 0 && across.y() < 0))
        across = -across;
    const auto boxAt = [&](double offset) {
        const QPointF centre = middle + across * offset;
        return QRect(QPoint(static_cast<int>(centre.x()) - size.width() / 2,
                            static_cast<int>(centre.y()) - size.height() / 2),
                     size);
    };
    const auto coversLabel = [&placed](const QRect& candidate) {
        return std::any_of(placed.begin(), placed.end(),
                           [&candidate](const QRect& label) { return label.intersects(candidate); });
    };
    const QRect page = rect();
    std::optional<double> chosen;
    std::optional<double> freeOfLabels;
    constexpr double kStep = 5.0;
    for (int steps = 0; steps <= 1000 && !chosen; ++steps)
        for (const double offset : {kStep * steps, -kStep * steps}) {
            const QRect candidate = boxAt(offset);
            if (!page.contains(candidate) || coversLabel(candidate))
                continue;
            if (!freeOfLabels)
                freeOfLabels = offset;
            if (!IsAreaOccupied(candidate)) {
                chosen = offset;
                break;
            }
        }
    const double offset = chosen.value_or(freeOfLabels.value_or(0.0));
    const QRect box = boxAt(offset);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(box.topLeft(), QSize(metrics.horizontalAdvance(degrees), size.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, degrees);
    painter.setFont(small);
    painter.drawText(QPoint(box.left() + metrics.horizontalAdvance(degrees), box.top() + smallMetrics.ascent()),
                     QStringLiteral("o"));
    if (std::abs(offset) > 20) {
        const QPointF centre = QRectF(box).center();
        const double halfW = box.width() / 2.0;
        const double halfH = box.height() / 2.0;
        const double reach = std::min(across.x() != 0 ? halfW / std::abs(across.x()) : 1e9,
                                      across.y() != 0 ? halfH / std::abs(across.y()) : 1e9);
        painter.setPen(QPen(QColor(128, 128, 128), 0));
        painter.setBrush(QColor(128, 128, 128));
        const QPointF toward = offset > 0 ? -across : across;
        DrawPlanArrow(painter, centre + toward * reach, middle);
        painter.setBrush(Qt::NoBrush);
    }
    return box;
}

void CSpeakerDistanceCtrl::SeparateCoveringCells()
{
    std::vector<QRect> boxes;
    for (const Info& info : GetCells())
        boxes.push_back(info.cell->geometry());
    boxes = SpeakerPlan::SeparatedCells(boxes, GetGeometry().Centre(), rect());
    std::size_t index = 0;
    for (const Info& info : GetCells())
        info.cell->move(boxes[index++].topLeft());
}

bool CSpeakerDistanceCtrl::CellsStandTrue() const
{
    const SpeakerPlan::Geometry geometry = GetGeometry();
    const std::vector<Info> shown = GetCells();
    for (auto each = shown.begin(); each != shown.end(); ++each) {
        const QRect box = each->cell->geometry();
        if (!rect().contains(box))
            return false;
        if (std::any_of(shown.begin(), each, [&box](const Info& other) { return other.cell->geometry().intersects(box); }))
            return false;
        // A loudspeaker at the listening position has no direction.
        if (each->speaker->GetDistance() == 0)
            continue;
        const double angle = each->speaker->GetAngle();
        if (geometry.Stray(box.center(), angle) > kPrintedStray ||
            geometry.Stray(GetAnchorPoint(*each->cell), angle) > kPrintedStray)
            return false;
    }
    return true;
}

void CSpeakerDistanceCtrl::LayOutForSheet(QSize sheet)
{
    double larger = 1;
    for (int step = 0;; ++step, larger *= kShrinkStep) {
        resize(std::max(1, qRound(sheet.width() * larger)), std::max(1, qRound(sheet.height() * larger)));
        scale = FittingScale();
        PlaceCells();
        SeparateCoveringCells();
        if (step == kShrinkSteps || CellsStandTrue())
            return;
    }
}

void CSpeakerDistanceCtrl::PrintPlan()
{
    MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    QPainter& painter = *info.painter;
    const QRect inside = PrintFramedHeader("Speaker Layout");
    if (inside.width() <= 0 || inside.height() <= 0)
        return;

    // The plan laid out for the sheet, whatever the page's window looks like:
    // the drawing area's proportions at the screen's size of a pixel (or
    // larger, to print smaller), every cell at the largest scale that fits
    // them all. The window's own layout comes back afterwards.
    const QSize shownSize = size();
    const double shownScale = scale;
    printLayout = true;
    const double toScreen = double(logicalDpiY()) / int(MFCUtil::PRINT_UNITS_PER_INCH);
    LayOutForSheet(QSize(qRound(inside.width() * toScreen), qRound(inside.height() * toScreen)));

    painter.save();
    const QRect page = info.drawRect;
    info.drawRect = inside;
    SetupPrintMapping();
    info.drawRect = page;
    painter.setBackgroundMode(Qt::TransparentMode);
    const std::vector<Info> shown = GetCells();
    std::vector<QRect> labels;
    for (const Info& each : shown)
        labels.push_back(DrawAngleLabel(painter, each, labels));
    const QPoint listener = GetGeometry().Centre();
    DrawListeningPosition(painter, QRect(listener - QPoint(16, 16), QSize(32, 32)), 1, false);
    // Each cell as the screen shows it, finely rastered, so that its fonts keep
    // their size on the page; framed, so that its line, which ends at its
    // edge, meets the box it names.
    constexpr int kFineness = 4;
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    for (const Info& each : shown) {
        QImage image(each.cell->size() * kFineness, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kFineness);
        image.fill(Qt::transparent);
        QPainter cellPainter(&image);
        each.cell->Draw(cellPainter, QRect(QPoint(), each.cell->size()));
        cellPainter.end();
        painter.drawImage(each.cell->geometry(), image);
        painter.drawRect(QRectF(each.cell->geometry()));
    }
    painter.restore();

    resize(shownSize);
    printLayout = false;
    scale = shownScale;
    PlaceCells();
}

void CSpeakerDistanceCtrl::PrintTable()
{
    MFCUtil::CPrintInfo& info = MFCUtil::GetPrintContext();
    PrintHeader("Speaker Layout");
    std::unique_ptr<CSpeakerDistanceList> table = MakeTable();
    const QRect area = info.drawRect.adjusted(0, MFCUtil::PrintContentTop() - info.drawRect.top(), 0, 0);
    table->PrintList(*info.painter, area.left(), area.top(), area.right() + 1, area.bottom() + 1);
}
