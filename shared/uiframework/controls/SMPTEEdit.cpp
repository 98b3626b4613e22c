/*
 * Keeps a time in microseconds and lets the user view and edit it as wall-clock time, timecode,
 * access units, samples or frames. Painting, hit testing and keys work on the text GetValueText
 * formats afresh from the value. Edited text goes back through SetText to the current unit's
 * setter and ends in SetValue, which applies the limits and emits Changed. Rates, display mode,
 * snapping and special text sit in shared, which linked edits copy from one another through a list
 * of live edits. Counts are converted with the current rates, so the rates must be set first.
 */
#include "uiframework/controls/SMPTEEdit.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/app/Menus.h"
#include "uiframework/controls/TextMessages.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace MFCUtil {

namespace {

using AudioUtil::SMPTETimestamp;

// Every edit, in construction order; the linked ones share their settings.
std::vector<CSMPTEEdit*>& Edits()
{
    // The pointers are not owned: the constructor adds an edit and the destructor takes it out, so
    // none stays in the list after its edit is gone.
    static std::vector<CSMPTEEdit*> edits;
    return edits;
}

// Indexed by display mode in GetHelpText, so the order must follow the mode numbers.
const char* const MODE_NAMES[] = {"wall-clock", "timecode", "access unit", "sample", "frame"};

// The cast matters: isspace is undefined for a negative char. An empty text counts as blank too.
bool IsBlank(const Util::String& text)
{
    return std::all_of(text.begin(), text.end(), [](char ch) { return std::isspace(static_cast<unsigned char>(ch)); });
}

// Packs one field per byte with the hours lowest: 1, 2, 3 and 4 give 0x04030201. Each field must
// fit a byte and not be negative; ParseTime checks the ranges before it calls this.
std::uint32_t PackLabel(int hours, int minutes, int seconds, int frames)
{
    return static_cast<std::uint32_t>(hours) | static_cast<std::uint32_t>(minutes) << 8 |
           static_cast<std::uint32_t>(seconds) << 16 | static_cast<std::uint32_t>(frames) << 24;
}

}  // namespace

// A linked edit starts with the settings of the first linked edit in the list. It adds itself only
// at the end, so the search cannot find the edit under construction.
CSMPTEEdit::CSMPTEEdit(bool linked, QWidget* parent) : CWndMixin<QWidget>(parent), linked(linked)
{
    SetWindowClassName(this, "Edit");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    if (linked) {
        for (CSMPTEEdit* edit : Edits()) {
            if (edit->linked) {
                shared = edit->shared;
                break;
            }
        }
    }
    // The caret starts on the last character, where a step changes the smallest unit. The text
    // depends on the shared settings, so these are copied first.
    caret = static_cast<int>(GetValueText().size()) - 1;
    UpdateCursor();
    Edits().push_back(this);
}

CSMPTEEdit::~CSMPTEEdit()
{
    std::erase(Edits(), this);
}

// Shows the edit at once. As a Qt child it is deleted with its parent.
bool CSMPTEEdit::Create(const QRect& rectangle, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rectangle);
    SetControlId(this, id);
    show();
    return true;
}

unsigned CSMPTEEdit::GetNominalFramesPerSecond() const
{
    return SMPTETimestamp::GetNominalFramesPerSecond(shared.frameRate);
}

std::uint32_t CSMPTEEdit::GetFrameCount(std::int64_t microseconds) const
{
    return SMPTETimestamp(Util::Duration(microseconds), shared.frameRate, shared.sampleRate).GetFrames();
}

// Access units are counted in samples per access unit at every rate (the
// same index from 44 kHz up); without access units (below 40 kHz) it is 0.
std::int64_t CSMPTEEdit::GetAccessUnit() const
{
    // If a unit holds 1536 samples at 48 kHz, one second is 31.25 units and gives index 31: a unit
    // counts from its first sample on.
    const std::uint32_t spa = GetSamplesPerAccessUnit();
    if (spa == 0)
        return 0;
    return static_cast<std::int64_t>(std::trunc(static_cast<double>(value) * shared.sampleRate / (spa * 1000000.0)));
}

// 64 bits wide: a day at 192 kHz is more than 32 bits of samples.
std::uint64_t CSMPTEEdit::GetSampleCount() const
{
    // The 128-bit product cannot overflow for any 64-bit value. The division truncates, which
    // SetSamples allows for when it goes the other way.
    if (shared.sampleRate == 0 || value <= 0)
        return 0;
    return static_cast<std::uint64_t>(static_cast<__int128>(value) * shared.sampleRate / 1000000);
}

// Keeps the fraction that GetSampleCount cuts off: 23 microseconds at 44100 Hz are 1.0143 samples
// here and 1 there.
double CSMPTEEdit::GetSamplePosition() const
{
    return shared.sampleRate == 0 ? 0 : static_cast<double>(value) * shared.sampleRate / 1000000;
}

SMPTETimestamp CSMPTEEdit::GetValueTimestamp() const
{
    return SMPTETimestamp(Util::Duration(value), shared.frameRate, shared.sampleRate);
}

