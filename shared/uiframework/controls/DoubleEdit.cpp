/*
 * Edits a decimal number held as an int in units of the last decimal: with 2 decimals, 1.5 is 150.
 * Typed text reaches the value through Commit, which parses it, checks the range and either writes
 * the tidied text back or restores the last good one and shows a message. Enter, a paste, loss of
 * focus and a spin step all go through Commit. Code that sets a number uses SetValue, which skips
 * the parsing. Range, scale and value share the same units, so SetDecimals rescales them together.
 */
#include "uiframework/controls/DoubleEdit.h"

#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace MFCUtil {

namespace {

// Digits beyond this are only counted: the value is already out of any range.
constexpr long long parseCeiling = 100000000000000000LL;

// Takes 64 bits so that a product or sum of two ints can be formed first and cut to the int range
// afterwards.
int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void AddDigit(long long& value, char digit)
{
    // The ceiling is 10^17, so the next step reaches at most 10^18 + 9 and fits in 64 bits however
    // many digits follow.
    value = std::min(value * 10 + (digit - '0'), parseCeiling);
}

}  // namespace

// The order matters: SetRange multiplies by the decimals set just before, the value starts at the
// minimum found there, and the spin is made last, when it can take over the finished range. The
// Commit inside SetDecimals finds an empty text here and ends without a message.
CDoubleEdit::CDoubleEdit(int decimals, double minimum, double maximum, const Util::String& valueName,
                         QWidget* parent)
    : CWndMixin<QLineEdit>(parent), valueName(valueName)
{
    SetWindowClassName(this, "Edit");
    Util::Check(maximum >= minimum && decimals >= 0);
    SetDecimals(decimals);
    SetRange(minimum, maximum);
    value = this->minimum;
    CreateSpin();
}

CDoubleEdit::~CDoubleEdit() = default;

void CDoubleEdit::SetDecimals(int newDecimals)
{
    newDecimals = std::clamp(newDecimals, 0, 10);
    auto rescale = [](int& number, bool up) {
        number = ClampToInt(up ? static_cast<long long>(number) * 10 : number / 10);
    };
    // One decimal at a time, on all four numbers alike. From 2 decimals to 1, a value of 157
    // becomes 15: the digit is cut, not rounded.
    for (; decimals > newDecimals; --decimals) {
        for (int* number : {&minimum, &maximum, &value, &scale})
            rescale(*number, false);
    }
    for (; decimals < newDecimals; ++decimals) {
        for (int* number : {&minimum, &maximum, &value, &scale})
            rescale(*number, true);
    }
    ApplyTextLimit();
    // Reads the shown text again in the new units and rewrites it: "1.5" becomes "1.50" when a
    // second decimal is added.
    Commit();
}

// Turns the limits into fixed-point units. The present value is not moved into the new range here.
void CDoubleEdit::SetRange(double newMinimum, double newMaximum)
{
    for (int step = 0; step < decimals; ++step) {
        // A limit whose next multiplication would leave the int range is set to the end of that
        // range, and stays there in the steps that follow.
        newMinimum = newMinimum < -214748364.8 ? -2147483648.0 : newMinimum * 10;
        newMaximum = newMaximum > 214748364.7 ? 2147483647.0 : newMaximum * 10;
    }
    minimum = ClampToInt(static_cast<long long>(std::clamp(newMinimum, -2147483648.0, 2147483647.0)));
    maximum = ClampToInt(static_cast<long long>(std::clamp(newMaximum, -2147483648.0, 2147483647.0)));
    if (spin) {
        spin->SetRange(minimum, maximum);
        spin->update();
    }
    ApplyTextLimit();
}

bool CDoubleEdit::SetValue(double newValue)
{
    // Rounds half away from zero, since the cast below cuts towards zero. With 1 decimal, 1.25
    // gives 12.5 + 0.5 = 13, shown as 1.3; -1.25 gives -13.
    const double scaled = newValue * std::pow(10.0, decimals) + (newValue < 0 ? -0.5 : 0.5);
    // Keeps the cast to long long defined. The test is written as a negation so that a NaN, for
    // which each comparison is false, is refused as well.
    if (!(std::fabs(scaled) < 4e18))
        return false;
    const long long fixed = static_cast<long long>(scaled);
    if (fixed < minimum || fixed > maximum)
        return false;
    value = static_cast<int>(fixed);
    ShowValue();
    return true;
}

Util::String CDoubleEdit::FormatFixed(long long fixed, bool alwaysPoint) const
{
    if (decimals == 0 && !alwaysPoint)
        return Util::String::Format("%lld", fixed);
    // The sign is written apart from the digits, as -5 with scale 10 has a whole part of 0 and
    // would lose its minus; this way it gives "-0.5". The fraction is padded with zeros: 105 with
    // scale 100 is "1.05".
    const long long magnitude = fixed < 0 ? -fixed : fixed;
    return Util::String::Format("%s%lld.%0*lld", fixed < 0 ? "-" : "", magnitude / scale, decimals,
                                magnitude % scale);
}

