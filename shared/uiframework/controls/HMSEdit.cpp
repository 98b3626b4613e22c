/*
 * Shows a count of microseconds as three texts and reads it back from them, so the fields
 * themselves are the only store of the value. A spin step goes round the whole loop: OnDeltaPos
 * reads the texts with GetValue, adds the field's unit to the total, holds the result to the
 * limits and writes it back with SetValue. SetText also computes one total and leaves the writing
 * to SetValue. Typed text is judged only when GetValue reads it, so a caller must heed its answer.
 */
#include "uiframework/controls/HMSEdit.h"

#include "uiframework/controls/SpinLayout.h"
#include "uiframework/controls/TextMessages.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>
#include <QStyle>
#include <QRegularExpressionValidator>

#include <cmath>

namespace MFCUtil {

namespace {

constexpr std::uint64_t MICROSECONDS_PER_HOUR = 3600000000ULL;
constexpr std::uint64_t MICROSECONDS_PER_MINUTE = 60000000ULL;

// Seconds as whole microseconds, rounded half up; null when negative or not
// a number.
bool SecondsToMicroseconds(double seconds, long double& microseconds)
{
    // The comparison is negated so that a NaN, for which every comparison is false, is turned away
    // along with the negatives.
    if (!(seconds >= 0))
        return false;
    microseconds = std::floor(static_cast<long double>(seconds) * 1000000 + 0.5L);
    return true;
}

}  // namespace

CHMSEdit::CHMSEdit(QWidget* parent) : CWndBase(parent)
{
    auto* digitsOnly = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    for (int field = HOURS; field <= SECONDS; ++field) {
        edits[field] = new QLineEdit(this);
        spins[field] = new CSpinButtonCtrl(this);
        SetControlId(edits[field], field + 1);
        SetControlId(spins[field], field + 4);
        // The seconds text holds a decimal point, as in "05.250", which the digits-only validator
        // would refuse; what is typed there is judged by GetValue.
        if (field != SECONDS)
            edits[field]->setValidator(digitsOnly);
        // SetValue writes the fields one after another, so Changed can come up to three times for
        // one new value. Going from 1:59:59 to 2:00:00, a slot called after the first write reads
        // 2:59:59.
        connect(edits[field], &QLineEdit::textChanged, this, &CHMSEdit::Changed);
        connect(spins[field], &CSpinButtonCtrl::DeltaPos, this, [this, field](int delta) { OnDeltaPos(field, delta); });
    }
    // OnDeltaPos works from the delta and checks the moved total against minimum and maximum, not
    // against these ranges.
    spins[HOURS]->SetRange(0, 23);
    spins[MINUTES]->SetRange(0, 59);
    spins[SECONDS]->SetRange(0, 59999);
    spins[SECONDS]->SetAccel(SpinAcceleration());
    setFocusProxy(edits[HOURS]);
    setFocusPolicy(Qt::StrongFocus);
}

bool CHMSEdit::Create(const QRect& rectangle, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rectangle);
    SetControlId(this, id);
    show();
    return true;
}

void CHMSEdit::SetValue(std::uint64_t value)
{
    // Rounds to whole milliseconds, half up: 1499 becomes 1000 and 1500 becomes 2000.
    if (value < maximum)
        value = value / 1000 * 1000 + (value % 1000 >= 500 ? 1000 : 0);
    // Checked after the rounding, which can lift a value past the maximum: with the default limit
    // 86399999600 rounds to 86400000000 and comes back to 86399999999, shown as 23:59:59.999.
    if (value >= maximum)
        value = maximum;
    // For 5025250000 this gives 1 hour, a rest of 1425250000 with 23 minutes in it, and 45250000
    // for the seconds, so the texts are "1", "23" and "45.250".
    const std::uint64_t hours = value / MICROSECONDS_PER_HOUR;
    const std::uint64_t rest = value % MICROSECONDS_PER_HOUR;
    const std::uint64_t seconds = rest % MICROSECONDS_PER_MINUTE;
    edits[HOURS]->setText(QString::number(hours));
    edits[MINUTES]->setText(ToQString(Util::String::Format("%02d", static_cast<int>(rest / MICROSECONDS_PER_MINUTE))));
    edits[SECONDS]->setText(ToQString(Util::String::Format("%02d.%03d", static_cast<int>(seconds / 1000000),
                                                           static_cast<int>(seconds % 1000000 / 1000))));
}

bool CHMSEdit::GetValue(std::uint64_t& value) const
{
    unsigned hours = 0;
    unsigned minutes = 0;
    double seconds = 0;
    // When a field does not read as a number the caller's value is left untouched.
    if (!Util::String(ToLatin1(edits[HOURS]->text())).ToUInt(hours) ||
        !Util::String(ToLatin1(edits[MINUTES]->text())).ToUInt(minutes) ||
        !Util::String(ToLatin1(edits[SECONDS]->text())).ToDouble(seconds))
        return false;
    long double fraction = 0;
    // Written as a negation to refuse NaN too. Seconds just under 60 may still round up to a full
    // minute, as 59.9999999 does; the sum below then simply carries it.
    if (minutes > 59 || !(seconds < 60) || !SecondsToMicroseconds(seconds, fraction))
        return false;
    // The hours are widened to 64 bits before multiplying; even the largest 32-bit count of hours
    // stays within range in microseconds.
    value = (std::uint64_t{hours} * 3600 + minutes * 60) * 1000000 + static_cast<std::uint64_t>(fraction);
    return true;
}