SMPTETimestamp CSMPTEEdit::GetTimecode() const
{
    // The value counts from the start timecode, so the label shown is the sum of both in frames.
    // Start must therefore have the same frame rate as the shared settings.
    return SMPTETimestamp::FromFrames(start.GetFrames() + GetFrameCount(), shared.frameRate, shared.sampleRate);
}

Util::String CSMPTEEdit::GetValueText(int mode) const
{
    switch (mode) {
    case WALL_CLOCK: {
        // Rounds to the nearest millisecond: 1499 microseconds show as 1 ms, 1500 as 2 ms. The
        // value itself keeps its microseconds.
        const std::uint64_t ms = (static_cast<std::uint64_t>(value) + 500) / 1000;
        return Util::String::Format("%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                                    static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                                    static_cast<int>(ms % 1000));
    }
    case TIMECODE: {
        std::uint8_t label[4] = {};
        GetTimecode().GetHMSF(label);
        return Util::String::Format("%02d:%02d:%02d:%02d", label[0], label[1], label[2], label[3]);
    }
    case ACCESS_UNITS:
        return Util::FormatThousands(GetAccessUnit());
    case SAMPLES:
        return Util::FormatThousands(static_cast<long long>(GetSampleCount()));
    case FRAMES:
        return Util::FormatThousands(GetFrameCount());
    default:
        return {};
    }
}

// Stores the value within the limits. False means that it had to be moved to a limit; it is stored
// and Changed is emitted all the same, so a caller that sees false must not assume that nothing
// happened.
bool CSMPTEEdit::SetValue(std::int64_t microseconds)
{
    bool result = true;
    if (microseconds < minimum) {
        microseconds = minimum;
        result = false;
    } else if (microseconds > maximum) {
        // One microsecond past the maximum is accepted and raises the maximum, because SetSamples
        // and AccessUnitMicroseconds land up to one microsecond late. With a maximum of 1000000 at
        // 48 kHz, sample 48000 comes in as 1000001 and would otherwise be refused.
        if (microseconds == maximum + 1)
            maximum = microseconds;
        else {
            microseconds = maximum;
            result = false;
        }
    }
    value = microseconds;
    if (IsSpecialTextShowing())
        DestroyCaretChecked();
    else
        SetCaret(caret);
    // Setting the caret again above fits it to the new text, which may be shorter than the old
    // one.
    update();
    emit Changed();
    return result;
}

bool CSMPTEEdit::SetSamples(std::int64_t samples)
{
    const std::uint32_t fs = shared.sampleRate;
    if (fs == 0)
        return false;
    samples = std::max<std::int64_t>(samples, 0);
    // Adding fs before the division gives the truncated time plus one microsecond, so that
    // GetSampleCount truncates back to the same sample. At 44100 Hz sample 1 starts at 22.67
    // microseconds: 22 would read back as sample 0, while the 23 stored here reads back as 1.
    // Sample 0 is stored as 1 microsecond.
    const __int128 microseconds = (static_cast<__int128>(samples) * 1000000 + fs) / fs;
    // The cap is applied while the number is still 128 bits wide; a huge count then ends at the
    // maximum instead of wrapping to a negative time.
    return SetValue(static_cast<std::int64_t>(std::min<__int128>(microseconds, INT64_MAX)));
}

// Uses the same rounding as SetSamples: unit 1 of 1536 samples at 48 kHz gives 32001 microseconds.
// The sample rate must not be zero here; SetAccessUnit checks it before calling.
std::int64_t CSMPTEEdit::AccessUnitMicroseconds(std::int64_t index) const
{
    const std::uint32_t fs = shared.sampleRate;
    const __int128 microseconds = (static_cast<__int128>(index) * GetSamplesPerAccessUnit() * 1000000 + fs) / fs;
    return static_cast<std::int64_t>(std::min<__int128>(microseconds, INT64_MAX));
}

// Goes to the start of an access unit and notes in sampleOffset how many samples the frame start
// lies after the unit start. With snapToFrame it goes to the unit in which that frame starts
// instead. False comes back without a sample rate or access units, or when a limit moved the
// value.
bool CSMPTEEdit::SetAccessUnit(std::int64_t index, bool snapToFrame)
{
    const std::uint32_t spa = GetSamplesPerAccessUnit();
    if (shared.sampleRate == 0 || spa == 0)
        return false;
    index = std::max<std::int64_t>(index, 0);
    bool result = SetValue(AccessUnitMicroseconds(index));
    // The start of the current frame, measured in access units. If a frame spans 1.25 units of
    // 1536 samples, unit 3 lies in frame 2, so x is 2.5 and the offset, before the start's own is
    // added, is -768 samples.
    const double x = GetFrameCount() * SMPTETimestamp::GetSampleBlocksPerFrame(shared.sampleRate, shared.frameRate);
    sampleOffset = spa * (x - static_cast<double>(index)) + 0.0000001 + start.GetSampleOffset();
    if (sampleOffset >= spa || snapToFrame) {
        // In the same example the unit holding the frame start is 2, and the frame begins 768
        // samples into it.
        const double first = std::trunc(x);
        result = SetValue(AccessUnitMicroseconds(static_cast<std::int64_t>(first)));
        sampleOffset = spa * (x - first) + 0.0000001;
    }
    return result;
}

bool CSMPTEEdit::SetFrames(std::int64_t frames)
{
    // The count is clamped before the cast to 32 bits, so stepping below frame 0 ends at 0 instead
    // of wrapping to a huge count.
    frames = std::clamp<std::int64_t>(frames, 0, UINT32_MAX);
    const SMPTETimestamp stamp =
        SMPTETimestamp::FromFrames(static_cast<std::uint32_t>(frames), shared.frameRate, shared.sampleRate);
    // The answer is taken from this call; the snapping below may set the value again but does not
    // change what is returned.
    const bool result = SetValue(stamp.GetMicroseconds());
    // Snapping depends on snapUnit, not on the unit displayed. For access units the value moves to
    // the unit in which the frame starts, or to the next one when the start timecode's own sample
    // offset carries it over the unit's end.
    if (shared.snapUnit == ACCESS_UNITS && GetSamplesPerAccessUnit() != 0) {
        const double x =
            GetFrameCount() * SMPTETimestamp::GetSampleBlocksPerFrame(shared.sampleRate, shared.frameRate);
        std::int64_t first = static_cast<std::int64_t>(std::trunc(x));
        const double offset = GetSamplesPerAccessUnit() * (x - static_cast<double>(first)) + 0.0000001 +
                              start.GetSampleOffset();
        if (offset >= GetSamplesPerAccessUnit())
            ++first;
        SetAccessUnit(first, false);
    } else if (shared.snapUnit == SAMPLES) {
        // Reading the sample count and setting it again puts the value on a whole sample.
        SetSamples(static_cast<std::int64_t>(GetSampleCount()));
        sampleOffset = 0;
    }
    return result;
}

// Reads fields from the left and leaves missing ones at zero: 1:02 is one hour and two minutes,
// and a blank text is zero. Text without a leading number or with a field out of range is refused
// before the value is touched.
bool CSMPTEEdit::ParseTime(const Util::String& text, bool timecode)
{
    int fields[4] = {0, 0, 0, 0};
    if (!IsBlank(text)) {
        const char* format = timecode ? "%02d:%02d:%02d:%02d" : "%02d:%02d:%02d.%03d";
        if (std::sscanf(text.c_str(), format, &fields[0], &fields[1], &fields[2], &fields[3]) < 1)
            return false;
    }
    const auto [hours, minutes, seconds, last] = fields;
    if (hours < 0 || minutes < 0 || seconds < 0 || last < 0 || hours > 23 || minutes > 59 || seconds > 59)
        return false;
    if (!timecode) {
        if (last > 999)
            return false;
        // The cast on the hours makes the whole sum 64 bits wide; 23 hours in microseconds do not
        // fit in 32. For example, 01:00:00.500 gives 3600500000.
        return SetValue((((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * 1000 + last) * 1000);
    }
    // Labels that drop-frame counting skips.
    if (IsDropFrame() && last < 2 && seconds == 0 && minutes % 10 != 0)
        return false;
    // Frame numbers start at zero, so at a nominal 25 frames per second 24 is the last one
    // accepted.
    if (static_cast<unsigned>(last) >= GetNominalFramesPerSecond())
        return false;
    SMPTETimestamp label(PackLabel(hours, minutes, seconds, last), shared.frameRate, shared.sampleRate);
    // The user types the absolute label, while the value is relative to the start timecode.
    // SetTimecode gives no answer, so a label beyond the limits is moved to the limit and still
    // counts as accepted.
    label -= start;
    SetTimecode(label);
    return true;
}

// Reads the text in the unit displayed and sets the value from it; keys, paste and text messages
// all come through here. A blank text means zero. False means that the text was refused or the
// value was moved to a limit.
bool CSMPTEEdit::SetText(const Util::String& text)
{
    switch (shared.displayMode) {
    case WALL_CLOCK:
        return ParseTime(text, false);
    case TIMECODE:
        return ParseTime(text, true);
    case ACCESS_UNITS:
    case FRAMES: {
        if (shared.displayMode == ACCESS_UNITS && shared.sampleRate == 0)
            return false;
        unsigned count = 0;
        if (!IsBlank(text) && !text.ToUInt(count))
            return false;
        return shared.displayMode == FRAMES ? SetFrames(count) : SetAccessUnit(count, false);
    }
    case SAMPLES: {
        unsigned long long count = 0;
        if (shared.sampleRate == 0 || (!IsBlank(text) && !text.ToUInt64(count)))
            return false;
        // SetSamples takes a signed count, so a larger unsigned one is capped rather than turned
        // negative.
        return SetSamples(static_cast<std::int64_t>(std::min<unsigned long long>(count, INT64_MAX)));
    }
    default:
        return false;
    }
}

// Moves the origin of the timecode display and takes over its frame rate. The value stays the
// same, so the timecode shown shifts with the start. A start without a sample rate leaves the
// edit's own in place. The other linked edits are not told.
void CSMPTEEdit::SetStartTimecode(const SMPTETimestamp& newStart, bool redraw)
{
    start = newStart;
    sampleOffset = newStart.GetSampleOffset();
    shared.frameRate = newStart.GetFrameRate();
    if (newStart.GetSampleRate() != 0)
        shared.sampleRate = newStart.GetSampleRate();
    if (redraw)
        update();
}

// Expects a timecode already relative to the start, as ParseTime makes it. The rates go in first
// because SetFrames converts the count to microseconds with the shared ones.
void CSMPTEEdit::SetTimecode(const SMPTETimestamp& timecode)
{
    SetFrameRate(timecode.GetFrameRate());
    start.SetSampleRate(timecode.GetSampleRate());
    if (timecode.GetSampleRate() != shared.sampleRate) {
        shared.sampleRate = timecode.GetSampleRate();
        if (linked)
            PassSharedOn();
    }
    SetFrames(timecode.GetFrames());
}

void CSMPTEEdit::SetMaximum(std::int64_t microseconds)
{
    // This one limit, 10 ms short of 24 hours, is lowered by the start timecode so that start plus
    // value stays within the day: a start of 10 hours leaves 50399990000. Other limits are taken
    // as given, and a later change of start does not adjust them.
    if (microseconds == 86399990000LL && start.GetFrames() != 0)
        microseconds -= start.GetMicroseconds();
    maximum = microseconds;
    // The value is lowered directly, so Changed is not emitted here.
    if (value > maximum)
        value = maximum;
}

// The value keeps its microseconds, so a new rate changes the frame count and the timecode shown
// but not the time. Start follows because its frames are added to the value's.
void CSMPTEEdit::SetFrameRate(FrameRate rate)
{
    if (rate != shared.frameRate) {
        shared.frameRate = rate;
        start.SetFrameRate(rate);
        if (linked)
            PassSharedOn();
    }
    update();
}

void CSMPTEEdit::SetSampleRate(std::uint32_t hertz)
{
    // Start is brought into line even when the shared rate is already right, since its own may
    // differ.
    start.SetSampleRate(hertz);
    if (hertz != shared.sampleRate) {
        shared.sampleRate = hertz;
        if (linked)
            PassSharedOn();
    }
}

void CSMPTEEdit::SetSpecialValue(std::int64_t microseconds, const Util::String& text)
{
    // Callers may repeat the same setting freely: without a change nothing is redrawn or passed
    // on.
    if (text == shared.specialText && microseconds == shared.specialValue)
        return;
    shared.specialText = text;
    shared.specialValue = microseconds;
    update();
    PassSharedOn();
}

void CSMPTEEdit::SetDisplayMode(int mode)
{
    if (shared.sampleRate == 0 && (shared.displayMode == ACCESS_UNITS || shared.displayMode == SAMPLES))
        mode = WALL_CLOCK;
    if (mode == shared.displayMode)
        return;
    // The mode is stored before the other edits are told. Each of them calls back into this one
    // through the loop below, and the comparison above then ends the exchange.
    shared.displayMode = mode;
    UpdateCursor();
    SetCaret(static_cast<int>(GetValueText().size()) - 1);
    update();
    // Runs over a copy because DisplayModeChanged is emitted inside the nested calls, and a slot
    // that creates an edit would change the list under the loop.
    for (CSMPTEEdit* edit : std::vector<CSMPTEEdit*>(Edits())) {
        if (edit != this && edit->linked)
            edit->SetDisplayMode(mode);
    }
    emit DisplayModeChanged();
}

void CSMPTEEdit::EnableUnit(int mode, bool on)
{
    if (mode < 0 || mode >= MODE_COUNT)
        return;
    // One bit per mode. It decides what the context menu offers; SetDisplayMode does not look at
    // it, so the program can still show a unit that is switched off.
    enabledUnits = on ? enabledUnits | (1u << mode) : enabledUnits & ~(1u << mode);
}

void CSMPTEEdit::ShowUnitLabel(bool on)
{
    unitLabelShown = on;
    update();
}

// Typing, clicks and the wheel are turned away in their handlers. SetText and the other setters
// still work, so the program can go on updating the value.
void CSMPTEEdit::SetReadOnly(bool on)
{
    readOnly = on;
    // A click does not take the focus either; Tab still reaches the edit.
    setFocusPolicy(on ? Qt::TabFocus : Qt::StrongFocus);
}

// ReceiveShared does not pass the settings on in turn, so an exchange ends after one round.
void CSMPTEEdit::PassSharedOn()
{
    for (CSMPTEEdit* edit : Edits()) {
        if (edit != this && edit->linked)
            edit->ReceiveShared(shared);
    }
}

// Takes the settings as a whole, display mode included, which is why the cursor is refreshed.
// Start gets both rates as well, because GetTimecode adds its frames to this edit's.
void CSMPTEEdit::ReceiveShared(const Shared& settings)
{
    shared = settings;
    UpdateCursor();
    start.SetFrameRate(settings.frameRate);
    start.SetSampleRate(settings.sampleRate);
    update();
}

// Changes the value by delta units of the digit at the caret in the time modes and by delta whole
// counts in the others. While the special text shows there is no digit to go by, so the step is a
// single millisecond or frame.
bool CSMPTEEdit::Step(int delta)
{
    const int mode = shared.displayMode;
    std::int64_t step = delta;
    if (IsTimeMode() && !IsSpecialTextShowing()) {
        const Util::String text = GetValueText();
        const std::int64_t radices[] = {mode == WALL_CLOCK ? 1000 : GetNominalFramesPerSecond(), 60, 60, 24};
        std::int64_t unit = delta;
        size_t separators = 0;
        // Walks from the last character to the caret. A digit passed makes the step ten times
        // larger; a separator starts again from one whole unit of the next field. In 00:01:23.456
        // with the caret on the 1, the step grows to 1000, becomes one second, grows to 100
        // seconds and becomes 60000 ms, one minute.
        for (int index = static_cast<int>(text.size()) - 1; index > caret; --index) {
            if (std::isdigit(static_cast<unsigned char>(text[index]))) {
                step *= 10;
            } else {
                unit *= radices[std::min<size_t>(separators++, 3)];
                step = unit;
            }
        }
    }
    switch (mode) {
    case WALL_CLOCK:
        return SetValue(value + step * 1000);
    case TIMECODE:
        return SetFrames(static_cast<std::int64_t>(GetFrameCount()) + step);
    case FRAMES:
        return SetFrames(static_cast<std::int64_t>(GetFrameCount()) + delta);
    case ACCESS_UNITS:
        return SetAccessUnit(GetAccessUnit() + delta, false);
    case SAMPLES:
        return SetSamples(static_cast<std::int64_t>(GetSampleCount()) + delta);
    default:
        return false;
    }
}

// In the time modes the caret stands on a character, so the last index is the end; in the count
// modes it may also stand behind the last one. Setting it makes a hidden caret visible again.
void CSMPTEEdit::SetCaret(int index)
{
    const int length = static_cast<int>(GetValueText().size());
    caret = std::clamp(index, 0, IsTimeMode() ? std::max(0, length - 1) : length);
    caretHidden = false;
    update();
}

// Leaves the index alone, so that focusInEvent can bring the caret back at the same place.
void CSMPTEEdit::DestroyCaretChecked()
{
    caretHidden = true;
    update();
}

int CSMPTEEdit::GetHelpText(const QPoint&, Util::String& text)
{
    text = SMPTETimestamp::GetFrameRateName(shared.frameRate);
    if (shared.sampleRate != 0)
        text += Util::String::Format(" Fs=%d", static_cast<int>(shared.sampleRate));
    for (int mode = 0; mode < MODE_COUNT; ++mode) {
        if (mode != shared.displayMode)
            text += "\n" + Util::String(MODE_NAMES[mode]) + ": " + GetValueText(mode);
    }
    text += Util::String::Format("\nsample offset: %f", sampleOffset);
    return 1;
}

bool CSMPTEEdit::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const TextAccess access{[this] { return GetValueText(); }, [this](const Util::String& text) { SetText(text); },
                            0};
    // Text messages read and write the formatted value through the same functions as the keys;
    // what they do not answer goes on to the base class.
    return AnswerTextMessage(access, message, wParam, lParam, result) ||
           CWndMixin<QWidget>::OnWndMsg(message, wParam, lParam, result);
}

QSize CSMPTEEdit::sizeHint() const
{
    const QFontMetrics metrics(font());
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    return {metrics.horizontalAdvance("00:00:00:00") + QFontMetrics(small).horizontalAdvance("Access units") + 20,
            metrics.height() + 8};
}

QRect CSMPTEEdit::TextArea() const
{
    return rect().adjusted(3, 1, -3, -1);
}

// Gives the left edge of each character and, as one more entry, the end of the last. Painting, hit
// testing and the caret all use these positions, so spacing must be changed here for them to
// agree.
std::vector<int> CSMPTEEdit::CharacterPositions() const
{
    const Util::String text = GetValueText();
    const QFontMetrics metrics(font());
    std::vector<int> positions{TextArea().left()};
    int separators = 0;
    for (char ch : text) {
        int x = positions.back() + metrics.horizontalAdvance(QChar(ch));
        // The groups of the time modes stand one pixel apart per character
        // but for the last group; every count-mode character gets the pixel.
        if (IsTimeMode() && !std::isdigit(static_cast<unsigned char>(ch)))
            ++separators;
        // The third separator has been counted by now, so in a time text the first eight
        // characters get the pixel, and the last separator and group do not.
        if (separators < 3)
            ++x;
        positions.push_back(x);
    }
    return positions;
}

// Left of the text gives index 0, and right of it the text's length, one past the last character.
int CSMPTEEdit::HitTest(int x) const
{
    const std::vector<int> positions = CharacterPositions();
    for (size_t index = 1; index < positions.size(); ++index) {
        if (x < positions[index])
            return static_cast<int>(index) - 1;
    }
    return static_cast<int>(positions.size()) - 1;
}

// Starts an empty selection. Both ends are inclusive, so a last index one below the first selects
// nothing. An anchor of -1 means that no selection is being made.
void CSMPTEEdit::SetAnchor(int index)
{
    if (IsTimeMode())
        return;
    anchor = index;
    selectionFirst = index;
    selectionLast = index - 1;
}

// The character at index is included: from anchor 3, index 5 selects 3 to 5, while index 1 selects
// 1 and 2. The last end is held to the last character, since callers may pass the text's length.
void CSMPTEEdit::ExtendSelection(int index)
{
    if (IsTimeMode())
        return;
    index = std::max(index, 0);
    if (anchor < 0)
        SetAnchor(index);
    if (index < anchor)
        selectionFirst = index;
    else
        selectionLast = index;
    selectionLast = std::min(selectionLast, static_cast<int>(GetValueText().size()) - 1);
    if (HasSelection())
        caretHidden = true;
    update();
}

void CSMPTEEdit::ClearSelection()
{
    if (IsTimeMode())
        return;
    // First after last is the resting state, in which no index counts as selected.
    selectionFirst = 1;
    selectionLast = 0;
    anchor = -1;
    SetCaret(caret);
}

// The caller owns the menu. Commands 1 to 5 are the display mode plus one, which RunContextMenu
// undoes; 6 copies and 7 pastes. Units that need a sample rate or access units are left out when
// there are none.
QMenu* CSMPTEEdit::MakeContextMenu() const
{
    QMenu* menu = new QMenu;
    struct Entry {
        int mode;
        QString text;
        bool needsSampleRate;
    };
    const Entry entries[] = {
        {TIMECODE, "&Timecode [" + ToQString(SMPTETimestamp::GetFrameRateName(shared.frameRate)) + "]", false},
        {WALL_CLOCK, "&Wall-clock", false},
        {FRAMES, "&Frames", false},
        {ACCESS_UNITS, "&Access Units", true},
        {SAMPLES, "&Samples", true},
    };
    for (const Entry& entry : entries) {
        if (!IsUnitEnabled(entry.mode) || (entry.needsSampleRate && shared.sampleRate == 0))
            continue;
        if (entry.mode == ACCESS_UNITS && GetSamplesPerAccessUnit() == 0)
            continue;
        AppendMenuItem(menu, entry.mode == shared.displayMode ? MF_CHECKED : MF_STRING, entry.mode + 1, entry.text);
    }
    AppendMenuSeparator(menu);
    AppendMenuItem(menu, MF_STRING, 6, "&Copy to Clipboard", 20052);
    AppendMenuItem(menu, MF_STRING, 7, "&Paste from Clipboard", 20065);
    return menu;
}

void CSMPTEEdit::RunContextMenu(const QPoint& point)
{
    std::unique_ptr<QMenu> menu(MakeContextMenu());
    selectionFirst = 1;
    selectionLast = 0;
    anchor = -1;
    // The former state is restored rather than cleared, so the cursor stays right if a menu is run
    // while another is up.
    const bool wasShowing = menuShowing;
    menuShowing = true;
    UpdateCursor();
    const int command = ShowContextMenu(menu.get(), point);
    menuShowing = wasShowing;
    UpdateCursor();
    if (command >= 1 && command <= 5)
        SetDisplayMode(command - 1);
    else if (command == 6)
        CopyValue();
    else if (command == 7 && !PasteValue())
        MessageBeep();
}

// Copies the whole value as displayed, whatever part of it is selected.
void CSMPTEEdit::CopyValue()
{
    CopyToClipboard(GetValueText());
}

bool CSMPTEEdit::PasteValue()
{
    return SetText(GetClipboardText());
}

void CSMPTEEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const bool enabled = isEnabled();
    const bool focused = hasFocus() && enabled;
    painter.fillRect(rect(), enabled ? colours.base() : colours.button());
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inside = TextArea();
    const QColor text = colours.color(enabled ? QPalette::Text : QPalette::PlaceholderText);
    // The special text replaces the value entirely, so no digits, unit label or caret are drawn
    // with it.
    if (IsSpecialTextShowing()) {
        if (focused)
            painter.fillRect(inside, colours.highlight());
        painter.setPen(focused ? colours.color(QPalette::HighlightedText) : text);
        painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, ToQString(shared.specialText));
        return;
    }
    const std::vector<int> positions = CharacterPositions();
    if (unitLabelShown) {
        QString label;
        switch (shared.displayMode) {
        case ACCESS_UNITS: label = "Access units"; break;
        case SAMPLES: label = "Samples"; break;
        case TIMECODE:
        case FRAMES: label = ToQString(SMPTETimestamp::GetFrameRateName(shared.frameRate)); break;
        default: break;
        }
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        // The label gives way to the value where both do not fit.
        if (inside.right() - QFontMetrics(small).horizontalAdvance(label) > positions.back() + 4) {
            painter.setFont(small);
            painter.setPen(text);
            painter.drawText(inside, Qt::AlignRight | Qt::AlignVCenter, label);
            painter.setFont(font());
        }
    }
    const Util::String value = GetValueText();
    for (int index = 0; index < static_cast<int>(value.size()); ++index) {
        const QRect cell(positions[index], inside.top(), positions[index + 1] - positions[index], inside.height());
        const bool digit = std::isdigit(static_cast<unsigned char>(value[index])) != 0;
        // In the time modes the highlighted digit is the caret itself; CaretRect is empty there.
        // The selection range applies to the count modes.
        const bool highlighted = focused && ((IsTimeMode() && digit && index == caret && !caretHidden) ||
                                             (index >= selectionFirst && index <= selectionLast));
        if (highlighted)
            painter.fillRect(cell, colours.highlight());
        painter.setPen(highlighted ? colours.color(QPalette::HighlightedText) : text);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(value[index])));
    }
    const QRect caretArea = CaretRect();
    if (!caretArea.isEmpty()) {
        painter.fillRect(caretArea, text);
        // A caret wider than a pixel is the overwrite block, which covers its character, so that
        // is drawn again in the background colour.
        if (caretArea.width() > 1) {
            painter.setPen(colours.color(QPalette::Base));
            painter.drawText(caretArea.adjusted(0, -1, 0, 1), Qt::AlignLeft | Qt::AlignVCenter,
                             QString(QChar(value[caret])));
        }
    }
}