void CDoubleEdit::ShowValue()
{
    CreateSpin();
    if (spin)
        spin->SetPos(value);
    const Util::String text = FormatFixed(value, false);
    // An unchanged text is not set again, which would move the caret to the end.
    if (ToLatin1(this->text()) != text)
        SetTextQuietly(ToQString(text));
    lastGoodText = text;
}

// The value changes on success alone. The outcome is also told by the return value, which the
// callers in this class mostly need just for a beep.
bool CDoubleEdit::Commit()
{
    const Util::String typed = ToLatin1(text());
    int parsed = 0;
    if (ParseFixed(typed, parsed)) {
        value = parsed;
        ShowValue();
        // Replaces what ShowValue stored, so that a later refusal brings back the text as it was
        // typed.
        lastGoodText = typed;
        emit Committed();
        return true;
    }
    // Put back before the message opens: the message box takes the focus, focusOutEvent commits
    // again, and it then finds the good text rather than the refused one.
    if (!lastGoodText.empty()) {
        SetTextQuietly(ToQString(lastGoodText));
        selectAll();
    }
    ShowError(typed);
    return false;
}

void CDoubleEdit::SetTextAndCommit(const QString& newText)
{
    // setText emits textChanged; a handler that calls back into here during it is ignored. The
    // flag is down again before Commit runs.
    if (inSetText)
        return;
    inSetText = true;
    setText(newText);
    inSetText = false;
    Commit();
}

// textChanged is still emitted. The flag just makes SetTextAndCommit ignore calls that come from
// its handlers.
void CDoubleEdit::SetTextQuietly(const QString& newText)
{
    inSetText = true;
    setText(newText);
    inSetText = false;
}

void CDoubleEdit::SetAccel(const std::vector<std::pair<int, double>>& table)
{
    CreateSpin();
    if (!spin)
        return;
    std::vector<CSpinButtonCtrl::Accel> scaled;
    // With scale 100, a step of 0.25 becomes 25. The scale of this moment is used, and SetDecimals
    // does not touch the table, so the decimals have to be set first.
    for (const auto& [seconds, step] : table)
        scaled.push_back({seconds, static_cast<int>(scale * step)});
    spin->SetAccel(scaled);
}

// Reads optional blanks, a sign, digits, a point and decimals, and refuses the text if anything
// else is left over. A comma right after a digit is skipped: "1,234.5" with 1 decimal gives 12345.
bool CDoubleEdit::ParseFixed64(const Util::String& text, long long& result) const
{
    const char* at = text.c_str();
    auto isDigit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    const bool negative = *at == '-';
    if (*at == '+' || *at == '-')
        ++at;
    long long fixed = 0;
    bool anyDigit = false;
    while (isDigit(*at)) {
        AddDigit(fixed, *at++);
        anyDigit = true;
        if (*at == ',')
            ++at;
    }
    // A number may begin with its point: ".5" reads as 0.5.
    if (!anyDigit && *at != '.')
        return false;
    int taken = 0;
    if (*at == '.') {
        ++at;
        while (isDigit(*at)) {
            if (taken < decimals) {
                AddDigit(fixed, *at++);
                ++taken;
                if (*at == ',')
                    ++at;
            } else {
                // Decimals beyond the set number are dropped without rounding: "1.29" with 1
                // decimal gives 12.
                ++at;
            }
        }
    }
    // Fills up the missing decimals, so "3" with 2 decimals gives 300.
    for (; taken < decimals; ++taken)
        fixed = std::min(fixed * 10, parseCeiling);
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    if (*at != '\0')
        return false;
    result = negative ? -fixed : fixed;
    return true;
}

bool CDoubleEdit::ParseFixed(const Util::String& text, int& result) const
{
    long long fixed = 0;
    // The range is checked in 64 bits, before the cast, so a very long number cannot wrap into the
    // range.
    if (!ParseFixed64(text, fixed) || fixed < minimum || fixed > maximum)
        return false;
    result = static_cast<int>(fixed);
    return true;
}

void CDoubleEdit::ShowError(const Util::String& text)
{
    // An empty text is refused by Commit too, but without a message.
    if (text.empty())
        return;
    double real = 0;
    long long fixed = 0;
    Util::String message;
    if (text.ToDouble(real) && ParseFixed64(text, fixed) && (fixed > maximum || fixed < minimum)) {
        const bool above = fixed > maximum;
        const Util::String limit =
            Util::String::Format("%.*f", decimals, static_cast<double>(above ? maximum : minimum) / scale);
        message = Util::String::Format(above ? "\"%s\" is greater than the maximum %s."
                                             : "\"%s\" is less than the minimum %s.",
                                       text.c_str(), limit.c_str());
    } else {
        message = Util::String::Format("\"%s\" is not a valid number.", text.c_str());
    }
    const Util::String caption =
        valueName.empty() ? Util::String("Illegal Value") : Util::String::Format("Illegal %s Value", valueName.c_str());
    ShowMessageBox(ShownText(message), ToQString(caption), MB_OK | MB_ICONEXCLAMATION, this);
    selectAll();
}

