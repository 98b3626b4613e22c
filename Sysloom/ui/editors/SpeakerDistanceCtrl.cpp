// The speaker distances plan: its cells, their places, the drag and the keys.

#include "ui/editors/SpeakerDistanceCtrl.h"

#include "model/items/EnumItem.h"
#include "model/items/Item.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "ui/editors/SpeakerDistanceBar.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/productspage/DiagramPictures.h"
#include "ui/productspage/ProductCtrl.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

using SpeakerPlan::Geometry;

namespace {

constexpr int kPlanListenerSize = 32;

QPen PlanLinePen()
{
    QPen pen(QColor(128, 128, 128), 0, Qt::DashLine);
    return pen;
}

}  // namespace

CSpeakerDistanceCtrl::CSpeakerDistanceCtrl(CProduct* controller, QWidget* parent)
    : CWndBase(parent), controller(controller), canvas(new CProductCtrl(this))
{
    setObjectName(QStringLiteral("Speaker distance ctrl"));
    setWindowTitle(QStringLiteral("Speaker distance ctrl"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    canvas->hide();
    DescribeSelection();
}

CSpeakerDistanceCtrl::~CSpeakerDistanceCtrl() = default;

// --- the cells ---

void CSpeakerDistanceCtrl::CreateCells()
{
    DestroyCells();
    MakeCells();
    ScaleToFit();
    PlaceCells();
    // A plan filled while hidden may not have its final size yet, so followFit makes resizeEvent
    // fit the scale anew until Zoom clears it.
    followFit = !isVisible();
}

void CSpeakerDistanceCtrl::MakeCells()
{
    // The first pass takes the speakers, the second the subwoofers, and control ids run on without
    // gaps: speakers at 0 and 2 and a subwoofer at 0 get 1, 2 and 3.
    int id = 1;
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < 10; ++position) {
            CSpeaker* speaker = column ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
            if (!speaker)
                continue;
            auto* cell = new CSpeakerDistanceCell(*speaker, *canvas, *this);
            MFCUtil::SetControlId(cell, id++);
            cell->CalcSize();
            cell->show();
            cells[static_cast<std::size_t>(position)][static_cast<std::size_t>(column)] = {cell, speaker};
        }
}

void CSpeakerDistanceCtrl::DestroyCells()
{
    // The rear separation is measured between cells on the plan, so it must be written to the
    // controller's item before they are removed.
    UpdateRearSeparation();
    UpdateAspect();
    RemoveCells();
}

void CSpeakerDistanceCtrl::RemoveCells()
{
    // selected and dragged are cleared before the deletes so that neither points at a dead cell,
    // and DescribeSelection follows once selected is null because it would otherwise read that
    // cell's caption. Emptied entries are skipped by GetCells, so a second call does no harm.
    selected = nullptr;
    DescribeSelection();
    dragged = nullptr;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    for (auto& place : cells)
        for (Info& info : place) {
            delete info.cell;
            info = {};
        }
}

std::vector<CSpeakerDistanceCtrl::Info> CSpeakerDistanceCtrl::GetCells() const
{
    // Speakers come first by position, then subwoofers, which is also the order Page Down follows.
    // The entries are copies; changing them leaves the plan's own table as it was.
    std::vector<Info> shown;
    for (int column = 0; column < 2; ++column)
        for (const auto& place : cells)
            if (place[static_cast<std::size_t>(column)].cell)
                shown.push_back(place[static_cast<std::size_t>(column)]);
    return shown;
}

CSpeakerDistanceCell* CSpeakerDistanceCtrl::GetCell(int position, bool subwoofer) const
{
    if (position < 0 || position >= 10)
        return nullptr;
    return cells[static_cast<std::size_t>(position)][subwoofer ? 1 : 0].cell;
}

CSpeakerDistanceCtrl::Info* CSpeakerDistanceCtrl::FindInfo(const CSpeakerDistanceCell& cell)
{
    for (auto& place : cells)
        for (Info& info : place)
            if (info.cell == &cell)
                return &info;
    return nullptr;
}

const CSpeakerDistanceCtrl::Info* CSpeakerDistanceCtrl::FindInfo(const CSpeakerDistanceCell& cell) const
{
    return const_cast<CSpeakerDistanceCtrl*>(this)->FindInfo(cell);
}

void CSpeakerDistanceCtrl::SelectCell(CSpeakerDistanceCell* cell)
{
    if (selected == cell)
        return;
    if (selected)
        selected->update();
    selected = cell;
    if (selected)
        selected->update();
    DescribeSelection();
}

void CSpeakerDistanceCtrl::SelectNextCell(bool forwards)
{
    const std::vector<Info> cells = GetCells();
    if (cells.empty())
        return;
    const auto at = std::find_if(cells.begin(), cells.end(), [this](const Info& info) { return info.cell == selected; });
    const auto count = static_cast<std::ptrdiff_t>(cells.size());
    // With nothing selected, forwards starts at the first cell and backwards at the last. Adding
    // count before the remainder keeps it from going negative: with 3 cells, back from 0 gives -1,
    // then 2; forward from 2 gives 3, then 0.
    std::ptrdiff_t index = at == cells.end() ? (forwards ? 0 : count - 1) : (at - cells.begin()) + (forwards ? 1 : -1);
    index = (index + count) % count;
    SelectCell(cells[static_cast<std::size_t>(index)].cell);
}

void CSpeakerDistanceCtrl::DescribeSelection()
{
    // A reader hears which loudspeaker the keys move, and where it now is;
    // before one is chosen, how to choose one.
    setAccessibleDescription(selected ? MFCUtil::ToQString(selected->GetCaption()).replace(QLatin1Char('\n'),
                                                                                          QStringLiteral(", "))
                                      : QStringLiteral("No speaker chosen: Page Down and Page Up choose one."));
}

// --- scale ---

Geometry CSpeakerDistanceCtrl::GetGeometry() const
{
    // Computed afresh from the member scale, so a caller that changes scale for a moment also
    // changes what AllCellsFit tests.
    return Geometry::OfClient(rect(), scale);
}

void CSpeakerDistanceCtrl::ScaleToFit()
{
    SetScale(FittingScale());
    PlaceCells();
    // Gives the keys back to the plan after a click on the bar's button.
    setFocus();
}

double CSpeakerDistanceCtrl::FittingScale()
{
    const double kept = scale;
    double chosen = 0.5;
    // Tries 128 down to 0.5 in quarters and stops at the first fit, which is therefore the
    // largest; if none fits, 0.5 stands. With no cells the first try succeeds. scale is borrowed
    // because the fit test reads it, and is put back before the return.
    for (int n = 512; n >= 2; --n) {
        scale = n * 0.25;
        if (AllCellsFit()) {
            chosen = scale;
            break;
        }
    }
    scale = kept;
    return chosen;
}

void CSpeakerDistanceCtrl::SetScale(double value)
{
    update();
    // The scale must be stored before PlaceCells, which turns distances into pixels with it. bar
    // may be null, and then just the plan changes.
    scale = value;
    PlaceCells();
    if (bar) {
        bar->GetRuler().SetScale(value);
        bar->update();
    }
}

bool CSpeakerDistanceCtrl::Zoom(int delta)
{
    const double kept = scale;
    scale += delta * 0.25;
    // One step is 0.25, so 1.0 is the lowest scale a zoom accepts. On success followFit ends, so
    // later resizes keep the chosen scale while the cells fit; a refusal restores the old scale
    // and beeps.
    if (scale > 0.75 && AllCellsFit()) {
        const double accepted = scale;
        scale = kept;
        followFit = false;
        SetScale(accepted);
        PlaceCells();
        return true;
    }
    scale = kept;
    MFCUtil::MessageBeep();
    return false;
}

// --- places ---

QPoint CSpeakerDistanceCtrl::GetCentre(const QWidget& cell)
{
    // Matches MoveCellTo, which subtracts the same halves: a cell 85 wide centred on 100 is put at
    // 58, and 58 + 42 gives 100 again.
    return {cell.x() + cell.width() / 2, cell.y() + cell.height() / 2};
}

QPoint CSpeakerDistanceCtrl::GetAnchorPoint(const CSpeakerDistanceCell& cell) const
{
    return SpeakerPlan::AnchorPoint(cell.GetSpeaker().GetPosition(), cell.geometry());
}

bool CSpeakerDistanceCtrl::CellFits(const QWidget& cell, QPoint centre) const
{
    return GetGeometry().CellFits(cell.size(), centre);
}

bool CSpeakerDistanceCtrl::AllCellsFit() const
{
    const Geometry geometry = GetGeometry();
    // Places are worked out from the speakers' angle and distance, not from where the widgets
    // stand, so a scale can be tried before cells are moved.
    for (const Info& info : GetCells())
        if (!geometry.CellFits(info.cell->size(),
                               geometry.PointFromPolar(info.speaker->GetAngle(), info.speaker->GetDistance())))
            return false;
    return true;
}

bool CSpeakerDistanceCtrl::CanPlaceCell(const CSpeakerDistanceCell& cell, QPoint centre) const
{
    const Geometry geometry = GetGeometry();
    const CSpeaker& speaker = cell.GetSpeaker();
    // Tests without changing anything, so that callers can refuse a move with cell and speaker
    // untouched. The angle must be allowed for the position, the cell must fit the plan, and the
    // distance must lie between the speaker's limits, both included.
    if (!SpeakerPlan::IsAngleAllowed(speaker.GetPosition(), speaker.IsSubwoofer(), geometry.AngleFromPoint(centre)))
        return false;
    if (!geometry.CellFits(cell.size(), centre))
        return false;
    const int distance = geometry.DistanceFromPoint(centre);
    return speaker.GetMinimumDistance() <= distance && distance <= speaker.GetMaximumDistance();
}

void CSpeakerDistanceCtrl::MoveCellTo(CSpeakerDistanceCell& cell, QPoint centre)
{
    const QPoint listener = GetGeometry().Centre();
    QPoint anchor = GetAnchorPoint(cell);
    // The line to the listener is invalidated at its old place and again at its new one; without
    // the first, the old line could stay on the screen. This moves the widget alone: the speaker's
    // distance and angle are left to the callers.
    InvalidateSegment(anchor.x(), anchor.y(), listener.x(), listener.y());
    cell.move(centre.x() - cell.width() / 2, centre.y() - cell.height() / 2);
    anchor = GetAnchorPoint(cell);
    InvalidateSegment(anchor.x(), anchor.y(), listener.x(), listener.y());
}

void CSpeakerDistanceCtrl::OnCellMoved(CSpeakerDistanceCell& cell)
{
    CSpeaker& speaker = cell.GetSpeaker();
    // The distance is read back from the pixel the cell now stands on, so it is rounded to what
    // the scale can show. The angle is left to the caller, since ChangeDistance keeps the stored
    // one.
    speaker.SetDistance(GetGeometry().DistanceFromPoint(GetCentre(cell)));
    cell.update();
    if (!speaker.IsSubwoofer() &&
        (speaker.GetPosition() == CSpeakerType::RearRight || speaker.GetPosition() == CSpeakerType::RearLeft))
        UpdateRearSeparation();
}

void CSpeakerDistanceCtrl::PlaceCell(CSpeakerDistanceCell& cell, const CSpeaker& speaker)
{
    // Goes from speaker to screen and writes nothing back, so a change of scale leaves distance
    // and angle as they were.
    MoveCellTo(cell, GetGeometry().PointFromPolar(speaker.GetAngle(), speaker.GetDistance()));
}

void CSpeakerDistanceCtrl::PlaceCells()
{
    for (const Info& info : GetCells())
        PlaceCell(*info.cell, *info.speaker);
    update();
}

bool CSpeakerDistanceCtrl::ChangeDistance(CSpeakerDistanceCell& cell, int delta)
{
    const CSpeaker& speaker = cell.GetSpeaker();
    const QPoint target = GetGeometry().PointFromPolar(speaker.GetAngle(), speaker.GetDistance() + delta);
    if (!CanPlaceCell(cell, target)) {
        MFCUtil::MessageBeep();
        return false;
    }
    // The stored angle is not touched, so repeated steps follow one line and gather no rounding of
    // the angle.
    MoveCellTo(cell, target);
    OnCellMoved(cell);
    return true;
}

bool CSpeakerDistanceCtrl::RotateCell(CSpeakerDistanceCell& cell, double delta)
{
    CSpeaker& speaker = cell.GetSpeaker();
    const double angle = speaker.GetAngle() + delta;
    const QPoint target = GetGeometry().PointFromPolar(angle, speaker.GetDistance());
    // The angle itself must stay in the sector too: the pixel it lands on may
    // round back into it.
    if (!CanPlaceCell(cell, target) ||
        !SpeakerPlan::IsAngleAllowed(speaker.GetPosition(), speaker.IsSubwoofer(), angle)) {
        MFCUtil::MessageBeep();
        return false;
    }
    MoveCellTo(cell, target);
    // The exact angle is stored instead of the pixel's, so small turns add up without loss. fmod
    // turns a full circle into 0.
    speaker.SetAngle(std::fmod(SpeakerPlan::Normalised(angle), 2 * std::numbers::pi));
    return true;
}

// --- the drag ---

void CSpeakerDistanceCtrl::BeginDrag(CSpeakerDistanceCell& cell, QPoint point)
{
    SelectCell(&cell);
    dragged = &cell;
    cell.raise();
    lastPoint = point;
    setFocus();
}

void CSpeakerDistanceCtrl::DragTo(QPoint point)
{
    if (!dragged)
        return;
    const QPoint target = GetCentre(*dragged) + (point - lastPoint);
    if (CanPlaceCell(*dragged, target)) {
        MoveCellTo(*dragged, target);
        dragged->GetSpeaker().SetAngle(GetGeometry().AngleFromPoint(target));
        OnCellMoved(*dragged);
    }
    // Moves on even after a refused step, so the next one counts from the pointer and not from the
    // last accepted place. If the pointer goes from 100 to 130 and is refused, then to 120, the
    // cell is asked to move by -10.
    lastPoint = point;
}

void CSpeakerDistanceCtrl::EndDrag()
{
    dragged = nullptr;
    unsetCursor();
}

void CSpeakerDistanceCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // childAt gives null over bare plan and dynamic_cast passes null on, so a left press there
    // clears the selection.
    if (auto* cell = dynamic_cast<CSpeakerDistanceCell*>(childAt(point)))
        BeginDrag(*cell, point);
    else
        SelectCell(nullptr);
}

