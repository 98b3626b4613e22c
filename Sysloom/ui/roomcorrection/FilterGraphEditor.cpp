/*
 * Draws one dialog's correction filters as handles and lets mouse and keys change them, holding no
 * filters or selection itself: both are asked of the dialog each time. A press hit-tests the shown
 * filters, keeps the part hit as the drag mode and selects the filter; later moves apply that mode
 * to whichever filter the dialog has selected. A change runs through UpdateResponse, which
 * recomputes the stored curve and repaints, then refreshes the dialog's number fields. Arrow keys
 * take the other route, through the dialog's StepField. Painting only reads the stored curve, so
 * the curve must be recomputed before new filter values can show in it.
 */
#include "ui/roomcorrection/FilterGraphEditor.h"

#include "document/ConfigDoc.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/EditFiltersDialog.h"
#include "ui/roomcorrection/MenuChoice.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"
#include "uiframework/app/Menus.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Tulme {

using namespace MFCUtil;

namespace {

// The measurement signal is sampled at a sixteenth of the card's rate.
double DocumentRate()
{
    // Without a document or a known card the rate is 0, which UpdateResponse takes to mean that
    // there is no curve. A 48000 Hz card gives 3000 Hz.
    const CConfigDoc* document = CConfigDoc::GetCurrent();
    if (!document)
        return 0.0;
    const auto row = CConfigDoc::FindRoomCorrectionCard(document->GetMeasurementCard());
    return row ? row->sampleRate / 16.0 : 0.0;
}

// One source shared by all graphs, set up on first use and replaced through the returned
// reference.
std::function<double()>& RateSource()
{
    static std::function<double()> source = DocumentRate;
    return source;
}

}  // namespace

CDialogTabEditGrphGraph::CDialogTabEditGrphGraph(CEditFiltersDialog* dialog, QWidget* parent)
    : CWndBase(parent), dialog(dialog)
{
    // Moves have to arrive with no button held too, or the cursor could not change while hovering
    // over a handle.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 200);
}

void CDialogTabEditGrphGraph::SetRateSource(std::function<double()> source)
{
    // An empty function brings the default back; stored as it is, it would make ResponseRate throw
    // when called.
    RateSource() = source ? std::move(source) : std::function<double()>(DocumentRate);
}

double CDialogTabEditGrphGraph::ResponseRate()
{
    return RateSource()();
}

std::vector<CBiquad*> CDialogTabEditGrphGraph::ShownFilters() const
{
    std::vector<CBiquad*> shown;
    const CProfile* profile = dialog->GetProfile();
    if (!profile)
        return shown;
    const int channel = dialog->GetChannel();
    for (int i = 0; i < profile->GetBiquadCount(); ++i) {
        CBiquad* filter = profile->GetBiquad(i);
        // Channel -1 stands for all channels; otherwise the bit with the channel's number decides.
        // A mask of 5 (binary 101) shows the filter for channels 0 and 2.
        if (channel == -1 || ((filter->channels >> channel) & 1u))
            shown.push_back(filter);
    }
    return shown;
}

std::vector<CBiquad*> CDialogTabEditGrphGraph::GetSortedFilters() const
{
    std::vector<CBiquad*> sorted = ShownFilters();
    // Filters with equal frequency keep their list order, so stepping through them with the keys
    // follows a fixed sequence.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CBiquad* a, const CBiquad* b) { return a->Fc < b->Fc; });
    return sorted;
}

void CDialogTabEditGrphGraph::UpdateResponse()
{
    // One value per curve column: the minimum width of 240 gives 163. For a count outside 1..5999
    // the earlier response and its validity stay as they were.
    const int count = std::max(width() - 77, 0);
    if (count >= 1 && count <= maxResponsePoints) {
        const double rate = ResponseRate();
        responseValid = rate > 0.0;
        // 1.0 is the neutral factor for a product of responses. With no filter shown the curve
        // therefore stays flat at 1.0.
        response.assign(std::size_t(count), 1.0);
        if (responseValid)
            for (const CBiquad* filter : ShownFilters())
                filter->GetResponse(response.data(), count, rate);
    }
    repaint();
}

void CDialogTabEditGrphGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int channel = dialog->GetChannel();
    const QString title =
        channel == -1 ? QStringLiteral("Filters - all channels")
                      : QStringLiteral("Filter response - ") +
                            QString::fromLatin1(CLayout::At(dialog->GetLayout()).GetChannelName(channel).c_str());
    // With all channels shown, the filters may act on different channels and their product would
    // describe none of them, so null is passed and no curve is drawn.
    const bool curve = channel != -1 && responseValid;
    Geometry().Paint(painter, ShownFilters(), dialog->GetSelectedFilter(), title, curve ? &response : nullptr);
}

void CDialogTabEditGrphGraph::resizeEvent(QResizeEvent* event)
{
    CWndBase::resizeEvent(event);
    // The number of values depends on the width, so a repaint alone would draw a curve made for
    // the old size.
    UpdateResponse();
}

// --- the mouse ---

void CDialogTabEditGrphGraph::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CWndBase::mousePressEvent(event);
        return;
    }
    setFocus();
    const QPoint point = event->position().toPoint();
    const CFilterGraph::Hit hit = Geometry().HitTest(point, ShownFilters());
    // A press beside all handles stores Nothing, so the moves that follow change no filter
    // although the old selection stays.
    dragMode = hit.code;
    if (hit.filter) {
        // The selection must be made before the first move, because mouseMoveEvent edits the
        // dialog's selected filter and not the one hit here.
        dialog->SelectFilter(hit.filter);
        pressPoint = point;
    }
    UpdateCursor(point);
}

void CDialogTabEditGrphGraph::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Leaving the widget ends the drag for good: on return with the button still down the mode is
    // Nothing until the next press.
    if (!rect().contains(point)) {
        dragMode = CFilterGraph::Nothing;
        return;
    }
    // A move reported at the press position is no drag, so a click that only selects leaves the
    // filter's values alone.
    if ((event->buttons() & Qt::LeftButton) && point != pressPoint) {
        if (CBiquad* filter = dialog->GetSelectedFilter()) {
            const CFilterGraph geometry = Geometry();
            bool changed = false;
            switch (dragMode) {
            case CFilterGraph::CentreLine:
                changed = CFilterGraph::DragCentre(*filter, geometry.FrequencyAtX(point.x()));
                break;
            case CFilterGraph::Bottom: changed = geometry.DragBottom(*filter, point.y()); break;
            case CFilterGraph::LeftEdge:
            case CFilterGraph::RightEdge: changed = geometry.DragEdge(*filter, point.x()); break;
            default: break;
            }
            if (changed)
                UpdateResponse();
            dialog->ShowFilterValues();
        }
    }
    UpdateCursor(point);
}

void CDialogTabEditGrphGraph::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragMode = CFilterGraph::Nothing;
        UpdateCursor(event->position().toPoint());
    }
}

void CDialogTabEditGrphGraph::UpdateCursor(const QPoint& point)
{
    const CFilterGraph::Hit hit = Geometry().HitTest(point, ShownFilters());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // A filter that is not selected gets the cross whichever part is hit. The press handler calls
    // this after selecting, so the cross gives way at once to the shape for the part.
    if (hit.filter && hit.filter != dialog->GetSelectedFilter())
        shape = Qt::CrossCursor;
    else if (hit.code == CFilterGraph::Bottom)
        shape = Qt::SizeVerCursor;
    else if (hit.code == CFilterGraph::LeftEdge || hit.code == CFilterGraph::RightEdge ||
             hit.code == CFilterGraph::CentreLine)
        shape = Qt::SizeHorCursor;
    setCursor(shape);
}

