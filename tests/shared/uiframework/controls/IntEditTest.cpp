/*
 * Exercises CIntEdit, a whole number with a spin button, and CHMSEdit, a time held in microseconds
 * and split over three edits that each have their own spin. A value goes in through SetValue, as
 * text or by a spin signal, and comes out as displayed text, as GetValue's result or as the reply
 * to a window message. A step that cannot be made in full shows by its beep, so the spin tests
 * compare the beep counter before and after. The speed-up of a held spin is judged by a hand-moved
 * clock, which must be in place before Press so that press and steps are timed alike.
 */
#include "shared/uiframework/UiTestApp.h"

#include "platform/Clock.h"
#include "uiframework/controls/HMSEdit.h"
#include "uiframework/controls/IntEdit.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/WindowUtil.h"

#include "uicheck/WindowCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cstdint>
#include <memory>
#include <vector>

using namespace MFCUtil;

namespace {

class NumberFieldsTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::UiTest::SetUp();
        parent = std::make_unique<QWidget>();
        parent->resize(400, 120);
        // Both controls become children of parent, which deletes them with itself. The raw
        // pointers are never deleted here, and they dangle once TearDown has reset parent.
        integer = new CIntEdit;
        integer->Create(QRect(10, 10, 160, 24), parent.get(), 200);
        time = new CHMSEdit;
        time->Create(QRect(10, 50, 240, 24), parent.get(), 201);
    }
    void TearDown() override
    {
        // The widgets go before the base class tears down, the reverse of the order in SetUp.
        parent.reset();
        UiTest::UiTest::TearDown();
    }

    // Runs the action and answers how many times it beeped.
    template <class Action>
    static int BeepsOf(Action action)
    {
        // The counter is a running total that earlier steps of a test may have raised, so only the
        // difference belongs to this action.
        const int before = MessageBeepCount();
        action();
        return MessageBeepCount() - before;
    }

    std::string Fields() const
    {
        return (time->GetEdit(0)->text() + "|" + time->GetEdit(1)->text() + "|" + time->GetEdit(2)->text())
            .toStdString();
    }

    std::unique_ptr<QWidget> parent;
    CIntEdit* integer = nullptr;
    CHMSEdit* time = nullptr;
};