bool CHMSEdit::SetLimits(std::uint64_t newMinimum, std::uint64_t newMaximum)
{
    // Equal limits are accepted. New limits do not rewrite the fields; they count from the next
    // SetValue or spin step on.
    if (newMinimum > newMaximum)
        return false;
    minimum = newMinimum;
    maximum = newMaximum;
    return true;
}

void CHMSEdit::SetText(const Util::String& text)
{
    const Util::Vector<Util::String> parts = text.Split(':');
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    long double fraction = 0;
    // Minutes and seconds may exceed 59 here, unlike in GetValue, because only the total matters:
    // "0:90:00" ends up as "1:30:00.000".
    if (parts.size() != 3 || !parts[0].ToInt(hours) || !parts[1].ToInt(minutes) || !parts[2].ToDouble(seconds) ||
        !SecondsToMicroseconds(seconds, fraction))
        return;
    // A total beyond the 64-bit range, or below zero, ends on the maximum.
    const long double total = (static_cast<long double>(hours) * 3600 + minutes * 60.0L) * 1000000 + fraction;
    // The bound 1.8e19 lies a little below 2 to the power of 64, so the cast is only reached by
    // totals that fit.
    SetValue(total < 0 || total >= 1.8e19L ? maximum : static_cast<std::uint64_t>(total));
}

Util::String CHMSEdit::GetText() const
{
    return ToLatin1(edits[HOURS]->text() + ':' + edits[MINUTES]->text() + ':' + edits[SECONDS]->text());
}

void CHMSEdit::OnDeltaPos(int field, int delta)
{
    std::uint64_t value = 0;
    if (!GetValue(value)) {
        MessageBeep();
        return;
    }
    // One step of the seconds spin is a millisecond, not a second.
    static constexpr std::int64_t units[] = {static_cast<std::int64_t>(MICROSECONDS_PER_HOUR),
                                             static_cast<std::int64_t>(MICROSECONDS_PER_MINUTE), 1000};
    // The step applies to the total, so it carries between fields: a minute added to 0:59:30 gives
    // 1:00:30. 128 bits hold the sum when it falls below zero or passes the unsigned 64-bit range,
    // so both limit checks see its true size.
    const __int128 moved = static_cast<__int128>(value) + static_cast<__int128>(delta) * units[field];
    if (moved > static_cast<__int128>(maximum)) {
        MessageBeep();
        SetValue(maximum);
        return;
    }
    if (moved < static_cast<__int128>(minimum)) {
        MessageBeep();
        SetValue(minimum);
        return;
    }
    SetValue(static_cast<std::uint64_t>(moved));
}

int CHMSEdit::GetHelpText(const QPoint& point, Util::String& text, QWidget*& window) const
{
    static const char* const names[] = {"Hours", "Minutes", "Seconds"};
    for (int field = HOURS; field <= SECONDS; ++field) {
        for (QWidget* control : {static_cast<QWidget*>(edits[field]), static_cast<QWidget*>(spins[field])}) {
            if (control->isVisible() && control->geometry().contains(point)) {
                text = names[field];
                window = control;
                return field + 1;
            }
        }
    }
    return 0;
}

int CHMSEdit::GetHelpText(const QPoint& point, Util::String& text)
{
    QWidget* window = nullptr;
    return GetHelpText(point, text, window);
}

bool CHMSEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Text messages to the control read and set the joined text of all three fields; what
    // AnswerTextMessage does not answer goes on to the base class.
    const TextAccess access{[this] { return GetText(); }, [this](const Util::String& text) { SetText(text); }, 0};
    return AnswerTextMessage(access, message, wParam, lParam, result) ||
           CWndBase::OnWndMsg(message, wParam, lParam, result);
}

// Room for "23", "59" and "59.999" with their spins in the quarter, quarter
// and half the layout gives them.
QSize CHMSEdit::sizeHint() const
{
    const QFontMetrics metrics = edits[SECONDS]->fontMetrics();
    const int spinWidth = spins[SECONDS]->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, spins[SECONDS]);
    const int field = metrics.horizontalAdvance("00.000") + 2 * metrics.averageCharWidth() + 8 + spinWidth;
    return {2 * field, edits[SECONDS]->sizeHint().height()};
}

void CHMSEdit::resizeEvent(QResizeEvent* event)
{
    CWndBase::resizeEvent(event);
    const QRect client = rect();
    const int quarter = client.width() / 4;
    int left = client.left();
    for (int field = HOURS; field <= SECONDS; ++field) {
        // Corner points of a QRect are inclusive, hence the next field starts at right + 1. The
        // seconds take all that is left: a width of 200 gives 0 to 50, 51 to 101 and 102 to 199.
        const int right = field == SECONDS ? client.right() : left + quarter;
        PlaceWithSpin(edits[field], spins[field], QRect(QPoint(left, client.top()), QPoint(right, client.bottom())));
        left = right + 1;
    }
}

}  // namespace MFCUtil

#include "moc_HMSEdit.cpp"
