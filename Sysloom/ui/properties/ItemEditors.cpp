/*
 * Implements the controls that edit item values as text, number, DAB frequency, single choice,
 * two-way choice or set of choices. Each translates between its own state and the item's text
 * through SetText and GetText, using the type copy held by CItemEdit, so validation there works on
 * text whatever the control looks like. The integer and frequency edits share a base that keeps a
 * companion button beside them; the companion reports back as a window message, which OnWndMsg
 * turns into a spin step or a station choice.
 */
#include "ui/properties/ItemEditors.h"

#include "model/items/EnumItemType.h"
#include "model/items/IntegerItemType.h"
#include "model/items/StringItemType.h"
#include "ui/properties/DABStationChooser.h"
#include "ui/properties/PropertyList.h"
#include "ui/properties/RefusedCharacters.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

using namespace MFCUtil;

namespace {

// The companion strip's width: a scroll-bar arrow's.
int StripWidth(const QWidget& widget)
{
    return widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget);
}

const CEnumItemType* EnumType(const CItemType* type)
{
    return dynamic_cast<const CEnumItemType*>(type);
}

}  // namespace

// Answers the two Windows text queries for controls whose value is not their window text; false
// means the message is some other one. The length excludes the terminator, but the buffer size in
// wParam includes it: "Radio" with room for 4 copies "Rad" plus the terminator and reports 3. A
// null buffer or no room writes nothing and reports 0.
bool AnswerTextMessage(const Util::String& text, unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_GETTEXTLENGTH) {
        *result = static_cast<LRESULT>(text.size());
        return true;
    }
    if (message != WM_GETTEXT)
        return false;
    auto* buffer = reinterpret_cast<char*>(lParam);
    const std::size_t room = static_cast<std::size_t>(wParam);
    if (!buffer || room == 0) {
        *result = 0;
        return true;
    }
    const std::size_t copied = std::min(text.size(), room - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    *result = static_cast<LRESULT>(copied);
    return true;
}

// --- text ---

CStringEdit::CStringEdit(QWidget* parent, const CItemType* type) : CItemEditWindow(type, INT_MAX, parent)
{
    // A limit of zero or less, or one at or above kUnlimited, leaves the field's own length
    // setting alone.
    if (const auto* text = dynamic_cast<const CStringItemType*>(type);
        text && text->GetMaxLength() > 0 && text->GetMaxLength() < CStringItemType::kUnlimited)
        setMaxLength(text->GetMaxLength());
}

bool CStringEdit::IsValidText(const Util::String& text)
{
    return Validate(text);
}

bool CStringEdit::ExplainRefusal(const QString& refused)
{
    return ExplainRefusedCharacters(GetType(), refused, this);
}

// --- edits with a companion control ---

CPeeredItemEdit::CPeeredItemEdit(QWidget* parent, const CItemType* type) : CItemEditWindow(type, INT_MAX, parent)
{
}

// The companion is a sibling of the edit, not its child, so Qt would not delete it along with the
// edit.
CPeeredItemEdit::~CPeeredItemEdit()
{
    delete GetPeerWindow();
}

// Lets any text stand at this point; the type's check still applies through CItemEdit on Enter and
// on focus loss.
bool CPeeredItemEdit::IsValidText(const Util::String&)
{
    return true;
}

// Leaves room at the right for the companion. With a strip of 16, a cell covering x 0 to 99 gives
// an edit from 0 to 83, and PlacePeer puts the companion at 84 to 99.
QRect CPeeredItemEdit::EditPart(const QRect& cell, const QWidget& parent)
{
    return cell.adjusted(0, 0, -StripWidth(parent), 0);
}

void CPeeredItemEdit::AttachPeer(QWidget* peer)
{
    SetControlId(peer, 123);
    // Makes the companion known to CItemEdit::OnWndMsg, which treats focus moving to it as staying
    // in the editor.
    SetPeerWindow(peer);
    // A click on the companion would hand the focus on to the list behind it
    // (which would end the edit): the companion passes it to the edit instead.
    peer->setFocusPolicy(Qt::ClickFocus);
    peer->setFocusProxy(this);
    PlacePeer();
}

// Runs again on each move, resize and show, because a sibling does not follow the edit by itself.
// While the edit is hidden the companion is hidden too.
void CPeeredItemEdit::PlacePeer()
{
    QWidget* peer = GetPeerWindow();
    if (!peer)
        return;
    const QRect edit = geometry();
    peer->setGeometry(edit.right() + 1, edit.top(), StripWidth(*this), edit.height());
    peer->setVisible(isVisible());
    peer->raise();
}

void CPeeredItemEdit::moveEvent(QMoveEvent* event)
{
    CItemEditWindow::moveEvent(event);
    PlacePeer();
}

void CPeeredItemEdit::resizeEvent(QResizeEvent* event)
{
    CItemEditWindow::resizeEvent(event);
    PlacePeer();
}

void CPeeredItemEdit::showEvent(QShowEvent* event)
{
    CItemEditWindow::showEvent(event);
    PlacePeer();
}

