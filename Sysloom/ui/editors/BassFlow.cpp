/*
 * Draws a plan of the room with a box for each registered speaker and red arrows for the bass that
 * is redirected. Each painting calls the layout step, which refills the table of places from the
 * speaker registry and the configuration of the chosen layout and returns the arrows. Painting
 * then draws the boxes from that table, and help text looks up the pointer in the same table. The
 * owner sets the public layout and mode and then asks for a repaint.
 */
#include "ui/editors/BassFlow.h"

#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "uiframework/core/Drawing.h"
#include "uiframework/core/Text.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>

using SP = CSpeakerType;

namespace {

constexpr float kArrowAngle = 0.31415927f;
constexpr int kArrowHead = 5;

// Gives the top left corner of a w by h box. Right and bottom lie one past the last pixel, unlike
// QRect's own, so subtracting w or h puts the box flush with the edge. In a 160 x 160 window the
// area runs from 2 to 158, and a large side right speaker of 15 x 30 gets its corner at (143, 65).
QPoint BoxCorner(int position, bool subwoofer, int w, int h, const QRect& area, bool centreSpeaker)
{
    const int left = area.left();
    const int top = area.top();
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    switch (position) {
    case SP::FrontCentre:
        // A large centre speaker is 30 high, so the offset of 34 puts the subwoofer 4 pixels below
        // it.
        return {cx - w / 2, subwoofer && centreSpeaker ? top + 34 : top};
    case SP::FrontRight:
        return {right - w, top + 5};
    case SP::SideRight:
        return {right - w, cy - h / 2};
    case SP::RearRight:
        return {right - w - 15, bottom - h - 5};
    case SP::RearCentre:
        return {cx - w / 2, bottom - h};
    case SP::RearLeft:
        return {left + 15, bottom - h - 5};
    case SP::SideLeft:
        return {left, cy - h / 2};
    case SP::FrontLeft:
        return {left, top + 5};
    case SP::LeftHeight:
        return {cx - w - 10, cy - h / 2 - 10};
    default:
        return {cx + 10, cy - h / 2 - 10};
    }
}

}  // namespace

void DrawListener(QPainter& painter, QPoint corner)
{
    // A listener seen from above: shoulders and a head, facing the front.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(corner);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    painter.setBrush(QColor(0x6A, 0x8C, 0xB8));
    QPainterPath shoulders;
    shoulders.addRoundedRect(QRectF(4.5, 15.5, 23, 11), 5.5, 5.5);
    painter.drawPath(shoulders);
    painter.setBrush(QColor(0xE8, 0xC4, 0x9A));
    painter.drawEllipse(QRectF(10.5, 9.5, 11, 12));
    painter.setBrush(QColor(0x50, 0x38, 0x28));
    // Qt counts these angles in sixteenths of a degree, negative ones clockwise: half a turn from
    // three o'clock covers the lower half of the head, which is its back.
    painter.drawChord(QRectF(10.5, 9.5, 11, 12), 0, -180 * 16);
    painter.restore();
}

