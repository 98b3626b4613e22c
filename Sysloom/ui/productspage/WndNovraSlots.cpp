/*
 * Shows the slots of a card container as a picture that can be worked by mouse, keyboard and
 * screen reader. The container is asked for its cards afresh each time, and a card is found at the
 * last slot it fills, so the walks over spans go from the highest slot down. Draw stores a
 * rectangle per slot in hitRects; hit testing, the focus frame and the keyboard menu read them, so
 * they reflect the latest drawing. The keys move keyboardSlot from card to card, and KeyboardSlot
 * turns that stored choice into one that is valid now. Menu choices and double clicks end in
 * OnCommand, which runs the dialogs, tells the owner and repaints.
 */
#include "ui/productspage/WndNovraSlots.h"

#include "catalogues/Roles.h"
#include "model/system/Card.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "ui/productspage/DiagramGeometry.h"
#include "ui/productspage/DiagramPictures.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ProductsPageAccessible.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/app/Menus.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/Text.h"

#include <QAccessible>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

// At least one slot is kept because Draw divides by slotCount. hitRects takes its size from the
// clamped member, not the parameter, so slotCount has to be declared before hitRects in the class.
CWndNovraSlots::CWndNovraSlots(CCardInsertable& container, int slotCount, QWidget* parent)
    : MFCUtil::CWndBase(parent), container(container), slotCount(std::max(slotCount, 1)),
      hitRects(static_cast<std::size_t>(this->slotCount))
{
    // The picture stands on a property sheet too, away from the diagram.
    InstallProductsPageAccessibility();
    // Without a focus policy the widget would get no key presses, and the choice of a card by keys
    // would not work.
    setFocusPolicy(Qt::StrongFocus);
}

// The flag is asked of the container for the card's type, so the answer belongs to this pairing
// and not to the card alone. Null counts as not lower.
bool CWndNovraSlots::IsLowerHalf(const CCard* card) const
{
    return card && (container.GetCardFlags(card->GetType()) & 0x40) != 0;
}

// Lower-half cards are tried first because their rectangle can lie inside that of a wider card,
// which would otherwise take the hit. A point over an empty slot gives null.
CCard* CWndNovraSlots::CardFromPoint(QPoint point) const
{
    for (bool lowerHalf : {true, false})
        for (int slot = 0; slot < slotCount; ++slot) {
            CCard* card = container.FindCardInSlot(slot);
            if (card && IsLowerHalf(card) == lowerHalf && hitRects[static_cast<std::size_t>(slot)].contains(point))
                return card;
        }
    return nullptr;
}

int CWndNovraSlots::GetHelpText(const QPoint& point, Util::String& text)
{
    CCard* card = CardFromPoint(point);
    if (!card)
        return 0;
    text = card->GetType()->GetDescription();
    // The id is made from the card's address: the mask keeps it from being negative and the set
    // low bit keeps it from being 0, which means no card here.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(card) & 0x7FFFFFFF) | 1;
}

void CWndNovraSlots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Draw has to come before the focus frame, since it refreshes the hitRects entry that the
    // frame is placed around.
    Draw(painter);
    if (!hasFocus())
        return;
    // The card the keys chose, or the whole picture with no card.
    const int slot = KeyboardSlot();
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Marked however the focus came (Ctrl+Tab to the page too), not only
    // after Tab: the mark is the card the keys act on.
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = slot < 0 ? rect().adjusted(1, 1, -1, -1) : hitRects[static_cast<std::size_t>(slot)].adjusted(-2, -2, 2, 2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void CWndNovraSlots::focusInEvent(QFocusEvent* event)
{
    MFCUtil::CWndBase::focusInEvent(event);
    // paintEvent draws the focus frame only while the widget has focus, so both focus events ask
    // for a repaint.
    update();
}

void CWndNovraSlots::focusOutEvent(QFocusEvent* event)
{
    MFCUtil::CWndBase::focusOutEvent(event);
    update();
}

// Moves the choice through the occupied slots in rising order, skipping empty ones and stopping at
// the ends. With cards at slots 1, 4 and 6, Right goes from 4 to 6 and then stays there. With no
// card at all, every key goes to the base class.
void CWndNovraSlots::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const std::vector<int> cardSlots = CardSlots();
    const auto at = std::find(cardSlots.begin(), cardSlots.end(), KeyboardSlot());
    if (cardSlots.empty() || at == cardSlots.end()) {
        MFCUtil::CWndBase::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // At the first card the same slot is passed again; ChooseSlot returns at once for it, yet
        // the key still counts as handled.
        ChooseSlot(at == cardSlots.begin() ? *at : *(at - 1));
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        ChooseSlot(at + 1 == cardSlots.end() ? *at : *(at + 1));
        return;
    case Qt::Key_Home:
        ChooseSlot(cardSlots.front());
        return;
    case Qt::Key_End:
        ChooseSlot(cardSlots.back());
        return;
    default:
        MFCUtil::CWndBase::keyPressEvent(event);
        return;
    }
}