QRect CSMPTEEdit::CaretRect() const
{
    if (!hasFocus() || !isEnabled() || caretHidden || IsTimeMode() || HasSelection() || IsSpecialTextShowing())
        return {};
    const Util::String text = GetValueText();
    const std::vector<int> positions = CharacterPositions();
    // The position list has one entry more than the text, so a caret behind the last character has
    // a place too.
    const int index = std::min<int>(caret, static_cast<int>(positions.size()) - 1);
    int width = 1;
    if (overwrite && index < static_cast<int>(text.size()))
        width = std::max(1, fontMetrics().horizontalAdvance(QChar(text[index])));
    const QRect inside = TextArea();
    return QRect(positions[index], inside.top() + 1, width, std::max(1, inside.height() - 2));
}

void CSMPTEEdit::MoveRight(bool control)
{
    const Util::String text = GetValueText();
    const int length = static_cast<int>(text.size());
    if (control && IsTimeMode()) {
        // With Control the caret goes to the last digit of the next field: from 1 to 4, from 4 to
        // 7. The last wall-clock field has three digits, so from the seconds the target is 11
        // instead of 10. A target past the end is cut back below.
        caret = shared.displayMode == WALL_CLOCK && caret / 3 == 2 ? 11 : caret / 3 * 3 + 4;
    } else {
        ++caret;
        if (IsTimeMode() && caret < length && !std::isdigit(static_cast<unsigned char>(text[caret])))
            ++caret;
    }
    caret = std::min(caret, IsTimeMode() ? length - 1 : length);
}

