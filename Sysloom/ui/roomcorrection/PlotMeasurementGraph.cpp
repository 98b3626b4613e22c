/*
 * Draws one channel's plot and turns mouse input into cursor moves and profile choices. SetData
 * passes the values and ranges to the graph member and schedules a paint; paintEvent then draws
 * the plot and the selector's caption. Press, move and release share the dragging flag, and cursor
 * moves go through PlotMeasurementGraph. Each selector item carries its profile as an address in
 * the item data, with 0 for no profile, so FillProfiles has to refill the list when profiles come
 * or go.
 */
#include "ui/roomcorrection/PlotMeasurementGraph.h"

#include "ui/roomcorrection/GraphDrawing.h"
#include "roomcorrection/Profile.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Tulme {

namespace {

CProfile* ProfileOf(const QComboBox* selector, int index)
{
    return reinterpret_cast<CProfile*>(selector->itemData(index).value<quintptr>());
}

}  // namespace

CPlotMeasurementGraph::CPlotMeasurementGraph(QWidget* parent) : CWndBase(parent), selector(new QComboBox(this))
{
    MFCUtil::SetControlId(selector, IDC_PROFILE);
    selector->setAccessibleName(QStringLiteral("Profile"));
    selector->addItem(QStringLiteral("Bypassed"), QVariant::fromValue<quintptr>(0));
    setMouseTracking(true);
    // Qt does not clear the widget before a paint, so graph.Paint has to cover the whole area;
    // paintEvent sets its background colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    // activated comes from the user's choice alone, not from setCurrentIndex, so refilling the
    // list does not report a choice.
    connect(selector, &QComboBox::activated, this, [this] { emit ProfileChosen(); });
}

void CPlotMeasurementGraph::SetData(const double* values, int points, int traces, int fftSize,
                                    const CPlotGraph::Range& view, const CPlotGraph::Range& data, int kind,
                                    double sampleRate, int channel)
{
    graph.SetData(values, points, traces, fftSize, view, data, kind, sampleRate, channel);
    update();
}

void CPlotMeasurementGraph::FillProfiles(int layout)
{
    // Read before clear() empties the list. The pointer is only compared with the current
    // profiles, not followed, so it may belong to a profile that is gone; keep then stays 0, which
    // is "Bypassed".
    const CProfile* chosen = GetProfile();
    const QSignalBlocker quiet(selector);
    selector->clear();
    selector->addItem(QStringLiteral("Bypassed"), QVariant::fromValue<quintptr>(0));
    int keep = 0;
    for (int i = 0; i < CProfile::GetCount(); ++i) {
        CProfile* profile = CProfile::GetAt(i);
        if (profile->GetLayout() != layout)
            continue;
        selector->addItem(MFCUtil::ToQString(profile->GetName()),
                          QVariant::fromValue(reinterpret_cast<quintptr>(profile)));
        if (profile == chosen)
            keep = selector->count() - 1;
    }
    selector->setCurrentIndex(keep);
}

CProfile* CPlotMeasurementGraph::GetProfile() const
{
    return selector->currentIndex() < 0 ? nullptr : ProfileOf(selector, selector->currentIndex());
}

void CPlotMeasurementGraph::PlotMeasurementGraph(int x, int /*y*/)
{
    graph.MoveCursor(x, size());
    repaint();
}

void CPlotMeasurementGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    graph.background = palette().color(QPalette::Base);
    graph.Paint(painter, size());
    // "Profile:" stands left of the selector, centred on its height.
    const QRect box = selector->geometry();
    const QFont font = selector->font();
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Profile"));
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(box.left() - (width + 6), box.top(), width + 6, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("Profile:"));
}

void CPlotMeasurementGraph::resizeEvent(QResizeEvent* event)
{
    CWndBase::resizeEvent(event);
    // The selector's font follows the graph's size, but stays readable in a small pane.
    const QFont font = MakeGraphFont(std::max((height() - 120) / 24, minimumFontHeight), (width() - 120) / 32);
    selector->setFont(font);
    // The size hint is asked for after setFont, since the height depends on the font.
    const int tall = selector->sizeHint().height();
    selector->setGeometry((width() - selectorWidth) / 2, 4, selectorWidth, tall);
}

void CPlotMeasurementGraph::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && graph.HitPlotArea(x, size())) {
        dragging = true;
        PlotMeasurementGraph(x, event->position().toPoint().y());
    }
    UpdatePointer(x);
}

void CPlotMeasurementGraph::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A drag that leaves the plot area keeps the cursor at its last column and goes on when the
    // mouse returns, as dragging ends only with the left button's release.
    if (dragging && graph.HitPlotArea(point.x(), size()))
        PlotMeasurementGraph(point.x(), point.y());
    UpdatePointer(point.x());
}

void CPlotMeasurementGraph::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragging) {
        dragging = false;
        setCursor(Qt::ArrowCursor);
    }
}

void CPlotMeasurementGraph::UpdatePointer(int x)
{
    const bool nearCursor = graph.IsCursorShown() && std::abs(x - graph.GetCursorX(size())) <= 5;
    const bool sizing = graph.HitPlotArea(x, size()) && (dragging || nearCursor);
    setCursor(sizing ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

}  // namespace Tulme

#include "moc_PlotMeasurementGraph.cpp"
