/*
 * Draws the diagram's connection lines, lead labels, room and sofa, and finds, selects and
 * repaints those lines. RouteLine is the common geometry: painting calls it directly, while hit
 * testing, label placement and invalidation reach it through GetConnectionStubs, so a line is
 * clicked and repainted where it is drawn. paintEvent goes by way of DrawDiagram to DrawLines,
 * which collects strokes for the screen but keeps a list of lines for paper. One selected
 * connector stands for a whole set, which IsConnectionSelected works out. Line invalidation does
 * nothing while wholeRepaintPending or heldLooks is set, and paintEvent clears the first of these.
 */
#include "ui/productspage/ProductCtrl.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "ui/options/ColourTable.h"
#include "ui/productspage/DiagramPictures.h"
#include "ui/productspage/LineStrokes.h"
#include "ui/productspage/LooksBytes.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/core/Drawing.h"
#include "uiframework/core/Text.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Facing a comms connector on a line with a loudspeaker at an end, this kind makes DrawLines treat
// the line as a comms line.
constexpr std::uint32_t kSpeakerLinkKind = 0x100000;

// The flagship sofa when the front left, rear left and front centre places
// hold the flagship loudspeaker and its centre version.
bool HasFlagshipFront()
{
    // An empty place and a product that is not a loudspeaker both give null here.
    auto typeAt = [](int position) -> const CSpeakerType* {
        const auto* speaker = dynamic_cast<const CSpeaker*>(SpeakerTable()[position][0]);
        return speaker ? speaker->GetSpeakerType() : nullptr;
    };
    const CSpeakerType* flagship = SpeakerRoles::Flagship();
    // A null flagship is ruled out first, because an empty place gives null too and the two would
    // compare equal.
    return flagship && typeAt(7) == flagship && typeAt(5) == flagship && typeAt(0) == SpeakerRoles::FlagshipCentre();
}

bool IsPrintingWith(const QPainter& painter)
{
    // Paper is recognised by the painter's address, so a second painter on the same device would
    // not count as printing.
    return MFCUtil::GetPrintContext().painter == &painter;
}

// Where a line between two windows can draw: its anchors lie on their edges,
// its stubs stand 20 pixels out (a loudspeaker's 10 lower still) and a
// selected line is 2 pixels wide.
QRect LineReach(const QWidget& window, const QWidget* far)
{
    // The margin of 32 covers the stub's 20 pixels, a loudspeaker's 10 and the 2 of the pen.
    // Without a far window only this window's surroundings count.
    const QRect ends = far ? window.geometry() | far->geometry() : window.geometry();
    return ends.adjusted(-32, -32, 32, 32);
}

// The ends may come in either order. The widening gives a level or upright segment some thickness:
// (30,10) to (10,10) widened by 5 becomes the box from (5,5) to (35,15).
QRect SegmentBox(QPoint a, QPoint b, int widen)
{
    return QRect(QPoint(std::min(a.x(), b.x()) - widen, std::min(a.y(), b.y()) - widen),
                 QPoint(std::max(a.x(), b.x()) + widen, std::max(a.y(), b.y()) + widen));
}

}  // namespace

// Without a gathered map, each window is asked for its anchors as they are needed. That suits
// callers outside the DrawLines pass.
std::vector<QPoint> CProductCtrl::GetConnectionStubs(const CWndProduct& window, const CConnection& c,
                                                     const CConnection& p) const
{
    return RouteLine(window, c, p, nullptr);
}

// Gathers a window's shown rows on its first mention only, because insert reports false for one
// already there. One map serves all windows and keeps growing, so a reference returned earlier
// also sees rows added later. A null window adds nothing.
const CProductCtrl::AnchorMap& CProductCtrl::AnchorsOfWindows::With(const CWndProduct* window)
{
    if (window && gathered.insert(window).second)
        for (const CWndProduct::Row& row : window->GetShownRows())
            anchors[row.connection] = {window, row.anchor};
    return anchors;
}

