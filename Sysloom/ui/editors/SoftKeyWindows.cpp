/*
 * Draws the soft keys and handles mouse, keyboard and screen reader input on them. A window points
 * at one function or at none. SetKey changes it and keeps both halves of a pair in step by finding
 * the neighbour through its control id, while InsertGap moves the pointers of a row directly.
 * KeyShown has to follow a change of the pointer, so that cursor, picture and spoken name agree.
 * Placing, choosing, undo and writing back belong to the grid and drags to the main window
 * services; both are tested for null before they are called.
 */
#include "ui/editors/SoftKeyWindows.h"

#include "catalogues/Catalogues.h"
#include "model/products/SourceTable.h"
#include "ui/editors/ButtonCtrl.h"
#include "ui/editors/ButtonFont.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Menus.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/controls/WidgetAccessible.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

using namespace MFCUtil;

namespace {

SourceRenamer& RegisteredRenamer()
{
    // Built on the first call, so a renamer can be registered during start-up whatever the order
    // of static initialisation. Until then it is an empty function, which RenameSource tests for.
    static SourceRenamer renamer;
    return renamer;
}

const QCursor& HandCursor()
{
    static const QCursor fallback(Qt::PointingHandCursor);
    CAppBase* app = CAppBase::GetApp();
    return app ? app->GetCursor(CAppBase::CURSOR_HAND) : fallback;
}

// A key as a reader finds it: named by its function, a function offered in
// the pane a button that is ticked while chosen for the grid's cells.
class SoftKeyAccessible : public MFCUtil::CWidgetAccessible {
public:
    explicit SoftKeyAccessible(CWndSoftButtons* key)
        : CWidgetAccessible(key, dynamic_cast<CButtonCell*>(key) ? QAccessible::Cell : QAccessible::Button)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return Key().GetSpokenName();
        if (kind == QAccessible::Description) {
            Util::String help;
            return Key().GetHelpText(QPoint(), help) ? ToQString(help) : QString();
        }
        return CWidgetAccessible::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = CWidgetAccessible::state();
        // Only an offered key gets a checked state. A grid cell keeps the plain widget state,
        // since nothing is chosen there.
        if (auto* offered = dynamic_cast<CAvailableButton*>(&Key())) {
            state.checkable = true;
            state.checked = offered->IsChosen();
        }
        return state;
    }

private:
    CWndSoftButtons& Key() const { return *static_cast<CWndSoftButtons*>(widget()); }
};

QAccessibleInterface* SoftKeyFactory(const QString&, QObject* object)
{
    auto* key = qobject_cast<CWndSoftButtons*>(object);
    // Null for other objects, plain CWndSoftButtons included, leaves them to the other
    // accessibility factories.
    return key && (qobject_cast<CButtonCell*>(key) || qobject_cast<CAvailableButton*>(key)) ? new SoftKeyAccessible(key)
                                                                                             : nullptr;
}

}  // namespace

void SetSourceRenamer(SourceRenamer renamer)
{
    RegisteredRenamer() = std::move(renamer);
}

bool RenameSource(QWidget* parent, int source)
{
    if (!RegisteredRenamer() || !RegisteredRenamer()(parent, source))
        return false;
    // The source number is also the row index in the function table, so it must be a valid row.
    // The label is set only after the dialog reports a change, and windows showing the source
    // still need a repaint, which the callers request from the grid.
    SoftKeyFunctions()[static_cast<std::size_t>(source)].SetLabel(GetPexilKeyLegend(source));
    return true;
}

// --- the key window ---

CWndSoftButtons::CWndSoftButtons(QRgb textColour, QRgb backgroundColour, QWidget* parent)
    : CWndBase(parent), textColour(textColour), backgroundColour(backgroundColour)
{
    // Qt does not clear the background for this widget, so DrawKey has to cover the whole
    // rectangle. Its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // A factory already installed is not added twice.
    QAccessible::installFactory(SoftKeyFactory);
}