bool CDoubleEdit::OnDeltaPos(int step)
{
    // Takes over what was typed before the step is added. If that text is refused, the step starts
    // from the old value.
    Commit();
    if ((value >= maximum && step > 0) || (value <= minimum && step < 0)) {
        QApplication::beep();
        return false;
    }
    // A step that overshoots lands on the limit: 95 + 10 with a maximum of 100 gives 100 and true.
    // The next step up beeps and gives false.
    value = ClampToInt(std::clamp<long long>(static_cast<long long>(value) + step, minimum, maximum));
    ShowValue();
    return true;
}

// The spin sits inside the edit's frame at its right edge, so it moves and
// sizes with the edit wherever a layout puts it and never covers a neighbour;
// the text keeps clear of it.
void CDoubleEdit::CreateSpin()
{
    if (spinCreated)
        return;
    // Set before the rest, because the SetDecimals and ShowValue calls below lead back into this
    // method.
    spinCreated = true;
    spin = new CSpinButtonCtrl(this);
    GiveSpinAnId();
    spin->SetRange(minimum, maximum);
    connect(spin, &CSpinButtonCtrl::DeltaPos, this, [this](int step) { OnDeltaPos(step); });
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The margin is as wide as the spin that PlaceSpin puts there; both take the scroll bar's
    // extent and have to stay equal.
    setTextMargins(0, 0, width, 0);
    PlaceSpin();
    spin->setEnabled(isEnabled());
    SetDecimals(decimals);
    ShowValue();
}

// The lowest control id the edit's dialog does not use yet, once the edit
// has a parent.
void CDoubleEdit::GiveSpinAnId()
{
    // The spin is made in the constructor, possibly before there is a parent to ask; showEvent
    // tries again. An id other than 0 is kept.
    if (spin && parentWidget() && GetControlId(spin) == 0)
        SetControlId(spin, CWndHelper(parentWidget()).GetUnusedControlId());
}

void CDoubleEdit::PlaceSpin()
{
    if (!spin)
        return;
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // For an edit of 100 by 24 with a frame of 2 and a spin 16 wide, the spin stands at x 82, y 2
    // and is 20 high.
    spin->setGeometry(this->width() - frame - width, frame, width, std::max(0, height() - 2 * frame));
}

void CDoubleEdit::ApplyTextLimit()
{
    // The longer limit sets the length: for -5 to 100 with 1 decimal, "-5.0" and "100.0" give 5. A
    // point is counted even with no decimals.
    const std::size_t longest = std::max(FormatFixed(minimum, true).size(), FormatFixed(maximum, true).size());
    setMaxLength(static_cast<int>(longest));
}

void CDoubleEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter ends here and is not handed to the base or the dialog, so it commits without
        // pressing the default button.
        if (!Commit())
            QApplication::beep();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (spin)
            spin->Click(event->key() == Qt::Key_Up ? 1 : -1);
        break;
    default:
        break;
    }
    CWndMixin<QLineEdit>::keyPressEvent(event);
    // The base has inserted the pasted text by now; committing earlier would read the old one.
    if (event->matches(QKeySequence::Paste))
        Commit();
}

void CDoubleEdit::focusInEvent(QFocusEvent* event)
{
    CreateSpin();
    CWndMixin<QLineEdit>::focusInEvent(event);
}

void CDoubleEdit::focusOutEvent(QFocusEvent* event)
{
    Commit();
    CWndMixin<QLineEdit>::focusOutEvent(event);
}

void CDoubleEdit::showEvent(QShowEvent* event)
{
    CreateSpin();
    GiveSpinAnId();
    CWndMixin<QLineEdit>::showEvent(event);
}

void CDoubleEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && spin) {
        spin->setEnabled(isEnabled());
        spin->update();
    }
    CWndMixin<QLineEdit>::changeEvent(event);
}

void CDoubleEdit::resizeEvent(QResizeEvent* event)
{
    CWndMixin<QLineEdit>::resizeEvent(event);
    PlaceSpin();
}

CDoubleCellEdit::CDoubleCellEdit(int decimals, double minimum, double maximum, const Util::String& valueName,
                                 QWidget* parent, bool deleteWithWindow)
    : CDoubleEdit(decimals, minimum, maximum, valueName, parent), CCellEdit(this, deleteWithWindow)
{
    // The base CDoubleEdit is built first, so its spin already exists here.
    SetPeerWindow(GetSpin());
}

void CDoubleCellEdit::SetText(const Util::String& text)
{
    // A cell's text passes the same checks as a typed one, with the same message when it is
    // refused.
    SetTextAndCommit(ToQString(text));
}

}  // namespace MFCUtil

#include "moc_DoubleEdit.cpp"
