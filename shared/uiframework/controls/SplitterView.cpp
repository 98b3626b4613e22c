/*
 * Lays out two panes around a bar and handles dragging, closing, keys and painting for them. The
 * shown flags and the bar position are reached through pointers, to the splitter's own members or,
 * when it is named, to values from the settings, so the rest of the code treats both kinds alike.
 * Changes to panes, flags, border or position end in RecalcLayout, which places the panes. A drag
 * starts in mousePressEvent or, for a press on a pane, in eventFilter; mouseMoveEvent then moves
 * the bar until StopDragging.
 */
#include "uiframework/controls/SplitterView.h"

#include "foundation/Settings.h"
#include "uiframework/app/FrameworkSettings.h"
#include "uiframework/resources/Icon.h"
#include "uiframework/core/SaveDC.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/TooltipBase.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace MFCUtil {

// Without a name the three pointers keep their defaults, the splitter's own members, so nothing
// goes to the settings. RecalcLayout is virtual, but during construction this class's version
// runs, not an override.
CSplitterView::CSplitterView(QWidget* first, QWidget* second, bool horizontal, bool draggable, bool closeButton,
                             bool captionStrip, QWidget* parent)
    : CWndBase(parent), draggable(draggable), horizontal(horizontal), captionStrip(captionStrip),
      closeButton(closeButton)
{
    Create();
    SetLeftPane(first);
    SetRightPane(second);
}

// The pointers take the addresses of the values FrameworkSettings returns for this name. Each
// write through them changes that value directly, and the values must outlive the splitter.
CSplitterView::CSplitterView(const Util::String& name, QWidget* first, QWidget* second, bool horizontal,
                             bool draggable, bool closeButton, bool captionStrip, QWidget* parent)
    : CWndBase(parent), draggable(draggable), horizontal(horizontal), captionStrip(captionStrip),
      closeButton(closeButton),
      leftShown(&FrameworkSettings::LeftPaneShown(name)), rightShown(&FrameworkSettings::RightPaneShown(name)),
      split(&FrameworkSettings::PaneSplit(name)), name(name)
{
    Create();
    SetLeftPane(first);
    SetRightPane(second);
}

// Only the references are dropped here; panes that are still children are deleted afterwards by
// the QWidget destructor.
CSplitterView::~CSplitterView()
{
    firstPane = nullptr;
    secondPane = nullptr;
}

// Has to run before the panes are set: with both panes present RecalcLayout moves the close
// button, which must exist by then.
void CSplitterView::Create()
{
    closeButtonWindow = new QToolButton(this);
    closeButtonWindow->setObjectName(QString::number(IDC_CLOSE_PANE));
    closeButtonWindow->setGeometry(0, 0, CLOSE_BUTTON_SIZE, CLOSE_BUTTON_SIZE);
    closeButtonWindow->setAutoRaise(true);
    closeButtonWindow->setIconSize(QSize(CLOSE_BUTTON_SIZE - 2, CLOSE_BUTTON_SIZE - 2));
    closeButtonWindow->setToolTip("Close the pane.");
    closeButtonWindow->setAccessibleName(tr("Close pane"));
    CIcon cross;
    if (cross.LoadShared(IDI_CLOSE_PANE))
        closeButtonWindow->setIcon(cross.GetHandle());
    closeButtonWindow->setVisible(closeButton && *leftShown);
    closeButtonWindow->raise();
    connect(closeButtonWindow, &QToolButton::clicked, this, &CSplitterView::OnClosePane);
    setWindowTitle(ToQString(name + " Splitter"));
}

// A replaced pane is hidden but remains a child of the splitter. Null leaves the side empty, and
// the other pane, if shown, gets the whole area.
void CSplitterView::SetLeftPane(QWidget* pane)
{
    if (firstPane)
        firstPane->hide();
    firstPane = pane;
    if (pane) {
        pane->setParent(this);
        pane->installEventFilter(this);
        // Comes after setParent, which hides a widget; without this call the pane would stay
        // invisible.
        pane->setVisible(*leftShown);
    }
    RecalcLayout();
}

void CSplitterView::SetRightPane(QWidget* pane)
{
    if (secondPane)
        secondPane->hide();
    secondPane = pane;
    if (pane) {
        pane->setParent(this);
        pane->installEventFilter(this);
        pane->setVisible(*rightShown);
    }
    RecalcLayout();
}

void CSplitterView::ShowLeftPane(bool show)
{
    *leftShown = show;
    closeButtonWindow->setVisible(show && closeButton);
    if (firstPane)
        firstPane->setVisible(show);
    RecalcLayout();
}

void CSplitterView::ShowRightPane(bool show)
{
    *rightShown = show;
    closeButtonWindow->setVisible(show && closeButton);
    if (secondPane)
        secondPane->setVisible(show);
    RecalcLayout();
}

void CSplitterView::SetBorder(bool on)
{
    border = on;
    RecalcLayout();
}

QRect CSplitterView::ClientArea() const
{
    return border ? rect().adjusted(1, 1, -1, -1) : rect();
}