QString CWndSoftButtons::GetSpokenName() const
{
    // An empty string means no function at all, which a cell reads out as "empty". A function with
    // an empty caption is "blank" instead.
    if (!key)
        return QString();
    // A pair's halves are read as the whole caption they show together, and
    // which half this is.
    if (const CButtonInfo* partner = IsPairHalf(key) ? key->GetPartner() : nullptr) {
        // The caption is put together left half first, whichever half this window shows, so both
        // halves read the same words and differ only in the ending.
        const bool left = IsLeftPairHalf(key);
        const QString whole = ToQString((left ? key : partner)->GetCaption()) +
                              ToQString((left ? partner : key)->GetCaption());
        return whole.trimmed() + (left ? QStringLiteral(", left half") : QStringLiteral(", right half"));
    }
    // A source without a legend (not in use) shows nothing.
    const QString caption = ToQString(key->GetCaption()).trimmed();
    return caption.isEmpty() ? QStringLiteral("blank") : caption;
}

void CWndSoftButtons::KeyShown()
{
    UpdateCursor();
    update();
    // The cursor and picture are updated even for a hidden key, but the name change is announced
    // only if the key is visible and a reader is listening.
    if (!isVisible() || !ReaderListens())
        return;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    TellReader(named);
}

void CWndSoftButtons::focusInEvent(QFocusEvent* event)
{
    update();
    CWndBase::focusInEvent(event);
}

void CWndSoftButtons::focusOutEvent(QFocusEvent* event)
{
    update();
    CWndBase::focusOutEvent(event);
}

CWndSoftButtons* CWndSoftButtons::GetPartnerWindowFor(const CButtonInfo* function) const
{
    if (!parentWidget() || !(IsLeftPairHalf(function) || IsRightPairHalf(function)))
        return nullptr;
    // Partner windows are found by neighbouring control ids under the same parent. A left half in
    // the window with id 2075 has its right half in 2076, and that one looks back to 2075. The
    // cast gives null if the id is missing or belongs to another kind of control.
    const int id = GetControlId(this) + (IsLeftPairHalf(function) ? 1 : -1);
    return dynamic_cast<CWndSoftButtons*>(GetDlgItem(parentWidget(), id));
}

CWndSoftButtons* CWndSoftButtons::GetPartnerWindow() const
{
    return GetPartnerWindowFor(key);
}

void CWndSoftButtons::SetKey(const CButtonInfo* function)
{
    // This test also ends the mutual calls between two partners. SetKey on the left window sets
    // the right one, which calls back with the left function; that is already in place here, so
    // the call returns.
    if (function == key)
        return;
    // The old pair is broken up while key still holds the old function, because GetPartnerWindow
    // works from key. The other window's pointer is cleared directly, since its own SetKey would
    // come back to this window.
    if (key) {
        if (CWndSoftButtons* partner = GetPartnerWindow()) {
            partner->key = nullptr;
            partner->KeyShown();
        }
    }
    // Must be assigned before the partner is set, or the partner's call back would not find the
    // function in place and would go round again.
    key = function;
    if (CWndSoftButtons* partner = GetPartnerWindowFor(function))
        partner->SetKey(function->GetPartner());
    KeyShown();
}

int CWndSoftButtons::GetHelpText(const QPoint&, Util::String& text)
{
    // The return value tells whether there is help text: 0 leaves the text untouched, 1 means it
    // was filled in.
    if (!key)
        return 0;
    text = key->GetDescription();
    return 1;
}

int CWndSoftButtons::GetScale(const QSize& caption, int glyphWidth)
{
    if (glyphWidth <= 0)
        return 0;
    // The reference width is the largest multiple of the glyph width that fits in 30. For 6-pixel
    // glyphs that is 30, so a caption area of 58 by 28 gives min(28 / 8 = 3, 58 / 30 = 1, 4) = 1.
    // A result of 0 means the area is too small, and DrawKey then draws no caption.
    const int area = (30 / glyphWidth) * glyphWidth;
    return std::max(0, std::min({caption.height() / 8, caption.width() / area, 4}));
}