void CSpeakerDistanceCtrl::mouseMoveEvent(QMouseEvent* event)
{
    DragTo(event->position().toPoint());
}

void CSpeakerDistanceCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
}

// --- keys ---

void CSpeakerDistanceCtrl::MoveAll(int delta)
{
    // Within each column the first loudspeaker that cannot move ends the
    // column.
    for (int column = 0; column < 2; ++column)
        for (auto& place : cells) {
            Info& info = place[static_cast<std::size_t>(column)];
            if (info.cell && !ChangeDistance(*info.cell, delta))
                break;
        }
}

void CSpeakerDistanceCtrl::MoveSelected(QPoint offset)
{
    // selected must not be null here; keyPressEvent checks it first.
    const QPoint target = GetCentre(*selected) + offset;
    if (!CanPlaceCell(*selected, target)) {
        MFCUtil::MessageBeep();
        return;
    }
    MoveCellTo(*selected, target);
    // The angle follows the cell, as a drag's does, so that a later change of
    // scale keeps it where the user put it.
    selected->GetSpeaker().SetAngle(GetGeometry().AngleFromPoint(target));
    OnCellMoved(*selected);
}

void CSpeakerDistanceCtrl::keyPressEvent(QKeyEvent* event)
{
    // Other modifiers are masked out, such as the keypad flag that Qt sets for arrow keys on
    // macOS; it would otherwise fail the comparisons below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = event->key();
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
    const int step = SpeakerPlan::DistanceStep(scale);
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && vertical) {
        MoveAll(key == Qt::Key_Up ? step : -step);
        return;
    }
    // Every key stays here: the splitter hands the keys it gets to the plan.
    event->accept();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
        SelectNextCell(key == Qt::Key_PageDown);
        return;
    }
    if (!selected || (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right))
        return;
    if (modifiers == Qt::ControlModifier) {
        // Up moves the speaker away from the listener along its line; left and right turn it by
        // 0.1 radian, nearly 6 degrees.
        if (vertical)
            ChangeDistance(*selected, key == Qt::Key_Up ? step : -step);
        else
            RotateCell(*selected, key == Qt::Key_Right ? 0.1 : -0.1);
        DescribeSelection();
        return;
    }
    if (modifiers != Qt::NoModifier)
        return;
    // Plain arrows move by 5 pixels on the screen, so the change in distance units depends on the
    // scale: at 2.5, 5 pixels are 2 units.
    switch (key) {
    case Qt::Key_Left: MoveSelected({-5, 0}); break;
    case Qt::Key_Right: MoveSelected({5, 0}); break;
    case Qt::Key_Up: MoveSelected({0, -5}); break;
    default: MoveSelected({0, 5}); break;
    }
    DescribeSelection();
}