// Writes one character per line in a column as wide as the widest character, centred across the
// area. The painter's current font sets the measures, so callers set it first. Text taller than
// the area runs on past its bottom.
void CWndNovraSlots::DrawVerticalText(QPainter& painter, const QString& text, const QRect& area) const
{
    const QFontMetrics metrics(painter.font());
    int columnWidth = 0;
    for (QChar c : text)
        columnWidth = std::max(columnWidth, metrics.horizontalAdvance(c));
    const int lineHeight = metrics.height() + 1;
    const int left = area.left() + (area.width() - columnWidth) / 2;
    int top = area.top();
    for (QChar c : text) {
        painter.drawText(QRect(left, top, columnWidth, lineHeight), Qt::AlignCenter | Qt::TextSingleLine, QString(c));
        top += lineHeight;
    }
}

int CWndNovraSlots::FirstSlotOf(int slot) const
{
    // A card is kept at the last of the slots it fills.
    const CCard* card = container.FindCardInSlot(slot);
    // A card found at slot 5 with a width of 3 starts at slot 3; one at slot 1 with that width is
    // cut off at 0. A width below 1 counts as 1, and an empty slot is its own first slot.
    return card ? std::max(slot - std::max(card->GetType()->GetSlotWidth(), 1) + 1, 0) : slot;
}

QString CWndNovraSlots::SlotLine(int slot) const
{
    const CCard* card = container.FindCardInSlot(slot);
    const int first = FirstSlotOf(slot);
    // Slots count from 0 inside and from 1 in text: a card at slot 5 that is 3 wide reads as slots
    // 4-6.
    const QString where = first == slot ? tr("slot %1").arg(slot + 1) : tr("slots %1-%2").arg(first + 1).arg(slot + 1);
    // Both values go into one arg call, so a percent sign followed by a digit in the card's code
    // is not taken for a placeholder.
    return QStringLiteral("%1: %2").arg(where, card ? MFCUtil::ToQString(CCard::GetCodeOf(card)) : tr("empty"));
}