// The pane is a QPointer, so one deleted elsewhere reads as null and counts as absent.
bool CSplitterView::Takes(const QPointer<QWidget>& pane, bool shown) const
{
    return shown && pane;
}

// The split is in the widget's own coordinates, frame included, and is the bar's first pixel.
// QRect corners are inclusive: split 100 with barWidth 4 covers 100 to 103. A barWidth of 0 still
// yields one pixel, which keeps the bar paintable and hittable.
QRect CSplitterView::GetBarRect() const
{
    const QRect client = ClientArea();
    const int last = *split + std::max(barWidth, 1) - 1;
    return horizontal ? QRect(QPoint(client.left(), *split), QPoint(client.right(), last))
                      : QRect(QPoint(*split, client.top()), QPoint(last, client.bottom()));
}

QRect CSplitterView::GetCaptionRect() const
{
    const QRect client = ClientArea();
    // Ends just before the bar: with a border and split 100 the strip starts at 1 and is 99 wide,
    // so its last pixel is 99.
    return horizontal ? QRect(client.left(), client.top(), client.width(), CAPTION_HEIGHT)
                      : QRect(client.left(), client.top(), *split - client.left(), CAPTION_HEIGHT);
}

// Three pixels of tolerance on either side make a thin bar easy to grab: a one-pixel bar at 100
// takes 97 to 103.
bool CSplitterView::HitTestBar(const QPoint& point) const
{
    const QRect bar = GetBarRect();
    return (horizontal ? bar.adjusted(0, -3, 0, 3) : bar.adjusted(-3, 0, 3, 0)).contains(point);
}

// Raises the stored split to minSplit before anything is placed; no upper limit is applied. With
// both panes taken the bar separates them, with one it fills the client area, and with none
// nothing is placed.
void CSplitterView::RecalcLayout()
{
    const QRect client = ClientArea();
    *split = std::max(minSplit, *split);
    const bool first = Takes(firstPane, *leftShown);
    const bool second = Takes(secondPane, *rightShown);
    const QMargins margins(paneMarginX, paneMarginY, paneMarginX, paneMarginY);
    if (first && second) {
        const int caption = captionStrip ? CAPTION_HEIGHT : 0;
        QRect firstRect;
        QRect secondRect;
        int buttonX = 0;
        if (horizontal) {
            // One above the other and without a strip, the first pane gives up 14 pixels at its
            // right so that the close button stands beside it.
            const int width = client.width() - (closeButton && !captionStrip ? 14 : 0);
            firstRect = QRect(QPoint(client.left(), client.top() + caption), QPoint(client.left() + width - 1, *split - 1));
            secondRect = QRect(QPoint(client.left(), *split + barWidth), client.bottomRight());
            buttonX = client.right() + 1 - 14;
        } else {
            firstRect = QRect(QPoint(client.left(), client.top() + caption), QPoint(*split - 1, client.bottom()));
            // With split 100 and barWidth 1 the first pane ends at 99 and the second begins at
            // 101.
            secondRect = QRect(QPoint(*split + barWidth, client.top()), client.bottomRight());
            // Split 100 puts the 12-pixel button at 86 to 97, two pixels short of the bar.
            buttonX = *split - 14;
        }
        closeButtonWindow->move(buttonX, client.top() + 2);
        firstPane->setGeometry(firstRect.marginsRemoved(margins));
        secondPane->setGeometry(secondRect.marginsRemoved(margins));
        // Without a strip a side-by-side first pane lies under the button, so the button must be
        // the topmost sibling to be seen and clicked.
        if (!captionStrip)
            closeButtonWindow->raise();
        update();
    } else if (first || second) {
        QWidget* shown = first ? firstPane.data() : secondPane.data();
        QWidget* other = first ? secondPane.data() : firstPane.data();
        shown->setGeometry(client.marginsRemoved(margins));
        if (other)
            other->resize(0, 0);
        update();
    }
}

// The position counts from inside the frame: 100 with a border is stored, and returned by
// GetSplitPos, as 101.
void CSplitterView::SetSplitPos(int position)
{
    *split = position + (border ? 1 : 0);
    RecalcLayout();
}

// A first pane 200 wide inside a border gives split 201, so without margins it spans pixels 1 to
// 200. The result is read after RecalcLayout and so includes the minSplit limit.
int CSplitterView::FitPane(bool second)
{
    QWidget* pane = second ? secondPane.data() : firstPane.data();
    if (!pane)
        return 0;
    *split = (horizontal ? pane->height() : pane->width()) + (border ? 1 : 0);
    RecalcLayout();
    return *split;
}

// Toggles the first pane, so a call while it is hidden shows it again. A running drag ends first,
// since hiding a pane takes the bar away and the mouse must not stay grabbed.
void CSplitterView::OnClosePane()
{
    StopDragging();
    ShowLeftPane(!*leftShown);
}

bool CSplitterView::CanDrag() const
{
    return draggable && *leftShown && *rightShown;
}

// The offset keeps the bar from jumping to the pointer: gripping at 102 with the split at 100
// stores 2, and a move to 150 then puts the bar at 148.
void CSplitterView::StartDragging(const QPoint& grip)
{
    dragging = true;
    gripOffset = (horizontal ? grip.y() : grip.x()) - *split;
    CTooltipBase::Instance().Hide();
    // A press that began on a pane would otherwise send its moves and release to that pane; the
    // grab brings them here.
    grabMouse();
}