void CSpeakerDistanceCtrl::resizeEvent(QResizeEvent*)
{
    if (GetCells().empty() || printLayout)
        return;
    // The centre moves with the window, so cells are placed anew first. While followFit holds,
    // SetScale is used directly, as ScaleToFit would also take the focus; otherwise the scale
    // stays until some cell no longer fits.
    PlaceCells();
    if (followFit)
        SetScale(FittingScale());
    else if (!AllCellsFit())
        ScaleToFit();
}

// --- the controller's items ---

CItem* CSpeakerDistanceCtrl::OutputsItem(const char* name) const
{
    CItem* root = controller ? controller->GetRootItem() : nullptr;
    CItem* outputs = root ? root->Find("Outputs") : nullptr;
    return outputs ? outputs->Find(name) : nullptr;
}

int CSpeakerDistanceCtrl::RearSeparation() const
{
    const CSpeakerDistanceCell* left = GetCell(CSpeakerType::RearLeft, false);
    const CSpeakerDistanceCell* right = GetCell(CSpeakerType::RearRight, false);
    if (!left || !right)
        return -1;
    // Pixels divided by the scale give distance units, rounded to the nearest: cells 30 pixels
    // apart across and 40 down are 50 apart, or 20 units at scale 2.5. Callers take the -1 above
    // as no separation.
    const QPoint apart = GetCentre(*left) - GetCentre(*right);
    const double pixels = std::hypot(static_cast<double>(apart.x()), static_cast<double>(apart.y()));
    return static_cast<int>(pixels / scale + 0.5);
}