// Gives the points in canvas coordinates, in the order near anchor, near stub, far stub, far
// anchor. A far end without a window leaves two points, and an anchor on no edge stops the route
// with what it has, possibly nothing, so callers must check the size. With a window at (100,50),
// 80 wide, the anchor (80,30) gives (180,80) and the stub (200,80).
std::vector<QPoint> CProductCtrl::RouteLine(const CWndProduct& window, const CConnection& c, const CConnection& p,
                                            const AnchorMap* anchors) const
{
    auto anchorOf = [&](const CWndProduct& w, const CConnection* connector) {
        if (!anchors)
            return w.GetConnectorAnchor(connector);
        const auto found = anchors->find(connector);
        return found == anchors->end() ? QPoint(0, 0) : found->second.point;
    };
    std::vector<QPoint> points;
    const CWndProduct* ends[2] = {&window, GetProductWindow(p.GetProduct())};
    const CConnection* connectors[2] = {&c, &p};
    const bool companions = IsShowingCommsConnections() && IsShowingSpeakerConnections();
    for (int end = 0; end < 2; ++end) {
        const CWndProduct* w = ends[end];
        if (!w)
            continue;
        const CConnection& connector = *connectors[end];
        const QPoint anchor = anchorOf(*w, &connector);
        QPoint middle = anchor;
        // With comms and speaker lines both shown, the stub leaves from midway between the
        // connector and its companion on the same product, while the anchor stays the connector's
        // own. Left edge anchors at heights 40 and 60 put the stub at 50.
        if (companions)
            if (const CConnection* companion = connector.FindCompanion();
                companion && companion->GetProduct() == connector.GetProduct()) {
                const QPoint other = anchorOf(*w, companion);
                middle = QPoint((anchor.x() + other.x()) / 2, (anchor.y() + other.y()) / 2);
            }
        QPoint stub;
        // The left edge is tried first, so an anchor at the corner (0,0) leaves to the left. The
        // right and bottom edges are matched at width() and height(), one past the window's last
        // pixel.
        if (anchor.x() == 0)
            stub = {-20, middle.y()};
        else if (anchor.y() == 0)
            stub = {middle.x(), -20};
        else if (anchor.x() == w->width())
            stub = {w->width() + 20, middle.y()};
        else if (anchor.y() == w->height())
            stub = {middle.x(), w->height() + 20};
        else
            return points;
        const QPoint offset = w->pos();
        // The far end goes in reversed, which makes the middle pair the run between the two stubs.
        // DrawLeadLabel and IsRectOccupied count on this when they take points n / 2 - 1 and n /
        // 2.
        if (end == 0) {
            points.push_back(anchor + offset);
            points.push_back(stub + offset);
        } else {
            points.push_back(stub + offset);
            points.push_back(anchor + offset);
        }
    }
    // Two loudspeakers at one height whose stubs point away from each other would have the joining
    // run drawn back over the stubs and anchors, so both stubs drop by 10. Across positions 100,
    // 80, 320 and 300 it applies: 80 is left of 100 and of 320, and 300 is left of 320.
    if (points.size() == 4 && c.GetProduct() && p.GetProduct() && c.GetProduct()->IsSpeaker() &&
        p.GetProduct()->IsSpeaker() && points[1].y() == points[2].y()) {
        const int x0 = points[0].x(), x1 = points[1].x(), x2 = points[2].x(), x3 = points[3].x();
        if ((x1 < x0 && x1 < x2 && x3 < x2) || (x0 < x1 && x2 < x1 && x2 < x3)) {
            points[1].ry() += 10;
            points[2].ry() += 10;
        }
    }
    return points;
}

void CProductCtrl::paintEvent(QPaintEvent* event)
{
    // The product windows paint every pixel of their own over the canvas, so
    // the canvas draws beneath them unclipped: cutting each window out of the
    // clip cost more than the drawing it spared.
    wholeRepaintPending = false;
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    // The region is passed as well as the whole area, so that DrawLines can leave out lines that
    // miss every exposed part.
    DrawDiagram(painter, rect(), &event->region());
}

