/*
 * Keeps a 64-bit number only as grouped text in a line edit: GetValue parses that text on each
 * read, and OnDeltaPos reads it, moves the value and writes it back. SetValue and GetValue both
 * round through RoundToStep, while the limits are tested only in GetValue and OnDeltaPos. Changed
 * is forwarded from the edit, so typed and programmed changes both raise it.
 */
#include "uiframework/controls/IntEdit.h"

#include "uiframework/controls/SpinLayout.h"
#include "uiframework/controls/TextMessages.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>
#include <QStyle>

namespace MFCUtil {

CIntEdit::CIntEdit(QWidget* parent)
    : CWndBase(parent), edit(new QLineEdit(this)), spin(new CSpinButtonCtrl(this))
{
    SetControlId(edit, IDC_EDIT);
    SetControlId(spin, IDC_SPIN);
    setFocusProxy(edit);
    setFocusPolicy(Qt::StrongFocus);
    spin->SetRange(0, 2147483647);
    spin->SetAccel(SpinAcceleration());
    connect(spin, &CSpinButtonCtrl::DeltaPos, this, &CIntEdit::OnDeltaPos);
    connect(edit, &QLineEdit::textChanged, this, &CIntEdit::Changed);
}

bool CIntEdit::Create(const QRect& rectangle, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rectangle);
    SetControlId(this, id);
    show();
    return true;
}

// Integer division cuts towards zero, which is already the ceiling for a negative value, so only a
// positive remainder adds one. With step 100, 250 becomes 300, -250 becomes -200 and 300 stays.
std::int64_t CIntEdit::RoundToStep(std::int64_t value, int step)
{
    if (step <= 1)
        return value;
    // A true ceiling: a multiple of the step stays as it is below zero too.
    __int128 quotient = value / step;
    if (value % step > 0)
        ++quotient;
    // The product is held in 128 bits because rounding up can pass INT64_MAX; one step is then
    // taken off again.
    const __int128 rounded = quotient * step;
    if (rounded > INT64_MAX)
        return static_cast<std::int64_t>(rounded - step);
    return static_cast<std::int64_t>(rounded);
}

void CIntEdit::SetValue(std::int64_t value)
{
    SetText(Util::FormatThousands(RoundToStep(value, step)));
}

bool CIntEdit::GetValue(std::int64_t& value) const
{
    long long parsed = 0;
    if (!GetText().ToInt64(parsed))
        return false;
    parsed = RoundToStep(parsed, step);
    if (parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool CIntEdit::SetLimits(std::int64_t newMinimum, std::int64_t newMaximum)
{
    if (newMinimum > newMaximum)
        return false;
    // The shown text is left alone, so a value now outside the limits makes GetValue fail until
    // one of them changes.
    minimum = newMinimum;
    maximum = newMaximum;
    return true;
}

bool CIntEdit::SetStep(int newStep)
{
    if (newStep < 1)
        return false;
    step = newStep;
    return true;
}

void CIntEdit::SetText(const Util::String& text)
{
    edit->setText(ToQString(text));
}

Util::String CIntEdit::GetText() const
{
    return ToLatin1(edit->text());
}

void CIntEdit::OnDeltaPos(int delta)
{
    std::int64_t value = 0;
    if (!GetValue(value)) {
        MessageBeep();
        return;
    }
    // Widened so that step times delta cannot wrap before it is compared with the limits. With
    // step 10, maximum 100 and value 90, a delta of 2 gives 110, which beeps and shows 100.
    const __int128 moved = static_cast<__int128>(value) + static_cast<__int128>(step) * delta;
    std::int64_t shown;
    if (moved > maximum) {
        MessageBeep();
        shown = maximum;
    } else if (moved < minimum) {
        MessageBeep();
        shown = minimum;
    } else {
        shown = static_cast<std::int64_t>(moved);
    }
    SetText(Util::FormatThousands(shown));
}

bool CIntEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const TextAccess access{[this] { return GetText(); }, [this](const Util::String& text) { SetText(text); }, 1};
    return AnswerTextMessage(access, message, wParam, lParam, result) ||
           CWndBase::OnWndMsg(message, wParam, lParam, result);
}

QSize CIntEdit::sizeHint() const
{
    // Room for the spin is reckoned as the width of a scroll bar in the current style.
    return edit->sizeHint() + QSize(spin->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, spin), 0);
}

void CIntEdit::resizeEvent(QResizeEvent* event)
{
    CWndBase::resizeEvent(event);
    PlaceWithSpin(edit, spin, rect());
}

}  // namespace MFCUtil

#include "moc_IntEdit.cpp"