void CPeeredItemEdit::hideEvent(QHideEvent* event)
{
    CItemEditWindow::hideEvent(event);
    if (QWidget* peer = GetPeerWindow())
        peer->hide();
}

// --- integer ---

CIntegerEdit::CIntegerEdit(QWidget* parent, const CItemType* type) : CPeeredItemEdit(parent, type)
{
    spin = new CPeerNotify<CSpinButtonCtrl, UDN_DELTAPOS>(parent, this);
    // The spin control's own range is left wide open; Spin applies the type's limits.
    spin->SetRange(INT_MIN, INT_MAX);
    AttachPeer(spin);
}

const CIntegerItemType* CIntegerEdit::IntegerType() const
{
    return dynamic_cast<const CIntegerItemType*>(GetType());
}

void CIntegerEdit::SetValue(int32_t value)
{
    if (const CIntegerItemType* type = IntegerType())
        setText(ToQString(type->Format(value)));
}

// Moves the value one step within the type's limits, with the undefined value as an extra stop
// just outside them. With limits 0 to 100, step 5 and undefined -1, up from 98 gives 100, up from
// 100 beeps, down from 0 gives -1 and up from -1 gives 0. An undefined value above the maximum
// works the same way at the other end.
void CIntegerEdit::Spin(int delta)
{
    const CIntegerItemType* type = IntegerType();
    if (!type || !isEnabled())
        return;
    // Only the sign of delta counts, not its size. The 64-bit step keeps the negation and the
    // later addition from overflowing near the ends of int32_t.
    const int64_t step = delta > 0 ? type->GetStep() : -int64_t{type->GetStep()};
    const auto [minimum, maximum] = type->GetLimits();
    const int32_t undefined = type->GetUndefined();
    const bool defined = undefined != CIntegerItemType::kNoUndefined;
    const Util::String text = ToLatin1(this->text());
    int32_t value = 0;
    if (type->Parse(text, value, nullptr)) {
        if (defined && value == undefined) {
            if (step > 0 && undefined < minimum)
                SetValue(minimum);
            else if (step < 0 && undefined > maximum)
                SetValue(maximum);
        } else if (value == minimum && step < 0) {
            if (defined && undefined < minimum)
                SetValue(undefined);
            else
                MessageBeep();
        } else if (value == maximum && step > 0) {
            if (defined && undefined > maximum)
                SetValue(undefined);
            else
                MessageBeep();
        } else {
            SetValue(static_cast<int32_t>(std::clamp<int64_t>(value + step, minimum, maximum)));
        }
        return;
    }
    Util::String trimmed = text;
    trimmed.Trim();
    if (trimmed.empty()) {
        // An empty field starts at 0 if that is within the limits or is the undefined value.
        // Otherwise it starts at the end it would enter from: with limits 5 to 10, up gives 5 and
        // down gives 10.
        if ((defined && undefined == 0) || (minimum <= 0 && 0 <= maximum))
            SetValue(0);
        else
            SetValue(step > 0 ? minimum : maximum);
        return;
    }
    // The number the text begins with, when it begins with one.
    long long partial = 0;
    const bool hasNumber = std::sscanf(trimmed.c_str(), "%lld", &partial) == 1;
    // A text that Parse refused can still be brought back when the step points towards the limits:
    // with 0 to 100, a refused "250" goes to 100 on down but beeps on up.
    if (hasNumber && partial < minimum && step > 0)
        SetValue(minimum);
    else if (hasNumber && partial > maximum && step < 0)
        SetValue(maximum);
    else
        MessageBeep();
}

bool CIntegerEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY) {
        // lParam carries the signed delta. The result 1 is the Win32 answer that stops the spin
        // control from changing its own position.
        Spin(static_cast<int>(lParam));
        *result = 1;
        return true;
    }
    return CPeeredItemEdit::OnWndMsg(message, wParam, lParam, result);
}

// --- DAB frequency ---

CDABFrequencyEdit::CDABFrequencyEdit(QWidget* parent, const CItemType* type) : CPeeredItemEdit(parent, type)
{
    button = new CPeerNotify<QPushButton, BN_CLICKED>(parent, this);
    button->setText(QStringLiteral("..."));
    AttachPeer(button);
}

void CDABFrequencyEdit::ChooseStation()
{
    IDABStationChooser* chooser = GetDABStationChooser();
    const auto* type = dynamic_cast<const CIntegerItemType*>(GetType());
    if (!chooser || !type || !isEnabled())
        return;
    // The chooser takes the focus; without the busy flag that focus loss could end the edit, or
    // beep, while the choice is still being made.
    SetBusy(true);
    DABStation station;
    const bool chosen = chooser->Choose(*this, station);
    SetBusy(false);
    if (!chosen)
        return;
    setText(ToQString(type->Format(station.frequency)));
    // A station without a short name is passed on under the first 8 characters of its full name.
    Util::String name = station.shortName.empty() ? station.fullName.Left(8) : station.shortName;
    // The list is told the name before EndEdit, while this editor is still open. Any other notify
    // window just gets the frequency.
    if (auto* list = dynamic_cast<CPropertyList*>(GetNotifyWindow()))
        list->OnDABStationChosen(name);
    setFocus();
    EndEdit();
}

