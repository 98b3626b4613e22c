/*
 * Draws a speaker box with a caption under it and passes mouse input on to the plan. CalcSize must
 * run before Draw, since it leaves in bodySize the box size by which Draw splits the cell into box
 * and caption. The cell holds no drag state: the plan tracks the drag, moves the widget and writes
 * the new distance to the speaker, from which the caption reads it.
 */
#include "ui/editors/SpeakerDistanceCell.h"

#include "model/items/Item.h"
#include "model/products/ModelApplication.h"
#include "model/products/ProductType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceGeometry.h"
#include "ui/productspage/LooksBytes.h"
#include "uiframework/core/Text.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

Util::String CellDistanceItemText(const CSpeaker& speaker)
{
    CItem* folder = speaker.GetOutputItem();
    CItem* distance = folder ? folder->Find("Distance") : nullptr;
    return distance ? distance->GetText() : Util::String();
}

const char* CellPositionName(const CSpeaker& speaker)
{
    const int position = speaker.GetPosition();
    return position >= 0 && position < kPositionCount ? SpeakerPositionNames[position] : "";
}

bool CellUsesMetric()
{
    return GetModelApplication().UseMetricUnits();
}

}  // namespace

CSpeakerDistanceCell::CSpeakerDistanceCell(CSpeaker& speaker, CProductCtrl& canvas, CSpeakerDistanceCtrl& plan)
    : CWndSpeaker(speaker, canvas), plan(plan)
{
    // As a child of the plan the cell has its geometry in plan coordinates. setParent also hides a
    // widget, which is why the plan shows the cell afterwards.
    setParent(&plan);
    setWindowTitle({});
}

Util::String CSpeakerDistanceCell::GetCaption() const
{
    return Util::String::Format("%s\n%s", CellPositionName(GetSpeaker()),
                                SpeakerPlan::DistanceText(GetSpeaker().GetDistance(), CellUsesMetric()).c_str());
}

void CSpeakerDistanceCell::WriteFaceState(LooksBytes& state) const
{
    CWndSpeaker::WriteFaceState(state);
    // Draw also depends on the box size and the background colour, so both belong to the state; a
    // change in something left out would not show in it.
    state << GetCaption() << (plan.GetSelectedCell() == this) << bodySize
          << plan.palette().color(QPalette::Base).rgba();
}

QSize CSpeakerDistanceCell::CalcSize()
{
    bodySize = CWndSpeaker::CalcSize();
    const QFontMetrics metrics(TitleFont());
    const QString text = MFCUtil::ToQString(
        Util::String::Format("%s\n%s", CellPositionName(GetSpeaker()), CellDistanceItemText(GetSpeaker()).c_str()));
    // The large rectangle leaves the text room to be measured in full. A box of 60 by 40 with text
    // of 80 by 26 gives a body width of 83 and a cell of 85 by 71: 40 + 26 + 3, plus 2 for the
    // frame.
    const QRect measured = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text);
    bodySize.setWidth(std::max(bodySize.width(), measured.width() + 3));
    const QSize size(bodySize.width() + 2, std::max(bodySize.height() + measured.height() + 3, bodySize.height()) + 2);
    resize(size);
    update();
    return size;
}

void CSpeakerDistanceCell::Draw(QPainter& painter, const QRect& target)
{
    const QRect body(target.topLeft() + QPoint(1, 1), bodySize);
    painter.save();
    if (!IsPrinting(painter))
        painter.fillRect(target, plan.palette().color(QPalette::Base));
    painter.restore();
    CWndSpeaker::Draw(painter, body);
    painter.save();
    if (plan.GetSelectedCell() == this) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // drawRect with a 1 pixel pen reaches one pixel beyond the given width and height, so the
        // frame is shrunk to stay inside the cell.
        painter.drawRect(target.adjusted(0, 0, -1, -1));
    }
    painter.setFont(TitleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect below(target.left(), body.bottom() + 2, target.width(), target.bottom() - body.bottom() - 1);
    painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop, MFCUtil::ToQString(GetCaption()));
    painter.restore();
}

int CSpeakerDistanceCell::GetHelpText(const QPoint&, Util::String& text)
{
    const CSpeaker& speaker = GetSpeaker();
    const Util::String type = CProductType::GetName(speaker.GetProductType());
    const int minimum = speaker.GetMinimumDistance();
    const Util::String maximum = SpeakerPlan::DistanceText(speaker.GetMaximumDistance(), CellUsesMetric());
    if (minimum == 0)
        text = Util::String::Format("%s [%s]. This speaker may be located up to %s from the listening position.",
                                    type.c_str(), CellPositionName(speaker), maximum.c_str());
    else
        text = Util::String::Format(
            "%s [%s]. This speaker may be located between %s and %s from the listening position.", type.c_str(),
            CellPositionName(speaker), SpeakerPlan::DistanceText(minimum, CellUsesMetric()).c_str(), maximum.c_str());
    // Position 3 gives 7, or 8 for a subwoofer, so the two speakers at one position are told
    // apart.
    return 1 + speaker.GetPosition() * 2 + (speaker.IsSubwoofer() ? 1 : 0);
}

void CSpeakerDistanceCell::mousePressEvent(QMouseEvent* event)
{
    // Points go to the plan in its own coordinates. The cell moves under the pointer during a
    // drag, so local ones would shift with it.
    if (event->button() == Qt::LeftButton)
        plan.BeginDrag(*this, mapToParent(event->position().toPoint()));
}

void CSpeakerDistanceCell::mouseMoveEvent(QMouseEvent* event)
{
    if (plan.IsDragging())
        plan.DragTo(mapToParent(event->position().toPoint()));
}

void CSpeakerDistanceCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        plan.EndDrag();
}

void CSpeakerDistanceCell::mouseDoubleClickEvent(QMouseEvent*) {}

void CSpeakerDistanceCell::contextMenuEvent(QContextMenuEvent* event)
{
    // An accepted event is not passed on to the parent widget.
    event->accept();
}

#include "moc_SpeakerDistanceCell.cpp"