void CWndSoftButtons::DrawKey(QPainter& painter, const QRect& rectangle, const CButtonInfo* key, bool enabled,
                              QRgb textColour, QRgb backgroundColour)
{
    const QRgb fill = enabled ? backgroundColour : kDisabledFill;
    painter.fillRect(rectangle, QColor(fill));
    // Limits as the product's display counts them: right and bottom exclusive.
    int left = rectangle.left();
    int top = rectangle.top();
    int right = rectangle.left() + rectangle.width();
    int bottom = rectangle.top() + rectangle.height();
    const QColor white(Qt::white);
    painter.fillRect(QRect(left, top, right - left, 1), white);
    // The inner edge of a pair stays open: a left half has no right border and a right half no
    // left one. The limit is moved in only where a border was drawn, so the caption of a half can
    // reach the seam.
    if (!IsLeftPairHalf(key)) {
        painter.fillRect(QRect(right - 1, top, 1, bottom - top), white);
        --right;
    }
    painter.fillRect(QRect(left, bottom - 1, right - left, 1), white);
    if (!IsRightPairHalf(key)) {
        painter.fillRect(QRect(left, top, 1, bottom - top), white);
        ++left;
    }
    // The top and bottom limits move in last, because the vertical borders above run over the full
    // height.
    ++top;
    --bottom;
    if (!key)
        return;

    const QRgb ink = enabled ? textColour : kDisabledText;
    const Util::String& text = key->GetCaption();
    const CButtonFont& font = GetButtonFont(key->GetFont());
    const int glyph = font.GetGlyphWidth();
    const int width = right - left;
    const int height = bottom - top;
    const int scale = GetScale(QSize(width, height), glyph);
    if (scale <= 0)
        return;
    // The slack is the width the caption leaves over. In a width of 58, five 6-pixel glyphs at
    // scale 1 leave 28, so a single key starts its text 14 pixels in. A left half takes all the
    // slack in front and a right half none, which brings the captions together at the seam. A
    // caption that is too long gives a negative slack.
    const int slack = width - static_cast<int>(text.size()) * glyph * scale;
    int x = left + (IsLeftPairHalf(key) ? slack : IsRightPairHalf(key) ? 0 : slack / 2);
    const int y = top + (height - 8 * scale) / 2;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const char ch : text) {
        QImage image = font.GetGlyph(static_cast<unsigned char>(ch));
        // Black glyph pixels become ink and all others the key's fill. The colour constants carry
        // no alpha, so full opacity is added here.
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                image.setPixel(px, py, 0xFF000000 | ((image.pixel(px, py) & 0xFFFFFF) == 0 ? ink : fill));
        // The glyph is enlarged by a whole factor with smoothing off, which keeps its pixels as
        // sharp squares.
        painter.drawImage(QRect(x, y, glyph * scale, 8 * scale), image);
        x += glyph * scale;
    }
    painter.restore();
}

void CWndSoftButtons::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawKey(painter, rect(), key, isEnabled(), textColour, backgroundColour);
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect().adjusted(2, 2, -2, -2);
        frame.backgroundColor = QColor::fromRgb(backgroundColour);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

bool CWndSoftButtons::WantsHandCursor() const
{
    return isEnabled() && IsDraggableFunction(key);
}

void CWndSoftButtons::UpdateCursor()
{
    if (WantsHandCursor())
        setCursor(HandCursor());
    else
        unsetCursor();
}

void CWndSoftButtons::enterEvent(QEnterEvent* event)
{
    UpdateCursor();
    CWndBase::enterEvent(event);
}

void CWndSoftButtons::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        UpdateCursor();
    CWndBase::changeEvent(event);
}

void CWndSoftButtons::mousePressEvent(QMouseEvent* event)
{
    // The drag starts on the press itself, without waiting for a movement. Empty or disabled keys
    // pass the press on to the base class.
    if (event->button() == Qt::LeftButton && key && isEnabled()) {
        BeginDrag();
        event->accept();
        return;
    }
    CWndBase::mousePressEvent(event);
}

void CWndSoftButtons::BeginDrag()
{
    if (IMainWindowServices* services = GetMainWindowServices())
        services->BeginDrag(this, parentWidget(), nullptr);
}

// --- the available keys ---

CAvailableButton::CAvailableButton(CButtonCtrl* grid, QWidget* parent)
    : CWndSoftButtons(kTextColour, kBackgroundColour, parent), grid(grid)
{
    setWindowTitle(QStringLiteral("Available Soft Key"));
    setFocusPolicy(Qt::StrongFocus);
}

