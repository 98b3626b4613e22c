/*
 * Exercises CSMPTEEdit, which holds one position in microseconds and shows it as timecode, wall
 * clock, frames, access units or samples. Tests set the value, a text, a key or a menu choice and
 * then read the position back in other units, so the conversions between them are checked as well.
 * The frame rate and sample rate decide which units exist and how texts are read, so they are set
 * before the text or value that relies on them. In the time modes the caret sits on a digit; in
 * sample mode it stands between characters and can carry a selection. Menu answers come from
 * CResponder and must be prepared before the menu is run.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/controls/SMPTEEdit.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Responder.h"

#include <QAction>
#include <QMenu>

#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>

using namespace MFCUtil;
using AudioUtil::SMPTETimestamp;

namespace {

class SMPTEEditTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
    }
    void TearDown() override
    {
        window.reset();
        UiTest::UiTest::TearDown();
    }

    // The window owns the edit, so the pointer is good until TearDown resets the window. Each edit
    // gets the same rectangle, so several in one test lie on top of each other; events sent
    // straight to a widget still reach the one meant.
    CSMPTEEdit* MakeEdit(bool linked = false)
    {
        auto* edit = new CSMPTEEdit(linked);
        edit->Create(QRect(10, 10, 200, 26), window.get(), 300);
        return edit;
    }

    // Needed where a test asks hasFocus, which is true only in the active window. A failed ASSERT
    // leaves this helper but not the calling test, which goes on with the failure recorded.
    void ShowActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    static std::string Text(const CSMPTEEdit& edit) { return edit.GetValueText(); }

    std::unique_ptr<QWidget> window;
};

TEST_F(SMPTEEditTest, NewEditShowsTimecodeZero)
{
    CSMPTEEdit* edit = MakeEdit();
    EXPECT_EQ(Text(*edit), "00:00:00:00");
    EXPECT_EQ(edit->GetFrameRate(), SMPTETimestamp::Fps23_976);
    // Position 10 is the last digit of the 11-character text, the units of the frames.
    EXPECT_EQ(edit->GetCaret(), 10);
}

TEST_F(SMPTEEditTest, ConversionsAt48kHz)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetSampleRate(48000);
    EXPECT_EQ(edit->GetSamplesPerAccessUnit(), 40u);
    EXPECT_TRUE(edit->SetAccessUnit(3, false));
    // Unit 3 starts at sample 3 * 40 = 120, which is 2,500 microseconds. The edit stores 2,501,
    // which still reads back as unit 3: 2,501 microseconds is sample 120.048, and 120 / 40 = 3.
    EXPECT_EQ(edit->GetValue(), 2501);
    EXPECT_EQ(edit->GetAccessUnit(), 3);
    edit->SetValue(1000000);
    EXPECT_EQ(edit->GetSampleCount(), 48000u);
    EXPECT_EQ(edit->GetValueText(CSMPTEEdit::SAMPLES), "48,000");
    EXPECT_EQ(edit->GetValueText(CSMPTEEdit::WALL_CLOCK), "00:00:01.000");
}

// SetValue returns false when it had to move the value to a limit, but it still stores that limit
// and sends Changed.
TEST_F(SMPTEEditTest, ValueStaysWithinTheLimitsAndAlwaysNotifies)
{
    CSMPTEEdit* edit = MakeEdit();
    int changes = 0;
    QObject::connect(edit, &CSMPTEEdit::Changed, [&changes] { ++changes; });
    // Raising the minimum above the current value 0 sends no Changed, since the count below starts
    // at one with the first SetValue.
    edit->SetMinimum(1000);
    const std::int64_t maximum = edit->GetMaximum();
    struct Case {
        std::int64_t set;
        bool accepted;
        std::int64_t stored;
        std::int64_t maximumAfter;
    };
    // One microsecond past the maximum is accepted and raises the maximum with it. The second row
    // is then two past the new maximum, so it is refused and the value stops at maximum + 1, which
    // stays the limit for the rows after it.
    const Case cases[] = {
        {maximum + 1, true, maximum + 1, maximum + 1},
        {maximum + 3, false, maximum + 1, maximum + 1},
        {5, false, 1000, maximum + 1},
        {2000, true, 2000, maximum + 1},
    };
    int expectedChanges = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(edit->SetValue(c.set), c.accepted);
        EXPECT_EQ(edit->GetValue(), c.stored);
        EXPECT_EQ(edit->GetMaximum(), c.maximumAfter);
        EXPECT_EQ(changes, ++expectedChanges);
    }
}

TEST_F(SMPTEEditTest, TextsReadPerMode)
{
    struct Case {
        int mode;
        SMPTETimestamp::FrameRate rate;
        std::uint32_t sampleRate;
        const char* text;
        bool accepted;
        const char* shown;  // after an accepted text
    };
    // Parts fill from the left and missing ones count as zero, so "12" is twelve hours. In 29.97
    // drop-frame, frames 00 and 01 do not exist at the start of a minute, except each tenth
    // minute, so 00:01:00:00 is refused and 00:10:00:00 is taken. At 25 fps the frames run from 0
    // to 24. Samples and access units cannot be read while the sample rate is 0.
    const Case cases[] = {
        {CSMPTEEdit::WALL_CLOCK, SMPTETimestamp::Fps25, 0, "1:2:3.4", true, "01:02:03.004"},
        {CSMPTEEdit::WALL_CLOCK, SMPTETimestamp::Fps25, 0, "24:00:00.000", false, ""},
        {CSMPTEEdit::WALL_CLOCK, SMPTETimestamp::Fps25, 0, "", true, "00:00:00.000"},
        {CSMPTEEdit::WALL_CLOCK, SMPTETimestamp::Fps25, 0, "abc", false, ""},
        {CSMPTEEdit::WALL_CLOCK, SMPTETimestamp::Fps25, 0, "12", true, "12:00:00.000"},
        {CSMPTEEdit::TIMECODE, SMPTETimestamp::Fps29_97DF, 0, "00:01:00:00", false, ""},
        {CSMPTEEdit::TIMECODE, SMPTETimestamp::Fps29_97DF, 0, "00:01:00:01", false, ""},
        {CSMPTEEdit::TIMECODE, SMPTETimestamp::Fps29_97DF, 0, "00:01:00:02", true, "00:01:00:02"},
        {CSMPTEEdit::TIMECODE, SMPTETimestamp::Fps29_97DF, 0, "00:10:00:00", true, "00:10:00:00"},
        {CSMPTEEdit::TIMECODE, SMPTETimestamp::Fps25, 0, "00:00:01:25", false, ""},
        {CSMPTEEdit::TIMECODE, SMPTETimestamp::Fps25, 0, "00:00:01:24", true, "00:00:01:24"},
        {CSMPTEEdit::SAMPLES, SMPTETimestamp::Fps25, 0, "100", false, ""},
        {CSMPTEEdit::ACCESS_UNITS, SMPTETimestamp::Fps25, 0, "100", false, ""},
        {CSMPTEEdit::SAMPLES, SMPTETimestamp::Fps25, 48000, "96,000", true, "96,000"},
        {CSMPTEEdit::FRAMES, SMPTETimestamp::Fps25, 0, "1,000", true, "1,000"},
        {CSMPTEEdit::FRAMES, SMPTETimestamp::Fps25, 0, "-4", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSMPTEEdit edit;
        edit.SetFrameRate(c.rate);
        edit.SetSampleRate(c.sampleRate);
        edit.SetDisplayMode(c.mode);
        // A start of 7 seconds rather than zero lets a refused text, which must leave the value
        // alone, be told from one that resets it.
        edit.SetValue(7000000);
        const std::string before = Text(edit);
        EXPECT_EQ(edit.SetText(c.text), c.accepted);
        EXPECT_EQ(Text(edit), c.accepted ? c.shown : before);
    }
}

// The stored value counts from the start timecode, while the timecode text includes it.
// 01:00:10:00 with a start of 01:00:00:00 is therefore 10 seconds, or 250 frames at 25 fps, and
// the wall clock shows only those 10 seconds.
TEST_F(SMPTEEditTest, TimecodesCountFromTheStartTimecode)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetStartTimecode(SMPTETimestamp(0x00000001u, SMPTETimestamp::Fps25, 48000), true);  // 01:00:00:00
    // The sample rate was never set on the edit; it came with the start timecode.
    EXPECT_EQ(edit->GetSampleRate(), 48000u);
    EXPECT_TRUE(edit->SetText("01:00:10:00"));
    EXPECT_EQ(edit->GetFrameCount(), 250u);
    EXPECT_EQ(edit->GetValue(), 10000000);
    EXPECT_EQ(Text(*edit), "01:00:10:00");
    EXPECT_EQ(edit->GetValueText(CSMPTEEdit::WALL_CLOCK), "00:00:10.000");
    // A timecode before the start is accepted as text, but the value ends on 0 because it cannot
    // go negative.
    EXPECT_TRUE(edit->SetText("00:59:00:00"));
    EXPECT_EQ(edit->GetValue(), 0);
}

// In the time modes the place value of the digit under the caret sets the size of a step. One
// frame at 25 fps is 40,000 microseconds, so the tens of the frames move by 400,000.
TEST_F(SMPTEEditTest, StepsByTheDigitAtTheCaret)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetFrameRate(SMPTETimestamp::Fps25);
    struct Case {
        int mode;
        int caret;
        int delta;
        std::int64_t change;  // microseconds
    };
    const Case cases[] = {
        {CSMPTEEdit::WALL_CLOCK, 4, 1, 60000000},     // minutes' units
        {CSMPTEEdit::WALL_CLOCK, 3, 1, 600000000},    // minutes' tens
        {CSMPTEEdit::WALL_CLOCK, 7, -1, -1000000},    // seconds' units
        {CSMPTEEdit::WALL_CLOCK, 11, 1, 1000},        // milliseconds' units
        {CSMPTEEdit::TIMECODE, 7, 1, 1000000},        // seconds' units: 25 frames
        {CSMPTEEdit::TIMECODE, 9, 1, 400000},         // frames' tens: 10 frames
        {CSMPTEEdit::FRAMES, 0, 1, 40000},            // always one frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.caret);
        edit->SetDisplayMode(c.mode);
        // One hour leaves room for steps in both directions, so no row meets a limit.
        edit->SetValue(3600000000);
        // The caret comes after the mode because it counts characters in that mode's text:
        // position 11 exists in 00:00:00.000 but not in the shorter 00:00:00:00.
        edit->SetCaret(c.caret);
        EXPECT_TRUE(edit->Step(c.delta));
        EXPECT_EQ(edit->GetValue() - 3600000000, c.change);
    }
    edit->SetDisplayMode(CSMPTEEdit::WALL_CLOCK);
    edit->SetValue(0);
    edit->SetCaret(7);
    EXPECT_FALSE(edit->Step(-1));  // below the minimum: the caller beeps
}

// In timecode mode a digit key replaces the digit at the caret and moves on, skipping separators.
// The four keys fill positions 0, 1, 3 and 4, and the caret then jumps over the colon to 6.
TEST_F(SMPTEEditTest, KeysEditTheDigitAtTheCaret)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetFrameRate(SMPTETimestamp::Fps25);
    window->show();
    edit->setFocus();
    edit->SetCaret(0);
    QTest::keyClicks(edit, "0102");  // hours 01, minutes 02
    EXPECT_EQ(Text(*edit), "01:02:00:00");
    EXPECT_EQ(edit->GetCaret(), 6);
    QTest::keyClick(edit, Qt::Key_Up);
    // The caret stands on the tens of the seconds, so Up adds ten seconds, not one.
    EXPECT_EQ(Text(*edit), "01:02:10:00");
    const int beeps = MessageBeepCount();
    QTest::keyClick(edit, Qt::Key_9);  // 90 seconds: refused
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
    EXPECT_EQ(Text(*edit), "01:02:10:00");
    QTest::keyClick(edit, Qt::Key_Left);
    // Left from 6 passes over the colon at 5 and lands on the units of the minutes, where the
    // keypad 9 then turns 02 into 09.
    EXPECT_EQ(edit->GetCaret(), 4);
    QTest::keyClick(edit, Qt::Key_9, Qt::KeypadModifier);
    EXPECT_EQ(Text(*edit), "01:09:10:00");
}

TEST_F(SMPTEEditTest, CaretKeysAndCountModeEditing)
{
    CSMPTEEdit* edit = MakeEdit();
    window->show();
    edit->setFocus();
    struct Jump {
        int mode;
        int from;
        int to;
    };
    // Ctrl+Right goes to the last digit of the next group. The wall clock groups are 0-1, 3-4, 6-7
    // and 9-11, so 0 leads to 4 and 6 leads to 11.
    const Jump jumps[] = {{CSMPTEEdit::TIMECODE, 0, 4}, {CSMPTEEdit::WALL_CLOCK, 6, 11}, {CSMPTEEdit::WALL_CLOCK, 0, 4}};
    for (const Jump& jump : jumps) {
        edit->SetDisplayMode(jump.mode);
        edit->SetCaret(jump.from);
        QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(edit->GetCaret(), jump.to);
    }

    edit->SetSampleRate(48000);
    edit->SetDisplayMode(CSMPTEEdit::SAMPLES);
    edit->SetSamples(1234);
    ASSERT_EQ(Text(*edit), "1,234");
    // In "1,234" caret 2 stands between the comma and the 2, so Backspace meets the comma, which
    // is only formatting and cannot be deleted by itself.
    edit->SetCaret(2);
    QTest::keyClick(edit, Qt::Key_Backspace);  // over the comma: only the caret moves
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(Text(*edit), "1,234");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(edit->GetSelectionFirst(), 3);
    // The last index is inclusive: from the end at 5, two steps left select the characters 3 and
    // 4, the digits 3 and 4 of "1,234".
    EXPECT_EQ(edit->GetSelectionLast(), 5 - 1);
    QTest::keyClick(edit, Qt::Key_7);  // replaces the selection: 1,27 reads as 127
    EXPECT_EQ(Text(*edit), "127");
    EXPECT_FALSE(edit->HasSelection());
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Text(*edit), "12");
    const int beeps = MessageBeepCount();
    QTest::keyClick(edit, Qt::Key_Q);
    EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

// Access units are offered at 48 kHz but not at 32 kHz, and neither they nor samples without a
// sample rate. A "*" in the expected list marks the checked entry and "-" a separator.
TEST_F(SMPTEEditTest, MenuOffersTheEnabledUnitsTheSampleRateAllows)
{
    struct Case {
        std::uint32_t sampleRate;
        unsigned disabledUnits;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {0, 0, {"*&Timecode [25 fps]", "&Wall-clock", "&Frames", "-", "&Copy to Clipboard", "&Paste from Clipboard"}},
        {48000, 0,
         {"*&Timecode [25 fps]", "&Wall-clock", "&Frames", "&Access Units", "&Samples", "-", "&Copy to Clipboard",
          "&Paste from Clipboard"}},
        {32000, 0,
         {"*&Timecode [25 fps]", "&Wall-clock", "&Frames", "&Samples", "-", "&Copy to Clipboard",
          "&Paste from Clipboard"}},
        {48000, 0x1E, {"&Wall-clock", "-", "&Copy to Clipboard", "&Paste from Clipboard"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        CSMPTEEdit edit;
        edit.SetFrameRate(SMPTETimestamp::Fps25);
        edit.SetSampleRate(c.sampleRate);
        // The shift binds tighter than the &, so bit n of the mask switches off mode n. 0x1E has
        // bits 1 to 4 set and leaves only mode 0, the wall clock. The current timecode mode is
        // then missing from the menu, so no entry is checked.
        for (int mode = 0; mode < CSMPTEEdit::MODE_COUNT; ++mode)
            edit.EnableUnit(mode, !(c.disabledUnits >> mode & 1));
        // The caller owns the menu, and the unique_ptr deletes it at the end of each row.
        std::unique_ptr<QMenu> menu(edit.MakeContextMenu());
        std::vector<std::string> items;
        for (QAction* item : menu->actions())
            items.push_back(item->isSeparator() ? "-" : (item->isChecked() ? "*" : "") + item->text().toStdString());
        EXPECT_EQ(items, c.items);
    }
    CSMPTEEdit* edit = MakeEdit();
    // The answer is prepared first because RunContextMenu takes it and applies the choice before
    // it returns. The number 5 is the entry's result, not its place: Frames stands third in the
    // list.
    CResponder::Instance().ScriptResult(5);  // "&Frames"
    edit->RunContextMenu(QPoint(-1, -1));
    EXPECT_EQ(edit->GetDisplayMode(), CSMPTEEdit::FRAMES);
}

TEST_F(SMPTEEditTest, ClicksPlaceTheCaretAndTheWheelSteps)
{
    CSMPTEEdit* edit = MakeEdit();
    window->show();
    EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
    edit->SetFrameRate(SMPTETimestamp::Fps25);
    edit->SetCaret(10);
    // An angle of 120 is one notch of the wheel. With the caret on the units of the frames, that
    // is a step of one frame.
    QWheelEvent up(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &up);
    EXPECT_EQ(edit->GetFrameCount(), 1u);
    // A click on the first separator puts the caret on the digit before it.
    int x = 0;
    // Looks for the pixel where character 2, the first colon, begins, so the test does not depend
    // on the width of the font.
    while (edit->HitTest(x) < 2)
        ++x;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x + 1, 10));
    EXPECT_EQ(edit->GetCaret(), 1);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, 10));
    EXPECT_EQ(edit->GetCaret(), 10);  // beyond the text: the last digit
}

// Read-only blocks editing, caret moves, selection, the overwrite toggle and the wheel, and
// refused keys do not beep. The context menu stays usable.
TEST_F(SMPTEEditTest, ReadOnlyEditIgnoresKeysClicksAndTheWheel)
{
    CSMPTEEdit* edit = MakeEdit();
    // The second edit holds the focus later, so that a click on the read-only one could be seen to
    // take it.
    CSMPTEEdit* other = MakeEdit();
    edit->SetFrameRate(SMPTETimestamp::Fps25);
    edit->SetSampleRate(48000);
    edit->SetValue(1000000);
    ShowActive();
    edit->setFocus();
    edit->SetReadOnly(true);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case keys[] = {
        {Qt::Key_5, Qt::NoModifier},          {Qt::Key_5, Qt::KeypadModifier},   {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Down, Qt::NoModifier},       {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Home, Qt::ShiftModifier},
        {Qt::Key_End, Qt::NoModifier},        {Qt::Key_Insert, Qt::NoModifier},  {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},     {Qt::Key_X, Qt::NoModifier},       {Qt::Key_Q, Qt::NoModifier},
    };
    // Runs once in a time mode and once in a count mode, since the two handle the caret and the
    // keys differently.
    for (int mode : {CSMPTEEdit::TIMECODE, CSMPTEEdit::SAMPLES}) {
        edit->SetDisplayMode(mode);
        edit->SetCaret(2);
        const std::string before = Text(*edit);
        for (const Case& c : keys) {
            const std::unique_ptr<char[]> keyName(QTest::toString(c.key));  // the caller frees it
            SCOPED_TRACE(keyName.get());
            const int beeps = MessageBeepCount();
            QTest::keyClick(edit, c.key, c.modifiers);
            EXPECT_EQ(Text(*edit), before);
            EXPECT_EQ(edit->GetCaret(), 2);
            EXPECT_FALSE(edit->HasSelection());
            EXPECT_FALSE(edit->IsOverwrite());
            EXPECT_EQ(MessageBeepCount(), beeps);
        }
    }
    QWheelEvent up(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &up);
    EXPECT_EQ(edit->GetValue(), 1000000);

    // A click neither takes the focus nor moves the caret or starts a selection.
    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_FALSE(edit->HasSelection());

    // The menu still switches the unit.
    CResponder::Instance().ScriptResult(5);  // "&Frames"
    edit->RunContextMenu(QPoint(-1, -1));
    EXPECT_EQ(edit->GetDisplayMode(), CSMPTEEdit::FRAMES);

    // Writable again, the same keys and clicks work.
    edit->SetReadOnly(false);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(edit->hasFocus());
    // The menu left the edit in frames mode with one second at 25 fps, so the text is "25". The
    // click near the left edge puts the caret before the 2, and Up adds one frame to make 26.
    EXPECT_EQ(edit->GetCaret(), 0);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetFrameCount(), 26u);
}

TEST_F(SMPTEEditTest, OverwriteCaretIsAsWideAsTheCharacterAtIt)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetSampleRate(48000);
    edit->SetDisplayMode(CSMPTEEdit::SAMPLES);
    edit->SetSamples(1234);
    ASSERT_EQ(Text(*edit), "1,234");
    ShowActive();
    edit->setFocus();
    const int digitWidth = edit->fontMetrics().horizontalAdvance(QChar('2'));
    const int commaWidth = edit->fontMetrics().horizontalAdvance(QChar(','));
    struct Case {
        bool overwrite;
        int caret;
        int width;
    };
    // In "1,234" position 1 is the comma, 2 the digit 2, and 5 the end. No character stands at the
    // end, so even in overwrite mode the caret is one pixel wide there.
    const Case cases[] = {{false, 2, 1}, {true, 2, digitWidth}, {true, 1, commaWidth}, {true, 5, 1}, {false, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overwrite << " at " << c.caret);
        // Insert toggles, so it is pressed only when the mode differs from the one the row wants.
        if (edit->IsOverwrite() != c.overwrite)
            QTest::keyClick(edit, Qt::Key_Insert);
        ASSERT_EQ(edit->IsOverwrite(), c.overwrite);
        edit->SetCaret(c.caret);
        const QRect caret = edit->CaretRect();
        EXPECT_EQ(caret.width(), c.width);
        EXPECT_EQ(edit->HitTest(caret.left()), c.caret);
        EXPECT_EQ(caret.height(), edit->height() - 4);
    }
    // Overwriting keeps the caret in place and the block caret follows it.
    QTest::keyClick(edit, Qt::Key_Insert);
    ASSERT_TRUE(edit->IsOverwrite());
    edit->SetCaret(2);
    QTest::keyClick(edit, Qt::Key_9);
    EXPECT_EQ(Text(*edit), "1,934");
    // The caret now covers a digit other than the 2 that was measured, so this relies on a font
    // whose digits are all equally wide.
    EXPECT_EQ(edit->CaretRect().width(), digitWidth);
    // The time modes highlight a digit and draw no caret.
    edit->SetDisplayMode(CSMPTEEdit::TIMECODE);
    EXPECT_TRUE(edit->CaretRect().isEmpty());
}

TEST_F(SMPTEEditTest, CursorIsTheArrowWhileTheMenuShows)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetSampleRate(48000);
    edit->SetDisplayMode(CSMPTEEdit::SAMPLES);
    window->show();
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
    // A shape the edit is not expected to show, so the check below fails if the hook never runs.
    Qt::CursorShape during = Qt::BlankCursor;
    CResponder::Instance().SetHook([&](const Question&) {
        during = edit->cursor().shape();
        // Result 0 closes the menu without a choice, so the edit stays in samples mode and its
        // I-beam can be expected back.
        return std::optional<Answer>(Answer{0, {}, {}});
    });
    edit->RunContextMenu(QPoint(-1, -1));
    // The hook refers to local variables of this test, while the responder outlives it, so the
    // hook must be removed before the test ends.
    CResponder::Instance().SetHook(nullptr);
    EXPECT_EQ(during, Qt::ArrowCursor);
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
}

// The display mode spreads to the linked edits whoever changes it, and each edit whose mode
// changed sends one notice. The frame rate set on a linked edit reaches the other linked one but
// not the unlinked one, which keeps 23.976.
TEST_F(SMPTEEditTest, LinkedEditsShareTheirUnitAndTellTheirParents)
{
    CSMPTEEdit* first = MakeEdit(true);
    CSMPTEEdit* second = MakeEdit(true);
    CSMPTEEdit* alone = MakeEdit(false);
    int notices[3] = {};
    CSMPTEEdit* edits[3] = {first, second, alone};
    for (int index = 0; index < 3; ++index)
        QObject::connect(edits[index], &CSMPTEEdit::DisplayModeChanged, [&notices, index] { ++notices[index]; });
    first->SetFrameRate(SMPTETimestamp::Fps25);
    EXPECT_EQ(second->GetFrameRate(), SMPTETimestamp::Fps25);
    alone->SetDisplayMode(CSMPTEEdit::FRAMES);  // an unlinked edit still switches the linked ones
    EXPECT_EQ(first->GetDisplayMode(), CSMPTEEdit::FRAMES);
    EXPECT_EQ(second->GetDisplayMode(), CSMPTEEdit::FRAMES);
    EXPECT_EQ(notices[0], 1);
    EXPECT_EQ(notices[1], 1);
    EXPECT_EQ(notices[2], 1);
    // A new linked edit starts with the shared settings.
    CSMPTEEdit third(true);
    EXPECT_EQ(third.GetDisplayMode(), CSMPTEEdit::FRAMES);
    EXPECT_EQ(third.GetFrameRate(), SMPTETimestamp::Fps25);
    EXPECT_EQ(alone->GetFrameRate(), SMPTETimestamp::Fps23_976);
}

TEST_F(SMPTEEditTest, LongPositionsAndLowRates)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetSampleRate(192000);
    edit->SetDisplayMode(CSMPTEEdit::SAMPLES);
    // One millisecond short of 24 hours: 86,399.999 s * 192,000 = 16,588,799,808 samples. That is
    // more than 32 bits hold, so the count and the text parsing must both be 64 bits wide.
    edit->SetValue(86399999000);
    EXPECT_EQ(edit->GetSampleCount(), 16588799808ull);
    EXPECT_EQ(Text(*edit), "16,588,799,808");
    EXPECT_TRUE(edit->SetText("16,588,799,808"));
    EXPECT_EQ(edit->GetSampleCount(), 16588799808ull);
    edit->SetDisplayMode(CSMPTEEdit::ACCESS_UNITS);
    EXPECT_EQ(edit->GetSamplesPerAccessUnit(), 160u);
    // 16,588,799,808 / 160 is 103,679,998.8; the unit that has begun counts, so the fraction is
    // dropped.
    EXPECT_EQ(edit->GetAccessUnit(), 103679998);

    // 32 kHz has no access units.
    CSMPTEEdit low;
    low.SetSampleRate(32000);
    low.SetValue(1000000);
    EXPECT_EQ(low.GetSamplesPerAccessUnit(), 0u);
    EXPECT_EQ(low.GetAccessUnit(), 0);
    // With no samples per access unit there is nothing to convert by. The call is refused and the
    // value stays at one second, as the 32,000 samples below show.
    EXPECT_FALSE(low.SetAccessUnit(5, false));
    EXPECT_EQ(low.GetSampleCount(), 32000u);
}

TEST_F(SMPTEEditTest, HelpListsTheOtherUnits)
{
    CSMPTEEdit* edit = MakeEdit();
    edit->SetFrameRate(SMPTETimestamp::Fps25);
    edit->SetSampleRate(48000);
    edit->SetValue(1000000);
    Util::String text;
    EXPECT_EQ(edit->GetHelpText(QPoint(), text), 1);
    // The edit is in timecode mode, so timecode is the unit left out of the list. One second gives
    // 48,000 / 40 = 1,200 access units and 25 frames.
    EXPECT_EQ(text, SMPTETimestamp::GetFrameRateName(SMPTETimestamp::Fps25) +
                        " Fs=48000\nwall-clock: 00:00:01.000\naccess unit: 1,200\nsample: 48,000\nframe: 25\n"
                        "sample offset: 0.000000");
}

TEST_F(SMPTEEditTest, LooksRight)
{
    MakeEdit()->SetValue(3723000000);
    window->show();
    EXPECT_TRUE(UiCheck::LooksRight(*window));
}

}  // namespace