// May be called with no drag running, as every mouse release does; the flag keeps it from
// releasing a grab it never took.
void CSplitterView::StopDragging()
{
    if (dragging)
        releaseMouse();
    dragging = false;
}

void CSplitterView::resizeEvent(QResizeEvent* event)
{
    CWndBase::resizeEvent(event);
    RecalcLayout();
}

void CSplitterView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && CanDrag() && HitTestBar(event->position().toPoint()))
        StartDragging(event->position().toPoint());
    CWndBase::mousePressEvent(event);
}

// A press on a pane near the bar starts dragging as well, also one on a
// window inside a pane that the pane's owner has the splitter watch.
bool CSplitterView::eventFilter(QObject* watched, QEvent* event)
{
    const auto inPane = [&](const QPointer<QWidget>& pane) {
        // For a watched object that is no widget the cast gives null, which has no ancestor, so
        // the test fails. This is what makes the static_cast to QWidget below valid.
        return pane && (watched == pane || pane->isAncestorOf(qobject_cast<QWidget*>(watched)));
    };
    if (event->type() == QEvent::MouseButtonPress && (inPane(firstPane) || inPane(secondPane))) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint point = static_cast<QWidget*>(watched)->mapTo(this, press->position().toPoint());
        if (press->button() == Qt::LeftButton && CanDrag() && HitTestBar(point)) {
            StartDragging(point);
            // Swallows the press, so the pane does not also react to it, for instance by starting
            // a selection.
            return true;
        }
    }
    return CWndBase::eventFilter(watched, event);
}

void CSplitterView::mouseMoveEvent(QMouseEvent* event)
{
    CWndBase::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    if (dragging) {
        // A pointer outside the client area leaves the bar where it is instead of pushing it out
        // of reach.
        const QRect client = ClientArea();
        int position = *split;
        if (!horizontal && point.x() > client.left() && point.x() < client.right() + 1)
            position = point.x() - gripOffset;
        if (horizontal && point.y() > client.top() && point.y() < client.bottom() + 1)
            position = point.y() - gripOffset;
        if (position != *split) {
            *split = position;
            RecalcLayout();
        }
    }
    if (CanDrag() && HitTestBar(point))
        setCursor(horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    else
        unsetCursor();
}

void CSplitterView::mouseReleaseEvent(QMouseEvent* event)
{
    StopDragging();
    CWndBase::mouseReleaseEvent(event);
}

void CSplitterView::keyPressEvent(QKeyEvent* event)
{
    if (forwardingKey) {
        // The pane left the key, which climbs back up to here, the pane's
        // parent: that climb stops here and the splitter's own goes on.
        keyCameBack = true;
        event->accept();
        return;
    }
    // The second pane takes the splitter's own keys; a key that comes up from
    // inside the pane has been offered to it already.
    QWidget* focus = QApplication::focusWidget();
    const bool fromPane = secondPane && focus && (focus == secondPane || secondPane->isAncestorOf(focus));
    if (secondPane && !fromPane) {
        forwardingKey = true;
        keyCameBack = false;
        QCoreApplication::sendEvent(secondPane, event);
        forwardingKey = false;
        // Accepted alone does not prove that the pane used the key, because the climb back to the
        // splitter accepts it too; keyCameBack tells the two apart.
        if (event->isAccepted() && !keyCameBack)
            return;
    }
    CWndBase::keyPressEvent(event);
}

void CSplitterView::paintEvent(QPaintEvent*)
{
    CSavePaintDC painter(this);
    // Frame and dividing lines in the style's mid-tone, as native frames are.
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so without the
    // -1 the right and bottom edges would fall outside the widget.
    if (border)
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // With either pane hidden there is neither bar nor caption, only the frame.
    if (!*leftShown || !*rightShown)
        return;
    if (captionStrip) {
        const QRect caption = GetCaptionRect();
        // Fills 15 of the strip's 16 rows; the last one is left for the dividing line below.
        painter.fillRect(caption.adjusted(0, 0, 0, -1), palette().color(QPalette::Button));
        if (firstPane) {
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
            painter.drawText(caption.adjusted(0, 0, closeButton ? -14 : 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                             firstPane->windowTitle());
            // Back to the line colour, which the caption's rule and a thin bar are drawn with.
            painter.setPen(line);
        }
        painter.drawLine(caption.bottomLeft(), caption.bottomRight());
    }
    const QRect bar = GetBarRect();
    if (barWidth <= 1) {
        painter.drawLine(bar.topLeft(), horizontal ? bar.topRight() : bar.bottomLeft());
        return;
    }
    QStyleOption handle;
    handle.initFrom(this);
    handle.rect = bar;
    // A side-by-side pair has an upright bar: the style's horizontal splitter.
    handle.state.setFlag(QStyle::State_Horizontal, !horizontal);
    style()->drawControl(QStyle::CE_Splitter, &handle, &painter, this);
}

}  // namespace MFCUtil

#include "moc_SplitterView.cpp"