void CSpeakerDistanceCtrl::UpdateRearSeparation()
{
    const int separation = RearSeparation();
    CItem* item = OutputsItem("Rear speaker separation");
    if (separation < 0 || !item)
        return;
    item->SetValue(SpeakerPlan::RearSeparationChoice(separation));
    item->SaveRevertValue();
}

void CSpeakerDistanceCtrl::UpdateAspect()
{
    CItem* item = OutputsItem("Aspect");
    CEnumItem* choice = item ? item->AsEnum() : nullptr;
    if (!choice)
        return;
    choice->SetByIndex(CSpeaker::GetLayoutAspectIndex());
    item->SaveRevertValue();
}

bool CSpeakerDistanceCtrl::GetStatusText(Util::String& text)
{
    const int separation = RearSeparation();
    if (separation < 0)
        return false;
    if (OutputsItem("Rear speaker separation"))
        text = "Rear speaker separation=" + SpeakerPlan::DistanceText(separation, GetModelApplication().UseMetricUnits());
    if (CItem* aspect = OutputsItem("Aspect")) {
        UpdateAspect();
        text += Util::String::Format(" aspect ratio=%s", aspect->GetText().c_str());
    }
    return true;
}

bool CSpeakerDistanceCtrl::OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                                    MFCUtil::LRESULT* result)
{
    // wParam carries the address of the string to fill; a null one goes to the base class. The
    // message counts as handled even when GetStatusText writes nothing.
    if (message == WM_STATUS_QUERY && wParam) {
        GetStatusText(*reinterpret_cast<Util::String*>(wParam));
        *result = 0;
        return true;
    }
    return CWndBase::OnWndMsg(message, wParam, lParam, result);
}

// --- painting ---

void CSpeakerDistanceCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is filled here because automatic filling is off. The lines come before the
    // listener's picture, which is so drawn over the point where they meet; the cells are child
    // widgets and appear above both.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QPoint listener = GetGeometry().Centre();
    painter.setPen(PlanLinePen());
    for (const Info& info : GetCells())
        painter.drawLine(GetAnchorPoint(*info.cell), listener);
    const QRect sofa(listener.x() - kPlanListenerSize / 2, listener.y() - kPlanListenerSize / 2, kPlanListenerSize,
                     kPlanListenerSize);
    DrawListeningPosition(painter, sofa, 1, false);
}

#include "moc_SpeakerDistanceCtrl.cpp"