// Serves both screen and paper. The lines go first and the decorations over them, but the
// decorations are left out on paper and while the system has no products. A null exposed region
// means no line is skipped for its place.
void CProductCtrl::DrawDiagram(QPainter& painter, const QRect& area, const QRegion* exposed)
{
    const bool printing = IsPrintingWith(painter);
    painter.save();
    painter.setFont(CWndProduct::TitleFont());
    painter.setBrush(Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    DrawLines(painter, area, printing, exposed);
    if (!SystemProducts().empty()) {
        painter.setPen(QPen(Qt::black, 1));
        if (!printing)
            DrawDecorations(painter);
    }
    painter.restore();
}

// Repeats the comms lines on top of a product window, which otherwise hides what the canvas drew
// beneath it.
void CProductCtrl::DrawLinesOver(QPainter& painter, const CWndProduct& window)
{
    // A line in the comms colour has a comms connector at an end, and those
    // are shown only with the comms lines.
    if (window.parentWidget() != this || !IsShowingCommsConnections())
        return;
    painter.save();
    // Lines are routed in canvas coordinates while the painter works in the window's. For a window
    // at (100,50) the canvas point (130,70) lands at (30,20).
    painter.translate(-window.pos());
    const QRegion over(window.geometry());
    DrawLines(painter, rect(), false, &over, true);
    painter.restore();
}

void CProductCtrl::DrawLines(QPainter& painter, const QRect& area, bool printing, const QRegion* exposed,
                             bool commsOnly)
{
    // On screen a selected line lies over every other and a comms line under
    // the others. On paper every line is drawn with its label first and each
    // line but a comms line drawn once more over them.
    enum Layer { CommsLayer, PlainLayer, SelectedLayer };
    struct Printed {
        QColor colour;
        std::vector<QPoint> points;
        const CConnection* far;
        bool plain;
    };
    // Grey replaces the colours only in a print preview for a monochrome printer.
    const bool grey = IsPrintPreview() && IsMonochromePrinter();
    AnchorsOfWindows anchors;
    // A colour's setting is looked up by its name: once for each kind.
    std::map<std::uint32_t, QColor> colours;
    LineStrokes strokes;
    std::vector<Printed> printed;
    for (CWndProduct* window : GetProductWindows()) {
        if (window->isHidden())
            continue;
        for (CConnection* c : window->GetProduct().GetConnections()) {
            // A connector with several peers draws nothing from its own side. If it is joined to
            // two connectors that have no other peer, each of those draws its own line to it.
            if (c->GetConnections().size() != 1)
                continue;
            CConnection* p = c->GetConnections().front();
            const CWndProduct* far = GetProductWindow(p->GetProduct());
            // This test needs only window geometry, so it comes before the anchors are gathered
            // and spares that work for lines out of sight.
            if (exposed && !exposed->intersects(LineReach(*window, far)))
                continue;
            if (!printing && !anchors.With(window).count(c))
                continue;
            // A far product without a window adds no rows, so its connector is not found and the
            // line is dropped.
            if (!anchors.With(far).count(p))
                continue;
            // Testing the far connector is enough: IsConnectionSelected accepts peers and peers of
            // peers, so both visits to a line agree whichever end was selected.
            const bool lineSelected = !printing && IsConnectionSelected(p);
            const bool speakerEnd = (p->GetProduct() && p->GetProduct()->IsSpeaker()) ||
                                    (c->GetProduct() && c->GetProduct()->IsSpeaker());
            // The pair is tested both ways round, so the line gets the comms colour from whichever
            // end it is visited.
            const bool commsPair = ((c->IsComms() && p->GetKind() == kSpeakerLinkKind) ||
                                    (p->IsComms() && c->GetKind() == kSpeakerLinkKind)) &&
                                   speakerEnd;
            const Layer layer = lineSelected                  ? SelectedLayer
                                : p->IsComms() || commsPair ? CommsLayer
                                                            : PlainLayer;
            std::uint32_t kind = commsPair ? ConnectionKind::Comms : p->GetKind();
            if (kind == ConnectionKind::BNC)
                kind = ConnectionKind::DigitalCoax;
            // The pass from DrawLinesOver keeps only the lines in the comms colour.
            if (commsOnly && kind != ConnectionKind::Comms)
                continue;
            // try_emplace puts in an empty colour and tells whether the kind is new, so the colour
            // is looked up on the first line of a kind only.
            auto [colour, first] = colours.try_emplace(kind);
            if (first)
                colour->second = grey ? ColourTable::Grey(ColourTable::KindColour(kind)) : ColourTable::KindColour(kind);
            // The far window was gathered by the test above, so this one shared map holds the
            // anchors of both ends.
            std::vector<QPoint> points = RouteLine(*window, *c, *p, &anchors.With(window));
            if (printing)
                printed.push_back({colour->second, std::move(points), p, layer == PlainLayer});
            else if (points.size() >= 2)
                strokes.Add(colour->second, lineSelected ? 2 : 1, std::move(points), layer);
        }
    }
    for (const Printed& line : printed) {
        painter.setPen(QPen(line.colour, 1));
        if (line.points.size() >= 2)
            painter.drawPolyline(line.points.data(), static_cast<int>(line.points.size()));
        // The label goes on straight after its own line, so later lines may cross it and it may
        // cover earlier ones, which is why the plain lines are drawn again below.
        DrawLeadLabel(painter, area, line.points, *line.far);
    }
    for (const Printed& line : printed)
        if (line.plain && line.points.size() >= 2) {
            painter.setPen(QPen(line.colour, 1));
            painter.drawPolyline(line.points.data(), static_cast<int>(line.points.size()));
        }
    // While printing nothing was added to the strokes; they hold lines on screen only.
    strokes.Draw(painter);
}

// Writes the lead type beside the line's middle run, for lines with a loudspeaker at an end. The
// label moves away from the run until it finds a free spot, and a grey arrow then ties it back to
// the line.
void CProductCtrl::DrawLeadLabel(QPainter& painter, const QRect& area, const std::vector<QPoint>& points,
                                 const CConnection& p)
{
    const CConnection* peer = p.GetFirstPeer();
    const bool toSpeaker = (p.GetProduct() && p.GetProduct()->IsSpeaker()) ||
                           (peer && peer->GetProduct() && peer->GetProduct()->IsSpeaker());
    if (!toSpeaker || !peer)
        return;
    // Each line is drawn from both ends; the label from one of them.
    if (!std::less<const CConnection*>()(peer, &p))
        return;
    // Of two companions only the comms connector's line is labelled, so a pair that runs together
    // does not get two labels.
    if (p.FindCompanion() && !p.IsComms())
        return;
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const QString text = MFCUtil::ToQString(p.GetLeadType());
    const QFont font = CWndProduct::SmallFont();
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    // With four points this is the run between the stubs, with two it is the whole line.
    const QPoint a = points[n / 2 - 1];
    const QPoint b = points[n / 2];
    // Each step is 5 pixels square to the run. From (0,0) to (30,40) the length is 50 and the step
    // is (-4,3). An upright run steps to the right, and two equal points take that case too, so
    // the length is never divided by as zero.
    double stepX = 5;
    double stepY = 0;
    if (a.x() != b.x()) {
        const double length = std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
        stepX = 5.0 * (a.y() - b.y()) / length;
        stepY = 5.0 * (b.x() - a.x()) / length;
    }
    double x = (a.x() + b.x()) / 2;
    double y = (a.y() + b.y()) / 2;
    auto labelAt = [&] { return QRect(QPoint(int(x), int(y)), size); };
    // Stops at the first free spot, or once the label's top left corner leaves the area, where it
    // then stays. The count bounds the search.
    for (int steps = 0; steps < 10000; ++steps) {
        const QRect label = labelAt();
        if (label.left() < 0 || label.top() < 0 || !area.contains(label.topLeft()) || !IsRectOccupied(label))
            break;
        x += stepX;
        y += stepY;
    }
    const QRect label = labelAt();
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    // The arrow starts at the middle of the label's edge that faces the run: the bottom if the
    // label moved up, else the top.
    QPoint start(label.left() + label.width() / 2, stepY < 0 ? label.top() + label.height() : label.top());
    QPoint target;
    if (a.x() == b.x()) {
        target = QPoint(a.x(), start.y());
    } else {
        // The foot of the perpendicular from the start onto the segment's line.
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        // The divisor cannot be zero, since the ends differ in x here. For a run from (0,0) to
        // (10,0) and a start at (4,6), t is 0.4 and the foot is (4,0).
        const double t = ((start.x() - a.x()) * dx + (start.y() - a.y()) * dy) / (dx * dx + dy * dy);
        target = QPoint(int(std::lround(a.x() + t * dx)), int(std::lround(a.y() + t * dy)));
    }
    // A label within 5 pixels of its line needs no arrow.
    if (MFCUtil::Distance(start, target) > 5)
        MFCUtil::DrawArrowTo(painter, start, target, 4, 0.3926991f, true);
    painter.setPen(Qt::black);
    painter.drawText(QRect(label.topLeft(), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

void CProductCtrl::DrawDecorations(QPainter& painter)
{
    const QColor grey(0x80, 0x80, 0x80);
    const Diagram::Box room = GetRoomRect();
    const int dividerX = room.left - 2;
    painter.setPen(QPen(grey, 1, Qt::DashLine));
    painter.drawLine(dividerX, room.top, dividerX, room.bottom);
    // Outside a drag the list is empty; mouseReleaseEvent clears it. These lines share the
    // divider's dashed pen.
    for (const QPoint& point : dragPoints)
        painter.drawLine(dragCursor, point);

    painter.setPen(QPen(grey, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (int position = 0; position < Diagram::kPositionCount; ++position) {
        // Only places that can take a loudspeaker now are outlined. WriteLooks records the same
        // test, so the two must change together.
        if (!CanInsertSpeakerAt(position) || !ControllerAdmitsPosition(position))
            continue;
        const Diagram::Box zone = GetSpeakerZoneRect(position);
        // A one pixel pen makes drawRect cover one pixel more than the rectangle's width, hence
        // the - 1: a zone 50 wide is passed as 49 and covers 50. The max keeps an empty zone from
        // getting a negative size.
        painter.drawRect(QRect(zone.left, zone.top, std::max(zone.Width() - 1, 0), std::max(zone.Height() - 1, 0)));
    }
    painter.setPen(QPen(Qt::black, 1));
    const Diagram::Box sofa = GetSofaRect();
    DrawListeningPosition(painter, sofa.ToRect(), SofaOccupantsSetting(), HasFlagshipFront());
}

// Writes down the state the canvas draws from, apart from the lines themselves. Something new that
// changes the canvas's look belongs here too. Pointers go in as numbers and stand for identity
// only.
void CProductCtrl::WriteLooks(LooksBytes& looks) const
{
    looks << size() << palette().color(QPalette::Base).rgba() << GetDivider() << SofaOccupantsSetting()
          << !SystemProducts().empty() << HasFlagshipFront() << quintptr(GetSelectedConnection()) << hasFocus()
          << quintptr(keyboardWindow) << dragCursor;
    for (const bool* toggle : toggles)
        looks << *toggle;
    // The count goes before the points, so lists of different length cannot be taken for each
    // other.
    looks << dragPoints.size();
    for (const QPoint& point : dragPoints)
        looks << point;
    for (int position = 0; position < Diagram::kPositionCount; ++position)
        looks << (CanInsertSpeakerAt(position) && ControllerAdmitsPosition(position));
}

// Finds the nearest shown line less than 5 pixels from the point and gives its two connectors. On
// failure it returns false with both null.
bool CProductCtrl::ConnectionFromPoint(QPoint point, CConnection*& first, CConnection*& second) const
{
    first = nullptr;
    second = nullptr;
    double best = 5.0;
    for (CWndProduct* window : GetProductWindows()) {
        for (CConnection* c : window->GetProduct().GetConnections()) {
            if (!c->IsShownInDiagram() || !c->IsConnected())
                continue;
            for (CConnection* p : c->GetConnections()) {
                if (!p->IsShownInDiagram())
                    continue;
                const std::vector<QPoint> points = GetConnectionStubs(*window, *c, *p);
                for (std::size_t i = 1; i < points.size(); ++i) {
                    const QPoint a = points[i - 1];
                    const QPoint b = points[i];
                    // The distance below is to the endless line through a and b, so the box keeps
                    // hits to the segment itself. Equal points would give a length of zero to
                    // divide by.
                    if (a == b || !SegmentBox(a, b, 5).contains(point))
                        continue;
                    const double dx = b.x() - a.x();
                    const double dy = b.y() - a.y();
                    // The cross product over the length: for (0,0) to (10,0) and the point (4,3)
                    // it is 30 / 10 = 3.
                    const double distance =
                        std::abs(dx * (a.y() - point.y()) - dy * (a.x() - point.x())) / std::sqrt(dx * dx + dy * dy);
                    // At equal distance a comms line found earlier gives way to the later one, so
                    // a speaker line lying over it can be picked.
                    if (distance < best || (distance == best && first && first->IsComms())) {
                        best = distance;
                        first = p;
                        second = c;
                    }
                }
            }
        }
    }
    // A line is met from either end, so the ends are put in a fixed order where their flags allow
    // it: the input first, the output second.
    if (first && second && first->HasFlags(ConnectorFlag::Output) && second->HasFlags(ConnectorFlag::Input))
        std::swap(first, second);
    return best < 5.0 && first;
}

// Counts visible windows and the middle runs of their lines. Stubs are not tested when a line has
// all four points.
bool CProductCtrl::IsRectOccupied(const QRect& rectangle) const
{
    for (CWndProduct* window : GetProductWindows()) {
        if (window->isHidden())
            continue;
        if (MFCUtil::RectsIntersect(rectangle, window->geometry()))
            return true;
        for (CConnection* c : window->GetProduct().GetConnections())
            for (CConnection* p : c->GetConnections()) {
                const std::vector<QPoint> points = GetConnectionStubs(*window, *c, *p);
                const std::size_t n = points.size();
                if (n >= 2 && MFCUtil::LineIntersectsRect(points[n / 2 - 1], points[n / 2], rectangle))
                    return true;
            }
    }
    return false;
}

// The selection covers the selected connector's peers and everything joined to those, which takes
// in the connector itself through the link back.
bool CProductCtrl::IsConnectionSelected(const CConnection* x) const
{
    const CConnection* s = GetSelectedConnection();
    if (!s || !x)
        return false;
    for (const CConnection* peer : s->GetConnections()) {
        if (peer == x)
            return true;
        for (const CConnection* peerOfPeer : peer->GetConnections())
            if (peerOfPeer == x)
                return true;
    }
    // For a bridge or an active connector the selection extends to its whole multichannel group,
    // each member with its first peer.
    if (s->IsConnected() && (s->GetKind() == ConnectionKind::KestraBridge || s->IsActive()))
        for (const CConnection* member : s->GetMultichannelGroup())
            if (member == x || member->GetFirstPeer() == x)
                return true;
    return false;
}

void CProductCtrl::InvalidateSelectedLines()
{
    for (CWndProduct* window : GetProductWindows())
        for (CConnection* c : window->GetProduct().GetConnections())
            if (IsConnectionSelected(c))
                InvalidateConnection(window, *c);
}

// Invalidates twice because the set of lines depends on the selection: first the old lines, while
// they still count as selected, then the new ones. A connector without a connection clears the
// selection, as null does.
void CProductCtrl::SelectConnection(CConnection* connection)
{
    InvalidateSelectedLines();
    selected = connection && connection->IsConnected() ? connection : nullptr;
    selectedWatch = CConnectorWatch(selected);
    InvalidateSelectedLines();
}

// Repaints the connector's own rectangle alone, and nothing if the state is already as asked.
void CProductCtrl::SetConnectorHighlight(CConnection* connection, bool on)
{
    if (!connection || IsConnectorHighlighted(connection) == on)
        return;
    if (on)
        highlighted.insert(connection);
    else
        highlighted.erase(connection);
    if (CWndProduct* window = GetProductWindow(connection->GetProduct()))
        window->update(window->GetConnectorRect(connection));
}

void CProductCtrl::ClearConnectorHighlights()
{
    // The copy remembers which rectangles to repaint once the set itself is empty.
    const std::set<const CConnection*> was = highlighted;
    highlighted.clear();
    for (const CConnection* connection : was)
        if (CWndProduct* window = GetProductWindow(connection->GetProduct()))
            window->update(window->GetConnectorRect(connection));
}

bool CProductCtrl::IsConnectorHighlighted(const CConnection* connection) const
{
    return highlighted.count(connection) != 0;
}

void CProductCtrl::InvalidateConnection(CWndProduct* window, CConnection& c)
{
    if (wholeRepaintPending || heldLooks || !window || !c.IsShownInDiagram() || !c.GetProduct())
        return;
    // The window draws its connectors as linked or free.
    window->update();
    for (const CConnection* p : c.GetConnections())
        InvalidateLine(*window, c, *p);
}

// Routes the line from where the windows stand now. A window that moves therefore needs this
// before the move, to clear the old line, and again after it for the new one.
void CProductCtrl::InvalidateLine(const CWndProduct& window, const CConnection& c, const CConnection& p)
{
    if (!p.IsShownInDiagram() || !p.GetProduct())
        return;
    const std::vector<QPoint> points = GetConnectionStubs(window, c, p);
    for (std::size_t i = 1; i < points.size(); ++i)
        InvalidateSegment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

void CProductCtrl::InvalidateWindowConnections(CWndProduct& window)
{
    if (wholeRepaintPending || heldLooks)
        return;
    CProduct& product = window.GetProduct();
    for (CConnection* c : product.GetConnections())
        if (c->IsConnected() && c->IsShownInDiagram())
            InvalidateConnection(&window, *c);
    // The second pass goes through the connectors at the far ends, so that the windows there are
    // repainted too and not just the lines.
    for (CWndProduct* other : GetProductWindows())
        for (CConnection* c : other->GetProduct().GetConnections())
            if (c->IsConnectedToProduct(&product) && c->IsShownInDiagram())
                InvalidateConnection(other, *c);
}
