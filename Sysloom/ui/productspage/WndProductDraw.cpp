/*
 * Paints a product's window: title box, connector rows and frame go through Draw, which works from
 * a target rectangle and so serves both the screen and a printed page. On screen, paintEvent goes
 * by way of a cached face, and the bytes from WriteFaceState tell whether that face still holds.
 * Whatever the drawing code comes to depend on must therefore be written there too, or a stale
 * face stays on screen. The drawing measures nothing of its own size: CalcSize must have set
 * titleSize, labelSize and twoLineTitle first.
 */
#include "ui/options/ColourTable.h"
#include "ui/productspage/DiagramPictures.h"
#include "ui/productspage/LooksBytes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndProduct.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "uiframework/core/Text.h"

#include <QBackingStore>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

QString Text(const Util::String& text)
{
    return MFCUtil::ToQString(text);
}

}  // namespace

// Compares addresses, so a window repainted on screen while a print job runs does not count as
// printing.
bool CWndProduct::IsPrinting(const QPainter& painter)
{
    return MFCUtil::GetPrintContext().painter == &painter;
}

// GetBackColour and GetLabelColour turn grey by this alone; the highlight fill in DrawConnectors
// also asks IsPrinting.
bool CWndProduct::IsGreyPreview()
{
    return CProductCtrl::IsPrintPreview() && CProductCtrl::IsMonochromePrinter();
}

void CWndProduct::paintEvent(QPaintEvent*)
{
    // On the screen a window that another covers whole is not drawn; a grab
    // or a rendering of the window draws it.
    QBackingStore* screen = window()->backingStore();
    if (screen && redirected(nullptr) == screen->paintDevice() && canvas.IsCoveredByWindowAbove(*this))
        return;
    QPainter painter(this);
    // The state is gathered afresh at every paint. Lines and keyboard mark are drawn after the
    // face and outside it, so a change of focus or of a line leaves the cached face valid.
    face.Paint(painter, redirected(nullptr), size(), FaceState(),
               [this](QPainter& facePainter) { DrawFace(facePainter); });
    canvas.DrawLinesOver(painter, *this);
    DrawKeyboardFocus(painter);
}

QByteArray CWndProduct::FaceState() const
{
    QByteArray state;
    LooksBytes bytes(state);
    WriteFaceState(bytes);
    return state;
}

void CWndProduct::DrawFace(QPainter& painter)
{
    Draw(painter, rect());
}

void CWndProduct::WriteFaceState(LooksBytes& state) const
{
    const QPalette& colours = palette();
    // These are the palette roles that DrawTitle and DrawConnectors read; Highlight also serves
    // the keyboard mark, which is not part of the face.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::HighlightedText, QPalette::Highlight, QPalette::Base})
        state << colours.color(role).rgba();
    // The parent test is here because Draw leaves the connectors out off the canvas, and the comms
    // port flag because it moves the place where TitleBreak splits the description.
    state << GetBackColour().rgba() << GetLabelColour().rgba() << (parentWidget() == &canvas)
          << product.GetDescription() << product.HasTypeFlag2(TypeFlags2::SingleCommsPort) << twoLineTitle
          << titleSize << labelSize;
    const std::vector<Row> rows = GetShownRows();
    state << rows.size();
    for (const Row& row : rows) {
        const CConnection* c = row.connection;
        state << row.anchor << row.cell << c->GetName() << c->IsConnected()
              << canvas.IsConnectorHighlighted(c) << c->IsInput() << c->IsOutput();
        if (c->HasFlags(ConnectorFlag::MultichannelGroup)) {
            // A member's link state counts as well as its name: it selects the bold or the plain
            // font, and with it the width that places the bracket.
            const CConnections group = c->GetMultichannelGroup();
            state << c->GetType().GetMultichannelLabel() << c->IsActive() << group.size();
            for (const CConnection* member : group)
                state << member->GetName() << member->IsConnected();
        }
    }
}

void CWndProduct::DrawKeyboardFocus(QPainter& painter)
{
    if (!canvas.hasFocus() || canvas.GetKeyboardWindow() != this)
        return;
    painter.save();
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Keeps the two-pixel pen off the frame: in a window 100 wide the lines run at x = 2 and x =
    // 97, clear of the outer columns 0 and 99.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
    painter.restore();
}

void CWndProduct::Draw(QPainter& painter, const QRect& target)
{
    painter.save();
    painter.setFont(TitleFont());
    painter.fillRect(target, GetBackColour());
    DrawTitle(painter, target);
    if (parentWidget() == &canvas)
        DrawConnectors(painter, target);
    // The frame goes last, so that no cell or title covers its edges.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    Diagram::FrameBox(painter, Diagram::Box::FromRect(target));
    painter.restore();
}