QString CWndNovraSlots::DescribeSlots() const
{
    // As the picture draws them: each card over the slots it fills, then the
    // half-height cards inside its span; a slot no card fills is empty.
    // A half-height card that reaches left past the wider card takes the
    // slots it fills with it: they are not read again as empty.
    QStringList spans;
    for (int slot = slotCount - 1; slot >= 0;) {
        int first = FirstSlotOf(slot);
        QStringList span{SlotLine(slot)};
        // first can move left while this loop runs, which lengthens the loop itself. With a card
        // at slot 5 and another at 4, each 3 wide, first goes from 3 to 2, slot 2 is looked at
        // too, and the outer walk goes on at slot 1.
        for (int inner = slot - 1; inner >= first; --inner)
            if (container.FindCardInSlot(inner)) {
                span.push_back(SlotLine(inner));
                first = std::min(first, FirstSlotOf(inner));
            }
        // The walk runs from right to left, so each span is put in front to make the text read
        // from left to right. Within a span the wider card stays ahead of its inner ones.
        spans.prepend(span.join(QStringLiteral(", ")));
        slot = first - 1;
    }
    QString text = spans.join(QStringLiteral(", "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Built anew on each call, so it follows cards added or removed meanwhile. The rising order is
// what keyPressEvent steps through, and cards inside a wider card's span are listed too.
std::vector<int> CWndNovraSlots::CardSlots() const
{
    std::vector<int> cardSlots;
    for (int slot = 0; slot < slotCount; ++slot)
        if (container.FindCardInSlot(slot))
            cardSlots.push_back(slot);
    return cardSlots;
}

// Answers -1 when there are no cards, otherwise a slot that holds one. keyboardSlot itself is left
// unchanged, so an earlier choice applies again once a card is back at that slot.
int CWndNovraSlots::KeyboardSlot() const
{
    const std::vector<int> cardSlots = CardSlots();
    if (cardSlots.empty())
        return -1;
    // A card removed or moved since: the first one stands in.
    return std::find(cardSlots.begin(), cardSlots.end(), keyboardSlot) != cardSlots.end() ? keyboardSlot : cardSlots.front();
}

CCard* CWndNovraSlots::GetKeyboardCard() const
{
    const int slot = KeyboardSlot();
    return slot < 0 ? nullptr : container.FindCardInSlot(slot);
}

QString CWndNovraSlots::DescribeKeyboardCard() const
{
    const int slot = KeyboardSlot();
    if (slot < 0)
        return {};
    QString text = SlotLine(slot);
    text[0] = text[0].toUpper();
    return text;
}

void CWndNovraSlots::ChooseSlot(int slot)
{
    // Compared with the slot in effect, not the stored one: choosing the first card while it
    // already stands in announces nothing.
    if (slot == KeyboardSlot())
        return;
    // This has to be stored before the events below are built, because DescribeKeyboardCard reads
    // it for the announced text.
    keyboardSlot = slot;
    update();
    // The picture's name tells the chosen card: a reader announces a change
    // of the focused picture's name.
    QAccessibleValueChangeEvent changed(this, DescribeKeyboardCard());
    MFCUtil::TellReader(changed);
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    MFCUtil::TellReader(renamed);
}

// Draws the chassis and then the slots from the highest down, jumping over the span of each card
// found. Every slot where a span ends gets its hitRects entry here, so a change to the layout
// moves the clickable areas with it.
void CWndNovraSlots::Draw(QPainter& painter)
{
    const Diagram::Box r{0, 0, width(), height()};
    painter.save();
    painter.setFont(CWndProduct::TitleFont());
    const QPoint chassis[] = {
        {r.left + 15, r.top},          {r.right - 15, r.top},         {r.right - 15, r.top + 10},
        {r.right, r.top + 10},         {r.right, r.bottom - 10},      {r.right - 15, r.bottom - 10},
        {r.right - 15, r.bottom},      {r.left + 15, r.bottom},       {r.left + 15, r.bottom - 10},
        {r.left, r.bottom - 10},       {r.left, r.top + 10},          {r.left + 15, r.top + 10},
        {r.left + 15, r.top}};
    // Dark grey chassis, grey cards with light grey codes, light grey empty slots.
    const QColor darkGrey(0x40, 0x40, 0x40), grey(0x80, 0x80, 0x80), lightGrey(0xC0, 0xC0, 0xC0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(darkGrey);
    painter.drawPolygon(chassis, 13, Qt::WindingFill);

    const Diagram::Box area{r.left + 40, r.top + 10, r.right - 40, r.bottom - 10};
    // Slots get a whole number of pixels and the rest is split between both sides: an area 320
    // wide with 7 slots gives s = 45 and m = 2.
    const int s = area.Width() / slotCount;
    const int m = (area.Width() - s * slotCount) / 2;
    // Height of the strip for the slot numbers, measured in the title font that is set at this
    // point.
    const int n = QFontMetrics(painter.font()).height() + 1;
    const QColor cardText = lightGrey;

    std::vector<int> halfCards;
    // A card 3 wide at slot 5 gives first = 3, so its box runs from 3 * s to 6 * s and the next
    // pass starts at slot 2. An empty slot takes one step.
    for (int o = slotCount - 1; o >= 0;) {
        CCard* card = container.FindCardInSlot(o);
        const int w = card ? std::max(card->GetType()->GetSlotWidth(), 1) : 1;
        const int first = std::max(o - w + 1, 0);
        const int left = area.left + m + first * s;
        const int right = area.left + m + (o + 1) * s;
        Diagram::Box box{left, area.top, right, area.bottom - n};
        // The hit rectangle reaches down over the number strip, while the drawn box ends above it,
        // so a click on the number also finds the card.
        hitRects[static_cast<std::size_t>(o)] = Diagram::Box{left, area.top, right, area.bottom}.ToRect();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(card ? grey : lightGrey);
        Diagram::FrameBox(painter, box);
        // This type is drawn as a socket with three contacts in place of its code.
        if (card && card->GetType() == CardRoles::Power()) {
            painter.setPen(cardText);
            painter.drawText(Diagram::Box{box.left + 2, box.bottom - 20, box.right - 2, box.bottom - 8}.ToRect(),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, "IEC");
            const int cx = (box.left + box.right) / 2;
            const Diagram::Box socket{cx - 9, box.bottom - 54, cx + 9, box.bottom - 24};
            painter.setPen(QPen(grey, 1));
            painter.setBrush(darkGrey);
            Diagram::FrameBox(painter, socket);
            const int middle = (socket.top + socket.bottom) / 2;
            painter.setBrush(Qt::white);
            Diagram::FrameBox(painter, {socket.left + 2, socket.top + 2, socket.left + 12, socket.top + 6});
            Diagram::FrameBox(painter, {socket.left + 2, socket.bottom - 6, socket.left + 12, socket.bottom - 2});
            Diagram::FrameBox(painter, {socket.right - 12, middle - 2, socket.right - 2, middle + 2});
        } else if (card) {
            Diagram::Box text = box;
            painter.setFont(CWndProduct::TitleFont());
            if (IsLowerHalf(card)) {
                // Code and hit rectangle are limited to the lower half, so the upper half of this
                // slot no longer answers for the card.
                text.top = (box.top + box.bottom) / 2;
                text = Diagram::Box{text.left + 1, text.top + 3, text.right - 1, text.bottom - 3};
                hitRects[static_cast<std::size_t>(o)] = text.ToRect();
                painter.setFont(CWndProduct::SmallFont());
            }
            painter.setPen(cardText);
            DrawVerticalText(painter, MFCUtil::ToQString(card->GetType()->GetCode()),
                             Diagram::Box{text.left, text.top + 4, text.right, text.bottom}.ToRect());
            // Instances count from 0, so the first card of a type that allows several is shown as
            // #1.
            if (card->GetType()->HasFlag(CardTypeFlags::MultiInstance))
                painter.drawText(text.ToRect(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                                 QString("#%1").arg(card->GetInstance() + 1));
            painter.setFont(CWndProduct::TitleFont());
        }
        // The slot numbers.
        painter.setPen(QPen(Qt::black, 1));
        const Diagram::Box numbers{left, area.bottom - n, right, area.bottom};
        Diagram::FrameBox(painter, numbers);
        painter.setFont(CWndProduct::SmallFont());
        painter.setPen(Qt::black);
        const QString label = w == 1 ? QString::number(o + 1) : QString("%1-%2").arg(first + 1).arg(o + 1);
        painter.drawText(numbers.Inflated(-1).ToRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label);
        painter.setFont(CWndProduct::TitleFont());
        // Lower-half cards inside the span of a wider card are drawn after
        // every slot: one may reach left past the wider card, over slots
        // drawn later.
        for (int i = o - 1; i >= first; --i)
            if (container.FindCardInSlot(i))
                halfCards.push_back(i);
        o = first - 1;
    }
    // Drawn with an outline and no fill, so the wider card or empty slot beneath stays visible.
    // The left edge comes from FirstSlotOf and may lie outside the wider card's span.
    for (int i : halfCards) {
        CCard* inner = container.FindCardInSlot(i);
        const Diagram::Box half{area.left + m + FirstSlotOf(i) * s, (area.top + area.bottom - n) / 2,
                                area.left + m + (i + 1) * s, area.bottom - n};
        // The main walk jumped over this slot, so its rectangle is set here. It overlaps the wider
        // card's, which is the case CardFromPoint's order settles.
        hitRects[static_cast<std::size_t>(i)] = half.ToRect();
        const Diagram::Box inset{half.left + 1, half.top + 3, half.right - 1, half.bottom - 3};
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        Diagram::FrameBox(painter, inset);
        painter.setFont(CWndProduct::SmallFont());
        DrawVerticalText(painter, MFCUtil::ToQString(CCard::GetCodeOf(inner)),
                         Diagram::Box{inset.left, inset.top + 4, inset.right, inset.bottom}.ToRect());
        painter.setFont(CWndProduct::TitleFont());
    }
    painter.restore();
}

void CWndNovraSlots::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CCard* card = CardFromPoint(event->position().toPoint()))
        OnCommand(ID_PROPERTIES, card);
}

void CWndNovraSlots::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Keyboard) {
        // A menu from the mouse acts on the card under the pointer and leaves the keyboard choice
        // as it was.
        ShowMenu(event->pos(), CardFromPoint(event->pos()));
        return;
    }
    // From the keyboard: the card the keys chose, the menu at its corner.
    const int slot = KeyboardSlot();
    // With no card the menu opens at the picture's origin and, as GetKeyboardCard gives null, has
    // no card commands.
    ShowMenu(slot < 0 ? QPoint(0, 0) : hitRects[static_cast<std::size_t>(slot)].center(), GetKeyboardCard());
}

// Shows the menu and passes the result on with the card it was opened for, not with the one the
// keys chose. Without a card the properties and remove items are left out; adding is greyed when
// the container can take no card.
void CWndNovraSlots::ShowMenu(QPoint client, CCard* card)
{
    QMenu menu;
    QAction* details = MFCUtil::AppendMenuItem(&menu, MFCUtil::MF_STRING, ID_DETAILS, tr("&Details"), 20061);
    QAction* graphic = MFCUtil::AppendMenuItem(&menu, MFCUtil::MF_CHECKED, ID_GRAPHIC, tr("&Graphic"));
    // The group is exclusive by default, so Details and Graphic act as a pair of radio items with
    // Graphic ticked for this view.
    auto* views = new QActionGroup(&menu);
    for (QAction* view : {details, graphic}) {
        view->setCheckable(true);
        views->addAction(view);
    }
    graphic->setChecked(true);
    MFCUtil::AppendMenuSeparator(&menu);
    MFCUtil::AppendMenuItem(&menu, container.CanAddAnyCard() ? MFCUtil::MF_STRING : MFCUtil::MF_GRAYED, ID_ADD,
                            tr("&Add Card..."), 20063);
    if (card) {
        MFCUtil::AppendMenuItem(&menu, MFCUtil::MF_STRING, ID_PROPERTIES, tr("P&roperties..."), 670);
        Util::String message;
        MFCUtil::AppendMenuItem(&menu,
                                container.CanRemoveCard(card, message) ? MFCUtil::MF_STRING : MFCUtil::MF_GRAYED,
                                ID_REMOVE, tr("R&emove %1 Card").arg(MFCUtil::ToQString(card->GetType()->GetCode())),
                                32303);
    }
    OnCommand(ShowContextMenu(&menu, mapToGlobal(client)), card);
}

// The dialog hooks and callbacks may be unset, so each is tested before its call. Every known id
// goes on to onChanged and a repaint, even when its dialog changed nothing; an unknown id returns
// without either.
void CWndNovraSlots::OnCommand(int id, CCard* card)
{
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    switch (id) {
    case ID_ADD:
        if (dialogs.addCard)
            dialogs.addCard(this, container);
        break;
    case ID_REMOVE:
        if (card)
            container.RemoveCard(card, true);
        break;
    case ID_PROPERTIES:
        if (card && dialogs.cardProperties)
            dialogs.cardProperties(this, *card);
        break;
    case ID_DETAILS:
        if (onShowList)
            onShowList();
        break;
    case ID_GRAPHIC:
        break;
    default:
        return;
    }
    // Called after the command has run, so the owner sees the container as the command left it.
    if (onChanged)
        onChanged();
    update();
}

#include "moc_WndNovraSlots.cpp"