CWndSoftButtons* CAvailableButton::GetSourceWindow()
{
    // For a right half this can be null when no partner window is found, so BeginDrag tests the
    // result.
    return IsRightPairHalf(key) ? GetPartnerWindow() : this;
}

bool CAvailableButton::IsChosen()
{
    // The choice is compared by window, so both halves of a pair report it through their left one.
    // The first test keeps "nothing chosen" from matching a missing source window.
    return grid && grid->GetChosenFunction() && grid->GetChosenFunction() == GetSourceWindow();
}

void CAvailableButton::BeginDrag()
{
    CWndSoftButtons* source = GetSourceWindow();
    if (!source)
        return;
    // The grid is passed as the owner here, where the base class passes the parent window.
    if (IMainWindowServices* services = GetMainWindowServices())
        services->BeginDrag(source, grid, nullptr);
}

void CAvailableButton::keyPressEvent(QKeyEvent* event)
{
    const int pressed = event->key();
    if ((pressed == Qt::Key_Space || pressed == Qt::Key_Return || pressed == Qt::Key_Enter) && grid && key &&
        isEnabled()) {
        grid->ChooseFunction(GetSourceWindow());
        return;
    }
    CWndSoftButtons::keyPressEvent(event);
}

bool CAvailableButton::WantsHandCursor() const
{
    return isEnabled();
}

int CAvailableButton::GetHelpText(const QPoint& point, Util::String& text)
{
    const int code = CWndSoftButtons::GetHelpText(point, text);
    if (!code)
        return 0;
    // Only the left half names both codes. With codes 16 and 17 its text ends in "(RC5 codes
    // 16/17)." and the right half's in "(RC5 code 17)."
    if (IsLeftPairHalf(key) && key->GetPartner())
        text += Util::String::Format(" (RC5 codes %d/%d).", key->GetKeyCode(), key->GetPartner()->GetKeyCode());
    else
        text += Util::String::Format(" (RC5 code %d).", key->GetKeyCode());
    return code;
}

void CAvailableButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (!IsSourceFunction(key))
        return;
    // The entries are the window's own, not commands of the main window.
    QMenu menu;
    AppendMenuItem(&menu, MF_STRING, CButtonCell::ID_RENAME, QStringLiteral("R&ename Source..."));
    if (ShowContextMenu(&menu, event->globalPos()) == CButtonCell::ID_RENAME &&
        RenameSource(window(), key->GetSource()) && grid)
        grid->RepaintPage();
}

// --- the grid's cells ---

CButtonCell::CButtonCell(CButtonCtrl* grid, QWidget* parent, int row, int column)
    : CWndSoftButtons(kTextColour, kBackgroundColour, parent), grid(grid)
{
    // The id is the cell's only record of its place, and GetRow and GetColumn decode it. Row 2,
    // column 3 gets 2074 + 13 = 2087, and 13 / 5 and 13 % 5 give 2 and 3 back. Neighbouring
    // columns get neighbouring ids, which the partner search needs.
    SetControlId(this, FIRST_ID + 5 * row + column);
    setWindowTitle(QStringLiteral("Cell row=%1 col=%2").arg(row).arg(column));
    setFocusPolicy(Qt::StrongFocus);
}

QString CButtonCell::GetSpokenName() const
{
    const QString function = CWndSoftButtons::GetSpokenName();
    return QStringLiteral("Set %1, Button%2: %3")
        .arg(GetRow() + 1)
        .arg(GetColumn() + 1)
        .arg(function.isEmpty() ? QStringLiteral("empty") : function);
}

void CButtonCell::keyPressEvent(QKeyEvent* event)
{
    int column = GetColumn();
    int row = GetRow();
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (grid)
            grid->PlaceChosenFunction(*this, (event->modifiers() & Qt::ControlModifier) != 0);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        Remove();
        return;
    case Qt::Key_Left:
        --column;
        break;
    case Qt::Key_Right:
        ++column;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    default:
        CWndSoftButtons::keyPressEvent(event);
        return;
    }
    // At the edge of the grid the place asked for can be column -1 or 5. The focus moves only if
    // the grid returns a cell for it.
    if (CButtonCell* next = grid ? grid->GetCell(column, row) : nullptr)
        next->setFocus(Qt::OtherFocusReason);
}