// SetValue rounds up to a multiple of the step and shows the result even when it lies outside the
// limits; GetValue is what applies the limits. With step 5 and maximum 100, 101 is shown as "105"
// but cannot be read.
TEST_F(NumberFieldsTest, IntegerValuesRoundToTheStepAndReadBackWithinTheLimits)
{
    struct Case {
        int step;
        std::int64_t minimum, maximum;
        std::int64_t set;
        const char* shown;
        bool readable;
        std::int64_t read;
    };
    // The rows with INT64_MAX check that rounding up does not overflow. For step 3 the next
    // multiple would be INT64_MAX + 2, which 64 bits cannot hold, so the edit takes the largest
    // multiple that fits, INT64_MAX - 1.
    const Case cases[] = {
        {1, 0, INT64_MAX, 1234567, "1,234,567", true, 1234567},
        {1, 0, INT64_MAX, -5, "-5", false, 0},  // below the minimum
        {5, 0, 100, 12, "15", true, 15},
        {5, 0, 100, 101, "105", false, 0},
        {3, -100, 100, -4, "-3", true, -3},  // up, also below zero
        {3, -100, 100, -3, "-3", true, -3},  // a multiple stays a multiple
        {3, 0, INT64_MAX, INT64_MAX, "9,223,372,036,854,775,806", true, INT64_MAX - 1},
        {10, 0, INT64_MAX, INT64_MAX, "9,223,372,036,854,775,800", true, 9223372036854775800},
        {1, INT64_MIN, 0, INT64_MIN, "-9,223,372,036,854,775,808", true, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // Step and limits are set in each row before the value, because the rounding uses the step
        // in force when SetValue runs.
        ASSERT_TRUE(integer->SetStep(c.step));
        ASSERT_TRUE(integer->SetLimits(c.minimum, c.maximum));
        integer->SetValue(c.set);
        EXPECT_EQ(integer->GetText(), c.shown);
        std::int64_t read = 0;
        EXPECT_EQ(integer->GetValue(read), c.readable);
        if (c.readable) {
            EXPECT_EQ(read, c.read);
        }
    }
    EXPECT_FALSE(integer->SetStep(0));
    EXPECT_FALSE(integer->SetStep(-3));
    EXPECT_FALSE(integer->SetLimits(5, 4));
    // The last row left the step at 1, so reading 1 here shows that the refused 0 and -3 changed
    // nothing.
    EXPECT_EQ(integer->GetStep(), 1);
}

// One signal moves the value by delta times the step. A result beyond a limit ends on that limit
// and beeps: 10 with step 5 and delta -3 would be -5, so it becomes 0. Text that is no number
// stays as it is, also with a beep.
TEST_F(NumberFieldsTest, IntegerSpinStopsAtTheLimitsWithABeep)
{
    struct Case {
        const char* text;
        int step;
        int delta;
        const char* shown;
        int beeps;
    };
    const Case cases[] = {
        {"0", 1, -1, "0", 1},
        {"abc", 1, 1, "abc", 1},
        {"1,000", 1, 1, "1,001", 0},
        {"5", 1, 10000, "10,005", 0},  // held for more than four seconds
        {"95", 5, 2, "100", 1},       // 105 is beyond the maximum of 100
        {"10", 5, -3, "0", 1},
        {"50", 5, -3, "35", 0},
    };
    integer->SetLimits(0, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Two rows need the wide range: "1,000" is above 100 and would not read as a value, and 5
        // + 10,000 would be stopped at 100 instead of reaching 10,005.
        integer->SetLimits(0, c.delta == 10000 || std::string(c.text) == "1,000" ? INT64_MAX : 100);
        integer->SetStep(c.step);
        integer->SetText(c.text);
        EXPECT_EQ(BeepsOf([&] { emit integer->GetSpin()->DeltaPos(c.delta); }), c.beeps);
        EXPECT_EQ(integer->GetText(), c.shown);
    }
    // At the very top of the range the step lands on the maximum, never wraps.
    integer->SetLimits(0, INT64_MAX);
    integer->SetStep(1);
    integer->SetValue(INT64_MAX);
    // INT64_MAX + 10,000 does not fit in 64 bits, so the limit has to be checked without forming
    // that sum. The slot is called directly here, past the spin's signal.
    EXPECT_EQ(BeepsOf([&] { integer->OnDeltaPos(10000); }), 1);
    EXPECT_EQ(integer->GetText(), "9,223,372,036,854,775,807");
}

TEST_F(NumberFieldsTest, AHeldSpinStepsByTheAccelerationTableBySecondsHeld)
{
    Platform::ManualClock clock;
    // Declared after clock, so it is destroyed first and the replaced clock is no longer in use
    // when clock itself goes away.
    Platform::ScopedClock scoped(clock);
    integer->SetLimits(0, INT64_MAX);
    integer->SetValue(0);
    CSpinButtonCtrl* spin = integer->GetSpin();
    spin->Press();
    // Held for 0, 0.5, 1, 2, 3, 4 and 9 seconds: 1, 1, 10, 100, 1000, 10000, 10000.
    const struct {
        std::int64_t heldMicroseconds;
        const char* shown;
    } repeats[] = {{0, "1"},          {500000, "2"},       {1000000, "12"},     {2000000, "112"},
                   {3000000, "1,112"}, {4000000, "11,112"}, {9000000, "21,112"}};
    std::int64_t held = 0;
    for (const auto& repeat : repeats) {
        // Advance takes a difference while the table holds times since the press, so the time
        // already passed is subtracted: from 0.5 s to 1 s the clock moves 500,000 microseconds.
        clock.Advance(repeat.heldMicroseconds - held);
        held = repeat.heldMicroseconds;
        spin->Click(1);
        EXPECT_EQ(integer->GetText(), repeat.shown) << held;
    }
    // A new press starts again at one; the seconds field accelerates the same way.
    spin->Press();
    spin->Click(-1);
    EXPECT_EQ(integer->GetText(), "21,111");
    time->SetValue(0);
    time->GetSpin(2)->Press();
    clock.Advance(2000000);
    time->GetSpin(2)->Click(1);
    // Two seconds held gives a step of 100, and one unit of the seconds field is a millisecond,
    // hence 0.100 s.
    EXPECT_EQ(Fields(), "0|00|00.100");
}

// The up button held down with the mouse: Qt repeats it on its own timer, and
// each repeat steps by the time held since the press, 0.25 s more each repeat
// here (the clock the steps are judged by is moved by hand).
TEST_F(NumberFieldsTest, HoldingTheRealUpButtonSpeedsUpAndANewPressStartsSlow)
{
    Platform::ManualClock clock;
    Platform::ScopedClock scoped(clock);
    parent->show();
    integer->SetLimits(0, INT64_MAX);
    integer->SetValue(0);
    CSpinButtonCtrl* spin = integer->GetSpin();
    QToolButton* up = nullptr;
    for (QToolButton* button : spin->findChildren<QToolButton*>())
        if (button->arrowType() == Qt::UpArrow)
            up = button;
    ASSERT_NE(up, nullptr);
    std::vector<int> steps;
    QObject::connect(spin, &CSpinButtonCtrl::DeltaPos, [&steps](int step) { steps.push_back(step); });

    QTest::mousePress(up, Qt::LeftButton);
    for (std::size_t repeats = 1; repeats <= 17; ++repeats) {
        // Waits in real time for Qt's repeat timer. The clock moves only after a step has arrived,
        // so step n is judged at (n - 1) * 0.25 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() >= repeats; }, 30000)) << repeats;
        clock.Advance(250000);
    }
    QTest::mouseRelease(up, Qt::LeftButton);
    // Held 0 to 0.75 s: 1; from 1 s: 10; from 2 s: 100; from 3 s: 1000; from 4 s: 10000.
    const std::vector<int> expected = {1, 1, 1, 1, 10, 10, 10, 10, 100, 100, 100, 100, 1000, 1000, 1000, 1000,
                                       10000, 10000};
    EXPECT_EQ(steps, expected);

    steps.clear();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(steps, std::vector<int>{1}) << "a new press starts again at one";
}

// Seen from outside, the edit and its spin act as one control: window messages sent to the
// CIntEdit reach the inner edit, and focus and the enabled state are passed down to the children.
TEST_F(NumberFieldsTest, IntegerEditAnswersAsOneEdit)
{
    int changes = 0;
    QObject::connect(integer, &CIntEdit::Changed, [&changes] { ++changes; });
    EXPECT_EQ(SendMessage(integer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("4,096")), 1);
    EXPECT_EQ(integer->GetEdit()->text(), "4,096");
    EXPECT_EQ(changes, 1);
    char buffer[4];
    // Four bytes hold three characters and the closing null, so "4,096" is cut to "4,0" and the
    // reply counts the three copied characters.
    EXPECT_EQ(SendMessage(integer, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_STREQ(buffer, "4,0");
    EXPECT_EQ(SendMessage(integer, WM_GETTEXTLENGTH), 5);
    EXPECT_EQ(GetControlId(integer->GetEdit()), 1000);
    EXPECT_EQ(GetControlId(integer->GetSpin()), 1001);
    EXPECT_EQ(GetControlId(integer), 200);

    parent->show();
    integer->setFocus();
    // Asking the window for its focus widget works even when the window is not the active one,
    // unlike hasFocus.
    EXPECT_EQ(parent->focusWidget(), integer->GetEdit());
    integer->setEnabled(false);
    EXPECT_FALSE(integer->GetEdit()->isEnabled());
    EXPECT_FALSE(integer->GetSpin()->isEnabled());
}

// Microseconds are rounded to the nearest millisecond before the maximum is applied.
// 86,399,999,500 would round to 24:00:00.000, which the fields cannot show, so it ends on
// 23:59:59.999.
TEST_F(NumberFieldsTest, TimeValuesShowInWholeMillisecondsUpToTheMaximum)
{
    struct Case {
        std::uint64_t microseconds;
        const char* fields;
    };
    const Case cases[] = {
        {((1 * 60 + 2) * 60) * 1000000ULL + 3250000, "1|02|03.250"},
        {1499, "0|00|00.001"},
        {499, "0|00|00.000"},
        {90000000000ULL, "23|59|59.999"},  // 25 hours: the maximum
        {86399999500ULL, "23|59|59.999"},  // rounds up onto the maximum
        {UINT64_MAX, "23|59|59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        time->SetValue(c.microseconds);
        EXPECT_EQ(Fields(), c.fields);
    }
    // The last row left the maximum in the fields, so the value is set afresh. In the joined text
    // the hours have no leading zero, which makes it 11 characters long.
    time->SetValue(((1 * 60 + 2) * 60) * 1000000ULL + 3250000);
    char buffer[32];
    EXPECT_EQ(SendMessage(time, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 11);
    EXPECT_STREQ(buffer, "1:02:03.250");
    EXPECT_EQ(SendMessage(time, WM_GETTEXTLENGTH), 11);
    std::uint64_t value = 0;
    ASSERT_TRUE(time->GetValue(value));
    EXPECT_EQ(value, 3723250000ULL);
}

TEST_F(NumberFieldsTest, TimeTextIsReadOnlyWhenItHasThreeGoodParts)
{
    struct Case {
        const char* text;
        const char* fields;
    };
    const Case cases[] = {
        {"1:30", "5|05|05.000"},           // two parts: nothing changes
        {"1:2:x", "5|05|05.000"},
        {"1:2:-1", "5|05|05.000"},         // negative seconds
        {"0:90:0", "1|30|00.000"},         // minutes carry into the hours
        {"2:3:4.5678", "2|03|04.568"},
        {"-1:0:0", "23|59|59.999"},        // a negative total lands on the maximum
        {"0:0:1e300", "23|59|59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        time->SetText("5:05:05");
        // The reply is 0 for texts that are taken as well as for those that are not, so only the
        // fields tell the outcome. Each row starts from 5:05:05, which no row gives as its result
        // unless the text was ignored.
        EXPECT_EQ(SendMessage(time, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text)), 0);
        EXPECT_EQ(Fields(), c.fields);
    }
}

// A spin works on the whole time and not on its field alone, so steps carry and borrow:
// 1:59:59.999 plus a millisecond is 2:00:00.000. If one field has no valid value, such as 60
// seconds, the step beeps and leaves all three texts alone.
TEST_F(NumberFieldsTest, TimeFieldsReadAndSpinPerPart)
{
    struct Case {
        const char* hours;
        const char* minutes;
        const char* seconds;
        int field;
        int delta;
        const char* fields;
        int beeps;
    };
    const Case cases[] = {
        {"0", "00", "30.000", CHMSEdit::MINUTES, -1, "0|00|00.000", 1},
        {"0", "00", "60", CHMSEdit::SECONDS, 1, "0|00|60", 1},  // no value: text kept
        {"0", "60", "00", CHMSEdit::HOURS, 1, "0|60|00", 1},
        {"", "00", "00", CHMSEdit::HOURS, 1, "|00|00", 1},
        {"1", "59", "59.999", CHMSEdit::SECONDS, 1, "2|00|00.000", 0},
        {"1", "00", "00.000", CHMSEdit::SECONDS, -10000, "0|59|50.000", 0},
        {"23", "00", "00.000", CHMSEdit::HOURS, 1, "23|59|59.999", 1},
        {"0", "05", "00.5", CHMSEdit::MINUTES, 1, "0|06|00.500", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.minutes << ":" << c.seconds);
        time->GetEdit(0)->setText(c.hours);
        time->GetEdit(1)->setText(c.minutes);
        time->GetEdit(2)->setText(c.seconds);
        EXPECT_EQ(BeepsOf([&] { emit time->GetSpin(c.field)->DeltaPos(c.delta); }), c.beeps);
        EXPECT_EQ(Fields(), c.fields);
    }
    // A raised minimum is where a step down ends.
    ASSERT_TRUE(time->SetLimits(60000000, 86399999999ULL));
    // 90 s less one minute is 30 s, below the minimum of 60 s, so the step ends on 0:01:00.000 and
    // beeps.
    time->SetValue(90000000);
    EXPECT_EQ(BeepsOf([&] { time->OnDeltaPos(CHMSEdit::MINUTES, -1); }), 1);
    EXPECT_EQ(Fields(), "0|01|00.000");
}

TEST_F(NumberFieldsTest, TimeEditHelpNamesTheFieldUnderThePoint)
{
    parent->show();
    struct Case {
        QWidget* control;
        const char* text;
        int answer;
    };
    const Case cases[] = {
        {time->GetEdit(0), "Hours", 1},   {time->GetSpin(0), "Hours", 1},
        {time->GetSpin(1), "Minutes", 2}, {time->GetEdit(2), "Seconds", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Util::String text = "unchanged";
        QWidget* window = nullptr;
        // The point is in the coordinates of the time edit, as is the geometry of its children.
        // The answer is the field's index plus one; 0 means no field, and then text and window
        // keep what they held.
        EXPECT_EQ(time->GetHelpText(c.control->geometry().center(), text, window), c.answer);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(window, c.control);
    }
    Util::String text = "unchanged";
    QWidget* window = nullptr;
    EXPECT_EQ(time->GetHelpText(QPoint(-5, -5), text, window), 0);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(window, nullptr);
}

TEST_F(NumberFieldsTest, TimeEditAnswersAsOneEdit)
{
    int changes = 0;
    QObject::connect(time, &CHMSEdit::Changed, [&changes] { ++changes; });
    time->SetValue(61000000);
    // Only a lower bound, so the test does not depend on how many notices a single SetValue sends.
    EXPECT_GE(changes, 1);
    for (int field = 0; field < 3; ++field) {
        EXPECT_EQ(GetControlId(time->GetEdit(field)), field + 1);
        EXPECT_EQ(GetControlId(time->GetSpin(field)), field + 4);
    }
    // Hours and minutes take digits only.
    parent->show();
    time->GetEdit(0)->clear();
    time->GetEdit(0)->setFocus();
    QTest::keyClicks(time->GetEdit(0), "1a-2");
    EXPECT_EQ(time->GetEdit(0)->text(), "12");
    time->setFocus();
    EXPECT_EQ(parent->focusWidget(), time->GetEdit(0));
    time->setEnabled(false);
    for (int field = 0; field < 3; ++field) {
        EXPECT_FALSE(time->GetEdit(field)->isEnabled());
        EXPECT_FALSE(time->GetSpin(field)->isEnabled());
    }
}

TEST_F(NumberFieldsTest, LookRight)
{
    integer->SetValue(1234567);
    time->SetValue(3723250000ULL);
    parent->show();
    EXPECT_TRUE(UiCheck::LooksRight(*parent));
}

}  // namespace