void CWndProduct::DrawTitle(QPainter& painter, const QRect& target)
{
    const Diagram::Box r = Diagram::Box::FromRect(target);
    // At least as wide as the measured title, even where the target is narrower.
    Diagram::Box box{r.left, r.top, std::max(r.right, r.left + titleSize.width()), r.top + titleSize.height()};
    // With rows below, the box reaches one pixel into the first of them. The row's fill is inset
    // by a pixel and leaves that line standing. A title that fills the whole target stays within
    // it.
    if (box.bottom != r.bottom)
        box.bottom += 1;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(GetLabelColour());
    Diagram::FrameBox(painter, box);

    painter.setFont(TitleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const Diagram::Box area{r.left, r.top, r.right, r.top + titleSize.height()};
    const QStringList lines = GetTitleLines();
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    if (lines.size() == 2) {
        // With a font 16 high the title is 2 * 16 + 2 + 6 = 40 high, so the lines get 1 to 20 and
        // 20 to 39, each 19 high.
        const int middle = (area.top + area.bottom) / 2;
        painter.drawText(Diagram::Box{area.left, area.top + 1, area.right, middle}.ToRect(), flags, lines[0]);
        painter.drawText(Diagram::Box{area.left, middle, area.right, area.bottom - 1}.ToRect(), flags, lines[1]);
    } else {
        painter.drawText(area.ToRect(), flags, lines.value(0));
    }
    painter.restore();
}

void CWndProduct::DrawConnectors(QPainter& painter, const QRect& target)
{
    // Rows are in the window's own coordinates; adding this origin moves them to the target.
    const QPoint o = target.topLeft();
    const int w = labelSize.width();
    const int h = labelSize.height();
    const bool printing = IsPrinting(painter);
    const QPalette colours = palette();
    painter.save();
    const std::vector<Row> rows = GetShownRows();
    // Searches the rows already at hand, since GetConnectorRect would build the whole list again
    // for each call.
    auto cellOf = [&](const CConnection* connection) {
        for (const Row& row : rows)
            if (row.connection == connection)
                return row.cell;
        return QRect();
    };
    for (const Row& row : rows) {
        CConnection* c = row.connection;
        const bool linked = c->IsConnected();
        painter.setFont(linked ? SmallBoldFont() : SmallFont());

        // The inset leaves a pixel free around each fill, so neighbouring highlights do not touch.
        const Diagram::Box cell = Diagram::Box::FromRect(row.cell).Offset(o.x(), o.y()).Inflated(-1);
        QColor fill = GetBackColour();
        QColor text = colours.color(QPalette::WindowText);
        if (canvas.IsConnectorHighlighted(c)) {
            text = colours.color(QPalette::HighlightedText);
            fill = colours.color(QPalette::Highlight);
            if (printing && IsGreyPreview())
                fill = ColourTable::Grey(fill);
        }
        if (cell.Width() > 0 && cell.Height() > 0)
            painter.fillRect(cell.ToRect(), fill);

        const QPoint anchor = row.anchor + o;
        const int x = anchor.x();
        const int y = anchor.y();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(linked ? Qt::black : Qt::white);
        QPoint anchorPixel = anchor;
        const bool inputOnly = c->IsInput() && !c->IsOutput();
        if (inputOnly) {
            Diagram::FrameBox(painter, {x, y - 1, x + 3, y + 2});
            painter.setPen(text);
            // Text starts 4 pixels in, past the 3-pixel connector box. CalcLabelSize added those 4
            // to the bold width: a name 40 wide gives a cell of 44, and the text ends at its edge.
            painter.drawText(Diagram::Box{x + 4, y - h / 2, x + w + 4, y + h / 2}.ToRect(),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text(c->GetName()));
        } else if (c->IsOutput()) {
            Diagram::FrameBox(painter, {x - 3, y - 1, x, y + 2});
            painter.setPen(text);
            painter.drawText(Diagram::Box{x - w - 4, y - h / 2, x - 4, y + h / 2}.ToRect(),
                             Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, Text(c->GetName()));
            // A right-hand anchor lies at width(), one past the last pixel column, so the dot
            // steps back by one to land inside the window.
            anchorPixel.rx() = x - 1;
        }

        if (c->HasFlags(ConnectorFlag::MultichannelGroup)) {
            const CConnections group = c->GetMultichannelGroup();
            // Only a group of three gets a bracket, and only at its third member, so it is drawn
            // once.
            if (group.size() == 3 && group[2] == c) {
                int widest = 0;
                // Each name is measured in the font it is drawn with, so the bracket clears the
                // widest of the three.
                for (const CConnection* member : group)
                    widest = std::max(widest, QFontMetrics(member->IsConnected() ? SmallBoldFont() : SmallFont())
                                                  .horizontalAdvance(Text(member->GetName())));
                const int t = cellOf(group[0]).top() + o.y();
                const Diagram::Box last = Diagram::Box::FromRect(cellOf(group[2])).Offset(o.x(), o.y());
                const int b = last.bottom;
                const QString label = Text(c->GetType().GetMultichannelLabel());
                painter.setPen(QPen(Qt::black, 1));
                painter.setFont(c->IsActive() ? SmallBoldFont() : SmallFont());
                if (inputOnly) {
                    // With the anchor at x = 0 and a widest name of 30, cell.left is 1 and bx is
                    // 34, just where that name ends. The upright stands at 37 and the label starts
                    // at 40. For rows from 20 to 62 the bracket runs from 22 to 59.
                    const int bx = cell.left + widest + 3;
                    const QPoint bracket[] = {{bx, t + 2}, {bx + 3, t + 2}, {bx + 3, b - 3}, {bx, b - 3}};
                    painter.drawPolyline(bracket, 4);
                    painter.setPen(text);
                    painter.drawText(Diagram::Box{bx + 6, t + 1, cell.right, b - 2}.ToRect(),
                                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
                } else {
                    // The mirror image, measured from the right edge of the cell with the arms
                    // pointing towards the names.
                    const int bx = cell.right - widest - 3;
                    const QPoint bracket[] = {{bx, t + 2}, {bx - 3, t + 2}, {bx - 3, b - 3}, {bx, b - 3}};
                    painter.drawPolyline(bracket, 4);
                    painter.setPen(text);
                    painter.drawText(Diagram::Box{cell.left, t + 1, bx - 6, b - 2}.ToRect(),
                                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, label);
                }
            }
        }
        painter.setPen(Qt::NoPen);
        // Recolours the outer edge pixel of the connector box: black when linked, otherwise the
        // base colour, which leaves a gap in the outline.
        painter.fillRect(QRect(anchorPixel, QSize(1, 1)), linked ? QColor(Qt::black) : colours.color(QPalette::Base));
    }
    painter.restore();
}