CWndBassFlow::CWndBassFlow(QWidget* parent) : CWndBase(parent)
{
    // Qt no longer clears the background, so painting has to fill the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CWndBassFlow::GetBox(int position, bool subwoofer) const
{
    if (position < 0 || position >= 10)
        return {};
    return places[subwoofer ? 1 : 0][static_cast<std::size_t>(position)].box;
}

QPoint CWndBassFlow::AnchorOf(const CSpeaker* speaker)
{
    return At(speaker->GetPosition(), speaker->IsSubwoofer()).anchor;
}

// Works in two passes, because an arrow needs the anchor of its destination, which may come later
// in the order than its source. The first pass places the boxes, the second collects the arrows.
std::vector<CWndBassFlow::Arrow> CWndBassFlow::Layout()
{
    const QRect area = rect().adjusted(2, 2, -2, -2);
    // Values outside the configured layouts become -1, which leaves the room without boxes and
    // arrows.
    const int shown = layout >= 0 && layout < CBassConfig::kLayoutCount ? layout : -1;
    std::vector<CSpeaker*> order;
    for (const bool subwoofer : {false, true}) {
        for (int position = 0; position < 10; ++position) {
            Place& place = At(position, subwoofer);
            place.speaker = subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
            // Without a layout the room stays empty.
            if (!place.speaker || shown < 0) {
                place.speaker = nullptr;
                continue;
            }
            // A small speaker gets a box of 10 x 20 and a large one 15 x 30; subwoofers are
            // square, 10 or 15 wide.
            const int w = place.speaker->IsSmallForOutput(shown) ? 10 : 15;
            const int h = subwoofer ? w : 2 * w;
            const QPoint corner =
                BoxCorner(position, subwoofer, w, h, area, CSpeaker::GetSpeakerAt(SP::FrontCentre) != nullptr);
            place.box = QRect(corner, QSize(w, h));
            place.anchor = QPoint(corner.x() + w / 2, corner.y() + h / 2);
            place.filled = place.speaker->IsEnabledForOutput(shown);
            order.push_back(place.speaker);
        }
    }
    std::vector<Arrow> arrows;
    if (mode == NO_ARROWS || shown < 0)
        return arrows;
    const bool multichannel = mode == MULTICHANNEL;
    const CBassConfig& config = CBassConfig::Get(shown);
    CSpeaker* centreSubwoofer = CSpeaker::GetSubwooferAt(SP::FrontCentre);
    CSpeaker* rearSubwoofer = CSpeaker::GetSubwooferAt(SP::RearCentre);
    for (CSpeaker* speaker : order) {
        const QPoint anchor = AnchorOf(speaker);
        const int position = speaker->GetPosition();
        // Only a small main speaker passes its bass on, and without a destination it gets no
        // arrow.
        if (!speaker->IsSubwoofer() && speaker->IsSmallForOutput(shown)) {
            if (CSpeaker* destination = speaker->GetBassDestination(shown, multichannel)) {
                arrows.push_back({anchor, AnchorOf(destination)});
                CSpeaker* partner = speaker->GetPartner();
                // A destination at the front centre takes the bass of both halves of a pair, so
                // the partner gets its arrow too.
                if (destination->GetPosition() == SP::FrontCentre && partner)
                    arrows.push_back({AnchorOf(partner), AnchorOf(destination)});
                // The centre's bass is shared by a pair: if it goes to the front left and that has
                // a partner, a second arrow leads to the front right.
                if (position == SP::FrontCentre)
                    if (CSpeaker* counterpart = destination->GetPartner())
                        arrows.push_back({anchor, AnchorOf(counterpart)});
            }
        }
        const bool front = position == SP::FrontLeft || position == SP::FrontCentre || position == SP::FrontRight;
        // For 2-channel material only the three front positions feed the centre subwoofer. The
        // order also holds subwoofers, hence the test that keeps it from pointing at itself.
        if ((multichannel || front) && speaker->IsEnabledForOutput(shown) && speaker != centreSubwoofer &&
            config.GetSubwooferFeed() == 1 && config.GetSubwooferOption() == 1 && centreSubwoofer)
            arrows.push_back({anchor, AnchorOf(centreSubwoofer)});
        if ((position == SP::RearLeft || position == SP::RearRight) && !speaker->IsSubwoofer() && rearSubwoofer &&
            config.GetSubwooferOption() == 3)
            arrows.push_back({anchor, AnchorOf(rearSubwoofer)});
    }
    return arrows;
}

void CWndBassFlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(2, 2, -2, -2);
    painter.fillRect(rect(), palette().window());
    painter.fillRect(area, palette().base());
    const int cx = (area.left() + area.left() + area.width()) / 2;
    const int cy = (area.top() + area.top() + area.height()) / 2;
    DrawListener(painter, QPoint(cx - 16, cy - 16));
    // Must run before the boxes are drawn, since it refills the places they are drawn from.
    const std::vector<Arrow> arrows = Layout();
    painter.setPen(QPen(palette().text().color(), 0));
    for (const auto& column : places) {
        for (const Place& place : column) {
            if (!place.speaker)
                continue;
            painter.setBrush(!place.filled ? QBrush(Qt::NoBrush)
                             : place.speaker->IsSubwoofer() ? QBrush(Qt::darkGray)
                                                            : QBrush(Qt::gray));
            // A box of w by h pixels: its outline on the last row and column.
            painter.drawRect(place.box.adjusted(0, 0, -1, -1));
        }
    }
    // Drawn after the boxes, so that the arrows stay visible on top of them.
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(QColor(255, 0, 0));
    for (const Arrow& arrow : arrows) {
        QPoint at = arrow.from;
        MFCUtil::DrawArrowTo(painter, at, arrow.to, kArrowHead, kArrowAngle, true);
    }
}

void CWndBassFlow::contextMenuEvent(QContextMenuEvent* event)
{
    // An accepted event is not passed on to the parent, so a right click here opens no menu of the
    // page.
    event->accept();
}

int CWndBassFlow::GetHelpText(const QPoint& point, Util::String& text)
{
    // Main speakers are searched before subwoofers, so where two boxes overlap the main speaker is
    // named.
    for (const auto& column : places) {
        for (const Place& place : column) {
            if (place.speaker && place.box.contains(point)) {
                text = place.speaker->GetTypeName();
                return 1;
            }
        }
    }
    return 0;
}

#include "moc_BassFlow.cpp"
