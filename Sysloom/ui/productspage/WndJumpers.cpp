/*
 * Draws a card as a scaled outline with a fixed-size jumper block on it. paintEvent clears the
 * background and hands over to Draw, which takes the outline, code band and sockets from the
 * widget's size and then picks a vertical or a horizontal block. Both blocks read the stored type
 * and jumpers, and both ask PositionOfBit where a cap goes. The constructors chain down to the one
 * that sets the font, and SetCard stores a new pair and asks for a repaint.
 */
#include "ui/productspage/WndJumpers.h"

#include "catalogues/Roles.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "ui/productspage/DiagramGeometry.h"
#include "ui/productspage/DiagramPictures.h"
#include "uiframework/core/Text.h"

#include <QPainter>
#include <QPalette>

namespace {

// Draw shows bits 0 to 2 of the jumper value; higher bits are ignored.
constexpr int kPositions = 3;

void Pin(QPainter& painter, const Diagram::Box& box)
{
    painter.drawEllipse(QRectF(box.left, box.top, box.Width(), box.Height()));
}

}  // namespace

CWndJumpers::CWndJumpers(QWidget* parent) : QWidget(parent)
{
    font.setFamily("Arial");
    font.setPointSize(12);
}

CWndJumpers::CWndJumpers(const CCardType* type, int jumpers, QWidget* parent) : CWndJumpers(parent)
{
    SetCard(type, jumpers);
}

CWndJumpers::CWndJumpers(const CCard& card, QWidget* parent) : CWndJumpers(card.GetType(), card.GetInstance(), parent)
{
}

void CWndJumpers::SetCard(const CCardType* cardType, int value)
{
    type = cardType;
    jumpers = value;
    update();
}

// For types counted from the other end the order is mirrored: with n = 3, bit 0 lands on position
// 2, bit 1 stays at 1 and bit 2 lands on 0.
int CWndJumpers::PositionOfBit(const CCardType* cardType, int bit, int n)
{
    return CardRoles::CountsJumpersFromOtherEnd(cardType) ? n - 1 - bit : bit;
}

void CWndJumpers::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    Draw(painter);
}

void CWndJumpers::Draw(QPainter& painter)
{
    const Diagram::Box r = Diagram::Box{0, 0, width(), height()}.Inflated(-1);
    const int f = r.Width() / 10;
    const int h = r.Height() / 25;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    // One open line: from the left shoulder round the bottom to the right shoulder, then over the
    // raised tab and back along its lower edge.
    const QPoint outline[] = {{r.left + f, r.top + h},      {r.left, r.top + h},     {r.left, r.bottom - h},
                              {r.right, r.bottom - h},      {r.right, r.top + h},    {r.right - f, r.top + h},
                              {r.right - f, r.top},         {r.left + f, r.top},     {r.left + f, r.top + 2 * h},
                              {r.right - f, r.top + 2 * h}, {r.right - f, r.top}};
    painter.drawPolyline(outline, 11);

    painter.setFont(font);
    const Diagram::Box band{r.left + 1, r.top + (r.Height() * 4) / 5, r.right, r.bottom - h};
    painter.fillRect(band.ToRect(), palette().color(QPalette::Button));
    if (type)
        painter.drawText(band.ToRect(), Qt::AlignCenter | Qt::TextSingleLine, MFCUtil::ToQString(type->GetCode()));

    int sockets = 0;
    bool hasOutput = false;
    if (type)
        for (const CConnection* c : type->GetConnectors()) {
            // An analogue audio connector counts twice, so one of these and one of another kind
            // give 3 sockets, at a quarter, half and three quarters of the width.
            sockets += (c->GetKind() & ConnectionKind::AnalogueAudioMask) ? 2 : 1;
            hasOutput = hasOutput || c->IsOutput();
        }
    for (int k = 1; k <= sockets; ++k) {
        const int x = r.left + (r.Width() * k) / (sockets + 1);
        const QPoint socket[] = {{x - 5, r.bottom - h}, {x - 5, r.bottom}, {x + 5, r.bottom}, {x + 5, r.bottom - h}};
        painter.drawPolyline(socket, 4);
    }
    // Without a type hasOutput stays false and the horizontal block is drawn. The test that moves
    // the vertical block to the right edge is the one that mirrors its bits.
    if (hasOutput)
        DrawVerticalJumpers(painter, CardRoles::CountsJumpersFromOtherEnd(type) ? r.right - 30 : 10, 30, kPositions);
    else
        DrawHorizontalJumpers(painter, 20, 20, kPositions);
    painter.restore();
}

void CWndJumpers::DrawHorizontalJumpers(QPainter& painter, int x, int y, int n) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    Diagram::FrameBox(painter, {x, y, x + 10 * n, y + 20});
    for (int i = 0; i < n; ++i) {
        const int px = x + 1 + 10 * i;
        painter.drawLine(px - 1, y, px - 1, y + 20);
        Pin(painter, {px, y + 1, px + 8, y + 9});
        Pin(painter, {px, y + 11, px + 8, y + 19});
    }
    // Caps come after all pins so that they cover them. With x = 20 and only bit 0 set, the cap
    // spans 23 to 27, or 43 to 47 when mirrored.
    for (int bit = 0; bit < n; ++bit)
        if (jumpers & (1 << bit)) {
            const int px = x + 1 + 10 * PositionOfBit(type, bit, n);
            painter.fillRect(Diagram::Box{px + 2, y + 3, px + 6, y + 17}.ToRect(), Qt::black);
        }
    painter.restore();
}

// The horizontal block turned: pins lie side by side, and positions run downwards in steps of 10.
void CWndJumpers::DrawVerticalJumpers(QPainter& painter, int x, int y, int n) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    Diagram::FrameBox(painter, {x, y, x + 20, y + 10 * n});
    for (int i = 0; i < n; ++i) {
        const int py = y + 1 + 10 * i;
        painter.drawLine(x, py - 1, x + 20, py - 1);
        Pin(painter, {x + 1, py, x + 9, py + 8});
        Pin(painter, {x + 11, py, x + 19, py + 8});
    }
    for (int bit = 0; bit < n; ++bit)
        if (jumpers & (1 << bit)) {
            const int py = y + 1 + 10 * PositionOfBit(type, bit, n);
            painter.fillRect(Diagram::Box{x + 3, py + 2, x + 17, py + 6}.ToRect(), Qt::black);
        }
    painter.restore();
}

#include "moc_WndJumpers.cpp"