int CButtonCell::GetRow() const
{
    return (GetControlId(this) - FIRST_ID) / 5;
}

int CButtonCell::GetColumn() const
{
    return (GetControlId(this) - FIRST_ID) % 5;
}

int CButtonCell::GetHelpText(const QPoint&, Util::String& text)
{
    text.clear();
    return 1;
}

CButtonCell* CButtonCell::Sibling(int column) const
{
    return grid ? grid->GetCell(column, GetRow()) : nullptr;
}

void CButtonCell::InsertGap()
{
    const int from = GetColumn();
    // Column 4 is the fallback target: if columns up to 3 are taken, its key is overwritten
    // whether or not it was free.
    int free = 4;
    for (int column = from + 1; column <= 3; ++column) {
        if (CButtonCell* cell = Sibling(column); cell && !cell->GetKey()) {
            free = column;
            break;
        }
    }
    // Copying runs from right to left so that no key is overwritten before it has moved. With A B
    // _ C D and a gap at column 0, the free column is 2, and the row becomes _ A B C D. The
    // pointers are copied without SetKey, which would move or clear partner halves during the
    // shift.
    for (int column = free; column > from; --column) {
        CButtonCell* cell = Sibling(column);
        CButtonCell* before = Sibling(column - 1);
        if (!cell || !before)
            continue;
        cell->key = before->key;
        cell->KeyShown();
    }
    key = nullptr;
    KeyShown();
    // A left half pushed into the last column would lose its right half.
    if (CButtonCell* last = Sibling(4); last && IsLeftPairHalf(last->key)) {
        last->key = nullptr;
        last->KeyShown();
    }
}

void CButtonCell::MakeRoom(int count)
{
    for (;;) {
        int run = 0;
        for (int column = GetColumn(); column < 5; ++column) {
            CButtonCell* cell = Sibling(column);
            if (!cell || cell->GetKey())
                break;
            ++run;
        }
        // Nothing is moved if the cells to the end of the row cannot hold count: two cells fit
        // from column 3 but not from column 4. For count 2 on A B _ _ _ at column 0, the first gap
        // gives _ A B _ _ and the second _ _ A B _.
        if (run >= count || GetColumn() + count > 5)
            return;
        InsertGap();
    }
}

void CButtonCell::contextMenuEvent(QContextMenuEvent* event)
{
    if (!key)
        return;
    QMenu menu;
    AppendMenuItem(&menu, IsDraggableFunction(key) ? MF_STRING : MF_GRAYED, ID_REMOVE, QStringLiteral("&Remove "),
                   IDB_REMOVE);
    if (IsSourceFunction(key))
        AppendMenuItem(&menu, MF_STRING, ID_RENAME, QStringLiteral("R&ename Source..."));
    const int command = ShowContextMenu(&menu, event->globalPos());
    // Remove reports its change through CellsChanged, so this path leaves before WriteCells. The
    // other paths reach WriteCells, even when the menu is closed without a choice.
    if (command == ID_REMOVE) {
        Remove();
        return;
    }
    if (command == ID_RENAME && IsSourceFunction(key)) {
        if (RenameSource(window(), key->GetSource()) && grid)
            grid->RepaintPage();
    }
    if (grid)
        grid->WriteCells();
}

bool CButtonCell::Remove()
{
    // Also false for an empty cell, so no undo step is recorded when nothing will change.
    if (!IsDraggableFunction(key))
        return false;
    // The undo step has to be taken while the keys are still in place.
    if (grid)
        grid->PushUndo();
    // Clearing an occupied partner window also clears this one through the pair handling in
    // SetKey, and the second call then returns at once. That call does the work for single keys
    // and for a half whose partner window is missing or already empty.
    if (CWndSoftButtons* partner = GetPartnerWindow())
        partner->SetKey(nullptr);
    SetKey(nullptr);
    if (grid)
        grid->CellsChanged();
    return true;
}

#include "moc_SoftKeyWindows.cpp"