int CDialogTabEditGrphGraph::GetHelpText(const QPoint& point, Util::String& text)
{
    const CFilterGraph::Hit hit = Geometry().HitTest(point, ShownFilters());
    if (!hit.filter)
        return 0;
    const CLayout& layout = CLayout::At(dialog->GetLayout());
    Util::String names;
    for (int k = 0; k < CLayout::channelCount; ++k) {
        if (!((hit.filter->channels >> k) & 1u))
            continue;
        if (!names.empty())
            names += ",";
        names += layout.GetChannelShortName(k);
    }
    // For a filter on one channel with the short name L, Fc 50, Fp 4 and G -6 read "L @ 50Hz
    // (4.0Hz x -6.0dB)".
    text = Util::String::Format("%s @ %dHz (%.1fHz x %.1fdB)", names.c_str(), hit.filter->Fc, hit.filter->Fp,
                                hit.filter->G);
    return 1;
}

// --- keys and the menu ---

bool CDialogTabEditGrphGraph::PreTranslateMessage(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key that OnKey takes ends here; the others go on to the base class.
        if (OnKey(key->key(), key->modifiers()))
            return true;
    }
    return CWndBase::PreTranslateMessage(event);
}

bool CDialogTabEditGrphGraph::OnKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!dialog->GetSelectedFilter())
        return false;
    const bool control = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Plain Tab is left untaken; only with Ctrl does it step through the filters.
        if (!control)
            return false;
        // Qt usually reports Shift+Tab as Key_Backtab, so both forms are tested.
        SelectNeighbour(key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier));
        setFocus();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const double sign = key == Qt::Key_Left ? -1.0 : 1.0;
        if (control)
            dialog->StepField(CEditFiltersDialog::Width, 0.1 * sign);
        else
            dialog->StepField(CEditFiltersDialog::Frequency, sign);
        return true;
    }
    case Qt::Key_Up: dialog->StepField(CEditFiltersDialog::Gain, 0.1); return true;
    case Qt::Key_Down: dialog->StepField(CEditFiltersDialog::Gain, -0.1); return true;
    default: return false;
    }
}

void CDialogTabEditGrphGraph::SelectNeighbour(bool backwards)
{
    const std::vector<CBiquad*> sorted = GetSortedFilters();
    if (sorted.empty())
        return;
    const auto at = std::find(sorted.begin(), sorted.end(), dialog->GetSelectedFilter());
    const int count = int(sorted.size());
    // A selected filter that is not among those shown counts as index 0. Adding count - 1 steps
    // back without a negative index: of 4 filters, index 0 goes back to (0 + 3) % 4 = 3, and index
    // 3 goes forward to 0.
    const int index = at == sorted.end() ? 0 : int(at - sorted.begin());
    dialog->SelectFilter(sorted[std::size_t((index + (backwards ? count - 1 : 1)) % count)]);
}

void CDialogTabEditGrphGraph::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened by key has no pointer position. The point (0, 0) stands in for it, and New
    // still gets a frequency within 15..250.
    const bool fromKeys = event->reason() == QContextMenuEvent::Keyboard;
    const QPoint point = fromKeys ? QPoint(0, 0) : event->pos();
    const CFilterGraph::Hit hit = Geometry().HitTest(point, ShownFilters());
    const CProfile* profile = dialog->GetProfile();
    QMenu menu;
    AppendMenuItem(&menu, profile && profile->CanAddFilter(dialog->GetChannel()) ? MF_STRING : MF_GRAYED, ID_NEW,
                   QStringLiteral("&New"), IDB_ADD);
    AppendMenuItem(&menu, hit.filter ? MF_STRING : MF_GRAYED, ID_DELETE, QStringLiteral("&Delete"), IDB_DELETE);
    const int command = OfferedCommand(menu, ShowContextMenu(&menu, fromKeys ? QPoint(-1, -1) : event->globalPos()));
    if (command == ID_NEW) {
        dialog->AddFilter(Geometry().FrequencyAtX(point.x()));
    } else if (command == ID_DELETE && hit.filter) {
        // The delete command carries only its id, so the filter hit has to become the selected one
        // first.
        dialog->SelectFilter(hit.filter);
        dialog->OnCommand(ID_DELETE);
    }
}

}  // namespace Tulme

#include "moc_FilterGraphEditor.cpp"
