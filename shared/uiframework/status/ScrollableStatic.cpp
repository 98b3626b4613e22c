/*
 * Lays out and paints the status pane: text calls go straight on to the list, while progress
 * values pass through a timer that limits how often the bar changes. The value wanted and the
 * value shown are kept apart, the first in a member and the second in the bar itself. Children are
 * placed by hand, so whatever changes the pane's size or the bar's visibility must place them
 * again.
 */
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusFrame.h"

#include "uiframework/core/WindowUtil.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace MFCUtil {

namespace {

constexpr int BAR_MARGIN = 2;
constexpr int BAR_HEIGHT = 12;
// The bar ends at 2 + 12 = 14, which leaves three pixels above the list.
constexpr int LIST_OFFSET = 17;   // the list's top while the bar shows
constexpr int PERCENT_HEIGHT = 16;
constexpr int ROW_ICON_SIZE = 16;
constexpr int HINT_LINES = 6;
constexpr int HINT_CHARACTERS = 60;
constexpr int MINIMUM_LINES = 2;
constexpr int MINIMUM_CHARACTERS = 24;

}  // namespace

// The bar and the timer are deleted by Qt as children of the pane. The list is a member, destroyed
// before the base class deletes its remaining children, so it isn't deleted twice.
CScrollableStatic::CScrollableStatic()
    : statusList(this, this), progress(new QProgressBar(this)), progressPace(new QTimer(this))
{
    SetControlId(&statusList, IDC_STATUS_LIST);
    SetControlId(progress, IDC_PROGRESS);
    statusList.setAccessibleName(tr("Status"));
    progress->setAccessibleName(tr("Progress"));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->hide();
    progressPace->setSingleShot(true);
    progressPace->setInterval(kProgressPaintIntervalMs);
    connect(progressPace, &QTimer::timeout, this, &CScrollableStatic::ShowWantedProgress);
    // Tab and mnemonics reach the list inside the pane; the pane draws the frame.
    setFocusProxy(&statusList);
    statusList.setFrameShape(QFrame::NoFrame);
    percentWidth = fontMetrics().horizontalAdvance("100%");
    PlaceChildren();
}

CScrollableStatic::~CScrollableStatic() = default;

bool CScrollableStatic::Create(const QRect& rectangle, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rectangle);
    SetControlId(this, id);
    // Changing the parent hides a widget, so it has to be shown again.
    show();
    return true;
}

void CScrollableStatic::AddStatus(const char* text, int level, unsigned flags)
{
    statusList.AddStatus(text, level, flags);
}

void CScrollableStatic::SetStatus(int index, const char* text, int level, unsigned flags)
{
    statusList.SetStatus(index, text, level, flags);
}

int CScrollableStatic::GetLineCount() const
{
    return statusList.GetLineCount();
}

Util::String CScrollableStatic::GetLineText(int index) const
{
    return statusList.GetLineText(index);
}

void CScrollableStatic::ShowProgress(bool show)
{
    if (IsProgressVisible() == show)
        return;
    progress->setVisible(show);
    PlaceChildren();
}

bool CScrollableStatic::IsProgressVisible() const
{
    // Asks for the bar's own hidden flag, because isVisible() would also be false while the pane
    // itself isn't on screen yet, and the list would be placed wrongly.
    return !progress->isHidden();
}

// With the timer idle, 10 is shown at once and the timer starts. If 11 and 12 follow within 33 ms
// they are just stored, and the timeout shows 12; 11 is skipped.
void CScrollableStatic::SetProgress(int percent)
{
    wantedProgress = percent;
    if (!progressPace->isActive())
        ShowWantedProgress();
}

void CScrollableStatic::ShowWantedProgress()
{
    // Without a new value the timer isn't started again, so the next change after a pause shows
    // immediately.
    if (progress->value() == wantedProgress)
        return;
    // The bar draws itself at once; the percentage waits for the next paint.
    progress->setValue(wantedProgress);
    update(PercentageArea());
    ++progressPaints;
    progressPace->start();
}

int CScrollableStatic::GetProgress() const
{
    return wantedProgress;
}

int CScrollableStatic::LineHeight() const
{
    // At least 18 pixels: the 16 of the row icon and two of spacing.
    return std::max(fontMetrics().height(), ROW_ICON_SIZE) + 2;
}

QSize CScrollableStatic::sizeHint() const
{
    // With lines of 18 pixels the height is 17 + 6 * 18 + 2 = 127, the last 2 being the border.
    // The bar's room is counted even while it is hidden.
    return QSize(fontMetrics().averageCharWidth() * HINT_CHARACTERS, LIST_OFFSET + HINT_LINES * LineHeight() + 2);
}

QSize CScrollableStatic::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * MINIMUM_CHARACTERS,
                 LIST_OFFSET + MINIMUM_LINES * LineHeight() + 2);
}

QRect CScrollableStatic::ClientArea() const
{
    return rect().adjusted(1, 1, -1, -1);  // inside the border
}

QRect CScrollableStatic::PercentageArea() const
{
    const QRect client = ClientArea();
    // QRect's right edge is inclusive. With client.right() at 198 and a text width of 30, the area
    // runs from 167 to 196, exactly 30 pixels.
    return QRect(QPoint(client.right() + 1 - percentWidth - 2, client.top()),
                 QPoint(client.right() - 2, client.top() + PERCENT_HEIGHT - 1));
}

void CScrollableStatic::PlaceChildren()
{
    const QRect client = ClientArea();
    // The 6 is made up of the bar's left margin, a gap of two before the percentage and two at the
    // right edge.
    progress->setGeometry(client.left() + BAR_MARGIN, client.top() + BAR_MARGIN,
                          client.width() - percentWidth - 6, BAR_HEIGHT);
    const int top = IsProgressVisible() ? LIST_OFFSET : 0;
    statusList.setGeometry(client.adjusted(0, top, 0, 0));
}

void CScrollableStatic::resizeEvent(QResizeEvent* event)
{
    CWndBase::resizeEvent(event);
    PlaceChildren();
}

void CScrollableStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    DrawStatusFrame(painter, rect(), palette().color(QPalette::Mid));
    if (!IsProgressVisible())
        return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Takes the bar's value and not the wanted one, so that the text agrees with the bar while a
    // newer value waits.
    painter.drawText(PercentageArea(), Qt::AlignCenter | Qt::TextSingleLine, QString("%1%").arg(progress->value()));
}

void CScrollableStatic::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        statusList.setFont(font());
    CWndBase::changeEvent(event);
}

}  // namespace MFCUtil

#include "moc_ScrollableStatic.cpp"