void CSMPTEEdit::MoveLeft(bool control)
{
    const Util::String text = GetValueText();
    if (control && IsTimeMode()) {
        // The last digit of the field before: 7 goes to 4 and 4 to 1. From the first field the
        // result is -2, which ends at 0.
        caret = caret / 3 * 3 - 2;
    } else {
        --caret;
        if (IsTimeMode() && caret > 0 && !std::isdigit(static_cast<unsigned char>(text[caret])))
            --caret;
    }
    caret = std::max(caret, 0);
}

// Edits a copy of the text and hands it to SetText, so what is shown afterwards is always the
// value formatted anew. A refused key beeps and returns early, past the common caret and selection
// handling at the end.
void CSMPTEEdit::keyPressEvent(QKeyEvent* event)
{
    if (readOnly) {
        event->ignore();
        return;
    }
    Util::String text = GetValueText();
    const int length = static_cast<int>(text.size());
    const int firstBefore = selectionFirst;
    const int lastBefore = selectionLast;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    auto refuse = [] { MessageBeep(); };

    // Qt's key codes for letters are the upper-case characters, so the first letter of the special
    // text, typed in either case, chooses the special value. This comes before the other keys and
    // takes precedence over them.
    if (!shared.specialText.empty() && key == std::toupper(static_cast<unsigned char>(shared.specialText[0]))) {
        SetValue(shared.specialValue);
        return;
    }
    const QString typed = event->text();
    const bool isDigit = typed.size() == 1 && typed[0] >= '0' && typed[0] <= '9';  // number pad included
    if (isDigit && !control) {
        const char digit = typed[0].toLatin1();
        if (IsSpecialTextShowing()) {
            // In a time mode the special text has no digits to replace. The key is used up by
            // stepping one unit down, and the digit typed is not entered.
            if (IsTimeMode()) {
                caret = 0;
                Step(-1);
                return;
            }
            text = Util::String(1, digit);
        } else if (!HasSelection()) {
            // A time text has a fixed layout, so a digit there replaces the one at the caret
            // whatever the overwrite setting.
            if ((IsTimeMode() || overwrite) && caret < length)
                text[caret] = digit;
            else
                text.insert(static_cast<size_t>(std::min(caret, length)), 1, digit);
        } else {
            text.replace(selectionFirst, selectionLast - selectionFirst + 1, 1, digit);
            caret = selectionFirst;
            selectionFirst = 1;
            selectionLast = 0;
            anchor = -1;
        }
        if (!SetText(text)) {
            refuse();
            return;
        }
        if (IsTimeMode() || !overwrite) {
            MoveRight(false);
            if (static_cast<int>(GetValueText().size()) > length)
                MoveRight(false);
        }
    } else {
        switch (key) {
        case Qt::Key_Backspace:
            if (IsTimeMode()) {
                MoveLeft(false);
            } else if (caret > 0 && caret <= length) {
                // Formatting would put a deleted thousands separator straight back, so the caret
                // only steps over it.
                if (text[caret - 1] == ',') {
                    --caret;
                } else {
                    text.erase(static_cast<size_t>(caret - 1), 1);
                    if (!SetText(text)) {
                        refuse();
                        return;
                    }
                    caret = std::max(0, caret - 1 - (length - 1 - static_cast<int>(GetValueText().size())));
                }
            } else {
                refuse();
                return;
            }
            break;
        // A modifier pressed by itself must not reach the default branch, which beeps.
        case Qt::Key_Shift:
        case Qt::Key_Control:
            break;
        case Qt::Key_Space:
        case Qt::Key_Right:
            // The character at the caret joins the selection before the caret moves past it. In
            // the time modes the selection functions return at once, and only the caret moves.
            if (shift)
                ExtendSelection(caret);
            else
                ClearSelection();
            MoveRight(control);
            break;
        case Qt::Key_Left:
            if (shift)
                ExtendSelection(caret - 1);
            else
                ClearSelection();
            MoveLeft(control);
            break;
        case Qt::Key_Home:
        case Qt::Key_End: {
            // In a time mode the length is one too far for the caret; SetCaret at the end brings
            // it back to the last digit.
            const int target = key == Qt::Key_Home ? 0 : length;
            if (shift) {
                SetAnchor(caret);
                ExtendSelection(target);
            } else {
                ClearSelection();
            }
            caret = target;
            break;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            // At a limit the value is still moved to that limit, and the beep tells that the full
            // step was not possible.
            if (!Step(key == Qt::Key_Up ? 1 : -1)) {
                refuse();
                return;
            }
            break;
        case Qt::Key_Insert:
            overwrite = !overwrite;
            break;
        case Qt::Key_Delete:
            if (HasSelection())
                text.erase(static_cast<size_t>(selectionFirst), static_cast<size_t>(selectionLast - selectionFirst + 1));
            else if (!IsTimeMode() && caret < length)
                text.erase(static_cast<size_t>(caret), 1);
            if (!SetText(text)) {
                refuse();
                return;
            }
            caret += static_cast<int>(GetValueText().size()) - length;
            ClearSelection();
            break;
        case Qt::Key_Escape:
            ClearSelection();
            break;
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            if (key == Qt::Key_X && anchor >= 0) {
                CopyValue();
                SetText("");
            } else if (control && key == Qt::Key_A) {
                SetAnchor(0);
                ExtendSelection(length);
            } else if (control && key == Qt::Key_C) {
                CopyValue();
            } else if (control && key == Qt::Key_V) {
                if (!PasteValue()) {
                    refuse();
                    return;
                }
            } else {
                refuse();
                return;
            }
            break;
        default:
            refuse();
            return;
        }
    }
    // Brings the caret set by the branches above into the range of the new text and shows it.
    SetCaret(caret);
    // A key that neither changed the selection nor is extending it with Shift drops it.
    if (selectionFirst == firstBefore && selectionLast == lastBefore && !(shift && anchor >= 0))
        ClearSelection();
    update();
}

void CSMPTEEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || readOnly) {
        CWndMixin<QWidget>::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    int index = HitTest(event->position().toPoint().x());
    const Util::String text = GetValueText();
    if (!IsTimeMode()) {
        SetAnchor(index);
    } else if (index < static_cast<int>(text.size()) && !std::isdigit(static_cast<unsigned char>(text[index]))) {
        // A click on a separator selects the digit before it, because a separator cannot be typed
        // over.
        --index;
    }
    SetCaret(index);
}

void CSMPTEEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (anchor >= 0 && (event->buttons() & Qt::LeftButton))
        ExtendSelection(HitTest(event->position().toPoint().x()));
}

void CSMPTEEdit::mouseReleaseEvent(QMouseEvent*)
{
    if (anchor >= 0) {
        // Ends the drag but keeps the selected range; without an anchor, later mouse moves leave
        // it alone.
        anchor = -1;
        if (HasSelection())
            update();
    }
}

void CSMPTEEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu called up from the keyboard has no pointer position and passes (-1, -1) instead.
    RunContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
}

// Text can be selected only in the count modes, which therefore show the text cursor.
void CSMPTEEdit::UpdateCursor()
{
    setCursor(IsTimeMode() || menuShowing ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void CSMPTEEdit::wheelEvent(QWheelEvent* event)
{
    // Only the direction counts: one event is one step, however far the wheel turned. Sideways
    // scrolling and a read-only edit leave the event to the parent.
    const int notch = event->angleDelta().y();
    if (notch == 0 || readOnly) {
        event->ignore();
        return;
    }
    if (!Step(notch > 0 ? 1 : -1))
        MessageBeep();
}

void CSMPTEEdit::focusInEvent(QFocusEvent* event)
{
    CWndMixin<QWidget>::focusInEvent(event);
    // Shows the caret that focusOutEvent hid, at its old index or at the end if the text has
    // become shorter.
    SetCaret(caret);
}

void CSMPTEEdit::focusOutEvent(QFocusEvent* event)
{
    CWndMixin<QWidget>::focusOutEvent(event);
    DestroyCaretChecked();
}

}  // namespace MFCUtil

#include "moc_SMPTEEdit.cpp"