bool CDABFrequencyEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The high word of wParam is the notification code.
    if (message == WM_COMMAND && (wParam >> 16) == static_cast<unsigned>(BN_CLICKED)) {
        ChooseStation();
        *result = 0;
        return true;
    }
    return CPeeredItemEdit::OnWndMsg(message, wParam, lParam, result);
}

// --- enumerations ---

CComboEdit::CComboEdit(QWidget* parent, const CItemType* type) : CItemEditWindow(type, parent)
{
    SetWindowClassName(this, "ComboBox");
    if (const CEnumItemType* choices = EnumType(GetType())) {
        const CEnumItemType::ChoiceList list = choices->GetChoiceList();
        for (const auto& [name, value] : *list)
            addItem(ToQString(name), QVariant::fromValue<qlonglong>(value));
    }
    // Adding the first entry to an empty combo box selects it, so the selection is cleared again:
    // until SetText is called the editor shows no choice.
    setCurrentIndex(-1);
    view()->installEventFilter(this);
}

bool CComboEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of the key press, while the list is still open. Noting Enter
    // here lets PreTranslateMessage recognise that key press later, when the list may already be
    // closed.
    if (watched == view() && event->type() == QEvent::ShortcutOverride && view()->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            listClosedByEnter = true;
    }
    return CItemEditWindow::eventFilter(watched, event);
}

bool CComboEdit::TakeListClosingKey()
{
    // Reading clears the flag, so the next Enter ends the edit as usual.
    return std::exchange(listClosedByEnter, false);
}

void CComboEdit::SetText(const Util::String& text)
{
    const CEnumItemType* choices = EnumType(GetType());
    setCurrentIndex(choices ? choices->FindChoice(text) : -1);
}

intptr_t CComboEdit::GetComboSelectionData() const
{
    return currentIndex() < 0 ? -1 : static_cast<intptr_t>(currentData().toLongLong());
}

// --- two choices in a dialog ---

CCheckBoxEdit::CCheckBoxEdit(QWidget* parent, const CItemType* type) : CItemEditWindow(type, parent)
{
    SetWindowClassName(this, "BUTTON");
}

void CCheckBoxEdit::SetText(const Util::String& text)
{
    const CEnumItemType* choices = EnumType(GetType());
    // Choice 1 is the checked state and anything else is unchecked. With the choices "Off" and
    // "On", "On" sets the box and GetText gives "On" back.
    setChecked(choices && choices->FindChoice(text) == 1);
}

Util::String CCheckBoxEdit::GetText() const
{
    const CEnumItemType* choices = EnumType(GetType());
    const int index = isChecked() ? 1 : 0;
    // A type without a choice at that index, or one that is not an enumeration, gives an empty
    // text.
    return choices && index < choices->GetChoiceCount() ? choices->GetChoiceText(index) : Util::String();
}

bool CCheckBoxEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Reports the chosen value's text instead of the button's caption.
    return AnswerTextMessage(GetText(), message, wParam, lParam, result) ||
           CItemEditWindow::OnWndMsg(message, wParam, lParam, result);
}

// --- list of check boxes ---

CListEdit::CListEdit(QWidget* parent, const CItemType* type) : CItemEditWindow(type, parent)
{
    SetWindowClassName(this, "SysListView32");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (const CEnumItemType* choices = EnumType(GetType())) {
        const CEnumItemType::ChoiceList list = choices->GetChoiceList();
        for (const auto& [name, value] : *list) {
            auto* row = new QListWidgetItem(ToQString(name), this);
            row->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(value));
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
    }
}

void CListEdit::SetText(const Util::String& text)
{
    for (int row = 0; row < count(); ++row) {
        const Util::String name = ToLatin1(item(row)->text());
        const std::size_t at = name.empty() ? Util::String::npos : text.find(name);
        const std::size_t after = at + name.size();
        // The name must be followed by a comma or the end of the text. In "Left,Right", "Left"
        // ends at 4 on the comma and is checked, while a row "Lef" ends at 3 on "t" and is not.
        const bool present = at != Util::String::npos && (after == text.size() || text[after] == ',');
        item(row)->setCheckState(present ? Qt::Checked : Qt::Unchecked);
    }
}

// Joins the checked names in row order, not in the order given to SetText: "Right,Left" comes back
// as "Left,Right" if Left is the earlier row. No checked row gives an empty text.
Util::String CListEdit::GetText() const
{
    Util::String joined;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->checkState() != Qt::Checked)
            continue;
        if (!joined.empty())
            joined += ",";
        joined += ToLatin1(item(row)->text());
    }
    return joined;
}

// Asks for the height of all rows, as there is no scrolling: three rows of 20 with a frame of 1
// need 62. An empty list still gets one line of the font's height.
QSize CListEdit::sizeHint() const
{
    const int rows = std::max(count(), 1);
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    return QSize(sizeHintForColumn(0) + 2 * frameWidth() + 4, rows * rowHeight + 2 * frameWidth());
}

bool CListEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return AnswerTextMessage(GetText(), message, wParam, lParam, result) ||
           CItemEditWindow::OnWndMsg(message, wParam, lParam, result);
}
