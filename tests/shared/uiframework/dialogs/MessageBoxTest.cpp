/*
 * Checks the modal message boxes, their remembering variant and the error stream that turns
 * reports into boxes. A test queues a scripted answer in the shared CResponder, runs the box with
 * DoModal, and then reads the result, the box's controls or the responder's list of asked
 * questions. The script has to be queued before the box runs, because DoModal returns only once
 * the box is answered. Remembered answers are stored by caption and outlast a box, so those tests
 * use distinct captions, and one starts a second process to read an answer back.
 */
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/MessageBoxErrorStream.h"

#include "foundation/Settings.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include "shared/uiframework/UiTestApp.h"
#include "uicheck/WindowCheck.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace MFCUtil;

class MessageBoxTest : public ::UiTest::UiTest {
protected:
    // Runs the box modally; the fill acts on it as a user would, then the
    // answer is pressed (a number that is no button only closes the box).
    static int Answer(CMessageBox& box, int answer, std::function<void(CMessageBox&)> fill = {})
    {
        // The script keeps its own copy of the fill, which may be empty. The cast holds because
        // the window being scripted is the very box run below.
        CResponder::Instance().ScriptDialog(answer, [fill](QWidget* window) {
            if (fill)
                fill(*static_cast<CMessageBox*>(window));
        });
        return box.DoModal();
    }
};

// Gives "text=id" for each button in the box's order, such as "&Yes=6", so one comparison covers
// label, access key, id and order.
std::vector<std::string> ButtonTexts(const CMessageBox& box)
{
    std::vector<std::string> texts;
    for (const CMessageBox::CButtonInfo& button : box.GetButtons())
        texts.push_back(button.text + "=" + std::to_string(button.id));
    return texts;
}

TEST_F(MessageBoxTest, EachTypeHasItsButtons)
{
    using Texts = std::vector<std::string>;
    // The types 6, 10 and 15 name no button set and give a box without buttons, while MB_HELP adds
    // its button after those of the set. Access keys must differ within a box: beside "Yes to
    // &All" the last letter in "No to A&ll" is used, but without it "No to &All" is free to take
    // A.
    const struct {
        unsigned type;
        Texts buttons;
    } cases[] = {
        {MB_OK, {"OK=1"}},
        {MB_OKCANCEL, {"OK=1", "Cancel=2"}},
        {MB_ABORTRETRYIGNORE, {"&Abort=3", "&Retry=4", "&Ignore=5"}},
        {MB_YESNOCANCEL, {"&Yes=6", "&No=7", "Cancel=2"}},
        {MB_YESNO, {"&Yes=6", "&No=7"}},
        {MB_RETRYCANCEL, {"&Retry=4", "Cancel=2"}},
        {6, {}},
        {MB_YESNOTOALL, {"&Yes=6", "Yes to &All=14", "&No=7", "No to A&ll=15"}},
        {MB_YESNOTOALLCANCEL, {"&Yes=6", "Yes to &All=14", "&No=7", "No to A&ll=15", "Cancel=2"}},
        {MB_YESNONOTOALL, {"&Yes=6", "&No=7", "No to &All=15"}},
        {10, {}},
        {15, {}},
        {MB_OK | MB_HELP, {"OK=1", "&Help=9"}},
    };
    for (const auto& test : cases) {
        CMessageBox box("Text", "Caption", test.type);
        EXPECT_EQ(ButtonTexts(box), test.buttons) << test.type;
    }
}

TEST_F(MessageBoxTest, IconFollowsTheTypeOrTheChoice)
{
    // An icon named in the type wins. Without one, MB_YESNO and MB_YESNOCANCEL take the question
    // mark and the other sets listed here, even MB_YESNOTOALL, the exclamation mark. Icon bits
    // that match no icon, as in 0x50, give no icon rather than the default one.
    const struct {
        unsigned type;
        std::optional<SystemIcon> icon;
    } cases[] = {
        {MB_OK | MB_ICONHAND, SystemIcon::Hand},
        {MB_OK | MB_ICONQUESTION, SystemIcon::Question},
        {MB_OK | MB_ICONEXCLAMATION, SystemIcon::Exclamation},
        {MB_OK | MB_ICONASTERISK, SystemIcon::Asterisk},
        {MB_YESNO, SystemIcon::Question},
        {MB_YESNOCANCEL, SystemIcon::Question},
        {MB_OK, SystemIcon::Exclamation},
        {MB_YESNOTOALL, SystemIcon::Exclamation},
        {MB_OK | 0x50, std::nullopt},
    };
    for (const auto& test : cases) {
        CMessageBox box("Text", "Caption", test.type);
        if (!test.icon) {
            EXPECT_EQ(box.GetIcon(), nullptr) << test.type;
            continue;
        }
        ASSERT_NE(box.GetIcon(), nullptr) << test.type;
        // Equal cache keys mean that both handles share the same image data, so no pixels need
        // comparing.
        EXPECT_EQ(box.GetIcon()->GetHandle().cacheKey(), GetSystemIcon(*test.icon).GetHandle().cacheKey()) << test.type;
    }
}

TEST_F(MessageBoxTest, EscapeAndCloseAnswerOnlyWhereTheBoxAllowsIt)
{
    constexpr int stillOpen = 99;  // the scripted answer that ends a box left open
    // Escape answers Cancel where there is such a button, else No for MB_YESNO and OK for MB_OK.
    // The Close command is stricter and works only with a Cancel button. Type 6 has nothing to
    // answer with, so both leave it open.
    const struct {
        unsigned type;
        bool escape;  // else the Close command
        int answer;
    } cases[] = {
        {MB_YESNO, true, IDNO},        {MB_YESNO, false, stillOpen},
        {MB_YESNOCANCEL, true, IDCANCEL}, {MB_YESNOCANCEL, false, IDCANCEL},
        {MB_OK, true, IDOK},            {MB_OK, false, stillOpen},
        {MB_OKCANCEL, true, IDCANCEL},  {MB_OKCANCEL, false, IDCANCEL},
        {6, true, stillOpen},           {6, false, stillOpen},
    };
    for (const auto& test : cases) {
        CMessageBox box("Text", "Caption", test.type);
        // The value 99 is no button's id, so getting it back proves that the key or the Close
        // command did not end the box. Any other result came from the box itself.
        const int answer = Answer(box, stillOpen, [&](CMessageBox& shown) {
            if (test.escape)
                QTest::keyClick(&shown, Qt::Key_Escape);
            else
                shown.close();
        });
        EXPECT_EQ(answer, test.answer) << test.type << (test.escape ? " escape" : " close");
        const bool closeButton = box.windowFlags().testFlag(Qt::WindowCloseButtonHint);
        // The title bar must offer its close button exactly where Close would work, that is, where
        // a Cancel button exists.
        EXPECT_EQ(closeButton, box.GetButtonWidget(IDCANCEL) != nullptr) << test.type;
    }
}

TEST_F(MessageBoxTest, AButtonsLetterAnswersWithoutAlt)
{
    constexpr int stillOpen = 99;
    // The letter is the one marked in the button's text: A picks "No to &All" in MB_YESNONOTOALL.
    // A letter no button has does nothing, and neither does a matching letter pressed with Ctrl.
    const struct {
        unsigned type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int answer;
    } cases[] = {
        {MB_YESNO, Qt::Key_Y, Qt::NoModifier, IDYES},
        {MB_YESNO, Qt::Key_N, Qt::NoModifier, IDNO},
        {MB_YESNO, Qt::Key_Q, Qt::NoModifier, stillOpen},
        {MB_YESNONOTOALL, Qt::Key_A, Qt::NoModifier, IDNOTOALL},
        {MB_YESNOCANCEL, Qt::Key_Y, Qt::ControlModifier, stillOpen},
    };
    for (const auto& test : cases) {
        CMessageBox box("Text", "Caption", test.type);
        const int answer = Answer(box, stillOpen, [&](CMessageBox& shown) {
            QTest::keyClick(&shown, test.key, test.modifiers);
        });
        EXPECT_EQ(answer, test.answer) << test.type << " key " << test.key << " modifiers " << test.modifiers;
    }
}

// What a user sees once the box is up: the icon, the text, every button and
// (for the remembering box) the check box, each shown inside the box and
// clear of the others.
TEST_F(MessageBoxTest, ShownBoxShowsEveryControl)
{
    // The counts follow from the buttons: MB_YESNOTOALLCANCEL has five, which with icon, text and
    // check box makes 8. The last case has text, OK and check box, which makes 3.
    const struct {
        unsigned type;
        bool remind;
        int controls;  // icon + text + buttons (+ check box)
    } cases[] = {
        {MB_OK, false, 3},
        {MB_YESNOCANCEL | MB_ICONHAND, false, 5},
        {MB_YESNOTOALLCANCEL, true, 8},
        {MB_OK | 0x70, true, 3},  // no icon
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.type);
        std::unique_ptr<CMessageBox> box(test.remind ? new CMessageBoxNoRemind("Text of the box", "Caption", test.type, 0)
                                                     : new CMessageBox("Text of the box", "Caption", test.type));
        // Filled while the box is up, since the controls count as visible only then, and compared
        // after it has closed.
        std::vector<QRect> shown;
        CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget* window) {
            EXPECT_TRUE(UiCheck::LooksRight(*window));
            // Only direct children are taken, because their geometry is in the box's own
            // coordinates. That of deeper widgets is relative to their parent and could not be
            // compared with the box or with each other.
            for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!child->isVisible())
                    continue;
                EXPECT_FALSE(child->size().isEmpty()) << child->metaObject()->className();
                EXPECT_TRUE(window->rect().contains(child->geometry())) << child->metaObject()->className();
                shown.push_back(child->geometry());
            }
        });
        box->DoModal();
        EXPECT_EQ(static_cast<int>(shown.size()), test.controls);
        // Starting j after i tests each pair once and keeps a control from being compared with
        // itself.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].intersects(shown[j])) << i << " " << j;
    }
}

TEST_F(MessageBoxTest, EnterAnswersWithTheFocusedOrDefaultButton)
{
    constexpr int stillOpen = 99;
    // A focused button takes precedence over the default one: with MB_YESNO the default is Yes,
    // yet Enter on a focused No answers No.
    const struct {
        unsigned type;
        int focus;  // a button to focus first, 0 for none
        int answer;
    } cases[] = {
        {MB_YESNO, 0, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
        {MB_YESNO, IDNO, IDNO},
        {MB_OKCANCEL, 0, IDOK},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, 0, IDRETRY},
        {6, 0, stillOpen},  // no buttons: nothing to answer with
    };
    for (const auto& test : cases) {
        CMessageBox box("Text", "Caption", test.type);
        const int answer = Answer(box, stillOpen, [&](CMessageBox& shown) {
            if (test.focus)
                shown.GetButtonWidget(test.focus)->setFocus();
            // With no buttons nothing may hold the focus, so the key then goes to the box itself.
            QTest::keyClick(shown.focusWidget() ? shown.focusWidget() : &shown, Qt::Key_Return);
        });
        EXPECT_EQ(answer, test.answer) << test.type;
    }
}

TEST_F(MessageBoxTest, DefaultAndCancelKeysGiveTheBoxesAnswers)
{
    // MB_DEFBUTTON3 counts positions, not ids: in MB_YESNOTOALLCANCEL the third button is No,
    // after Yes and Yes to All, so Enter gives IDNO. Escape ignores the default button and still
    // gives Cancel.
    const struct {
        unsigned type;
        int enter;
        int escape;
    } cases[] = {
        {MB_OK, IDOK, IDOK},
        {MB_OKCANCEL, IDOK, IDCANCEL},
        {MB_YESNO, IDYES, IDNO},  // Escape answers the box's refusal
        {MB_YESNO | MB_DEFBUTTON2, IDNO, IDNO},
        {MB_YESNOCANCEL, IDYES, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL, IDCANCEL},
        {MB_YESNOTOALLCANCEL | MB_DEFBUTTON3, IDNO, IDCANCEL},
    };
    for (const auto& test : cases) {
        // The remembering box must answer the same keys in the same way, although its check box is
        // one more control that can take the focus.
        for (bool remind : {false, true}) {
            // Makes a new box on each call. The return type is spelled out because the two
            // branches return pointers to different classes, from which none could be deduced.
            const auto make = [&]() -> std::unique_ptr<CDialogBase> {
                if (remind)
                    return std::make_unique<CMessageBoxNoRemind>("Text", "Keys", test.type, 0);
                return std::make_unique<CMessageBox>("Text", "Keys", test.type);
            };
            EXPECT_TRUE(UiCheck::KeysAnswer(make, test.enter, test.escape)) << test.type << (remind ? " remind" : "");
        }
    }
}

TEST_F(MessageBoxTest, LongTextWrapsAtAReadableWidth)
{
    // Eight copies make about 600 characters, far more than the 80 average character widths
    // allowed below, so the text has to wrap. The limits are in the font's measure to hold for
    // whatever font the test machine has.
    const std::string sentence = "The settings of the product could not be stored because the link was lost. ";
    std::string longText;
    for (int i = 0; i < 8; ++i)
        longText += sentence;
    // The second text also has line breaks of its own, so wrapping must work together with them.
    for (const std::string& text : {longText, longText + "\n\nSecond paragraph."}) {
        CMessageBox box(text.c_str(), "Caption", MB_OK);
        Answer(box, IDOK);
        const QFontMetrics metrics(box.font());
        EXPECT_LE(box.GetTextWidth(), metrics.averageCharWidth() * 80);
        // Margins and the icon beside the text, in the font's measure too.
        EXPECT_LT(box.width(), metrics.averageCharWidth() * 100);
        const QLabel* label = box.GetTextControl();
        EXPECT_TRUE(label->wordWrap());
        // Every wrapped line fits inside the label and the box.
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        EXPECT_LE(label->geometry().bottom(), box.height());
    }
    // A short text keeps its one line.
    CMessageBox shortBox("Short text.", "Caption", MB_OK);
    Answer(shortBox, IDOK);
    EXPECT_FALSE(shortBox.GetTextControl()->wordWrap());
    // Exactly one line of the font, with no spare height left from the wrapping case.
    EXPECT_EQ(shortBox.GetTextControl()->height(), QFontMetrics(shortBox.font()).height());
}

// A text broken into lines by its author keeps those lines: no word of them
// is left alone on a line of its own.
TEST_F(MessageBoxTest, LinesTheTextBreaksItselfStayWhole)
{
    const char* text = "No product connected to COM1 can be identified.\n\nHowever only Brisca series products, and "
                       "Kalvo series products running\nrecent firmware, will respond to the Identify operation.";
    CMessageBox box(text, "Connected Product", MB_OK | MB_ICONINFORMATION);
    Answer(box, IDOK);
    const QLabel* label = box.GetTextControl();
    EXPECT_FALSE(label->wordWrap());
    // Three line breaks make four lines, counting the empty one between the paragraphs. A fifth
    // would mean that the box had wrapped a line itself.
    EXPECT_EQ(label->height(), 4 * QFontMetrics(box.font()).height());
}

TEST_F(MessageBoxTest, SecondDefaultButtonIsTheDefaultAnswer)
{
    CMessageBox box("Text", "Caption", MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(box.DoModal(), IDNO);  // unattended: the default button
    EXPECT_TRUE(box.GetButtonWidget(IDNO)->isDefault());
    EXPECT_FALSE(box.GetButtonWidget(IDYES)->isDefault());
    // A box answered without a script is still recorded, so tests can count the boxes shown.
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].kind, Question::Kind::MessageBox);
    EXPECT_EQ(CResponder::Instance().Asked()[0].caption, "Caption");
}

TEST_F(MessageBoxTest, ShortTextTakesTheButtonsWidth)
{
    CMessageBox box("Hi", "Caption", MB_YESNO);
    Answer(box, IDYES);
    const QFontMetrics metrics(box.font());
    // Repeats the box's layout sums, multiplying before dividing to get the same rounding. With an
    // average character width of 7, a button is 7 * 60 / 4 = 105 wide and two with their gap are
    // 217. The icon takes 32 + 70 / 4 = 49, which leaves 168 for the text.
    const int buttonWidth = metrics.averageCharWidth() * 60 / 4;
    const int buttonsWidth = 2 * buttonWidth + metrics.averageCharWidth();
    const int iconSpace = 32 + metrics.averageCharWidth() * 10 / 4;
    // The text fills what the button row leaves beside the icon, but gets no less than 50 pixels.
    EXPECT_EQ(box.GetTextWidth(), std::max(buttonsWidth - iconSpace, 50));
    EXPECT_EQ(box.GetTextControl()->text(), "Hi");
}

TEST_F(MessageBoxTest, CopyTextFramesCaptionTextAndButtons)
{
    CMessageBox box("Text", "Title", MB_YESNO);
    // The access key marks are dropped, so "&Yes" is copied as "Yes", and three spaces follow each
    // button, the last one included.
    EXPECT_EQ(box.GetCopyText(), "---------------------------\nTitle\n---------------------------\nText\n"
                                 "---------------------------\nYes   No   \n---------------------------\n");
}

class RememberedAnswerTest : public MessageBoxTest {
protected:
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        // The child suite below inherits this set-up, so both program runs look for remembered
        // answers under the same program name.
        WinUtil::CStaticObject::SetProgramName("Configuration Program");
    }

    // Asks with the check box ticked (or not) and the given answer.
    static int Ask(const char* caption, unsigned type, unsigned flags, bool tick, int answer)
    {
        // The tick is set before the answer is given, since the answer is kept or dropped as the
        // box closes. The caption must have no remembered answer yet, or no box appears and this
        // script goes unused.
        CResponder::Instance().ScriptDialog(answer, [tick](QWidget* window) {
            static_cast<CMessageBoxNoRemind*>(window)->GetCheckBox()->setChecked(tick);
        });
        return MessageBoxNoRemind("Question?", caption, type, flags);
    }
};

TEST_F(RememberedAnswerTest, TickedAnswersAreRememberedUnlessExcluded)
{
    // The flags hold one bit for each answer that must not be remembered, at the position of its
    // id: 1u << IDYES is 1 << 6 = 64 and leaves No unaffected. Cancel is not remembered even when
    // ticked and not excluded. A remembered value of -1 means there is none. Each case has its own
    // caption, so that no answer carries over to the next.
    const struct {
        const char* caption;
        unsigned type;
        unsigned flags;
        bool tick;
        int answer;
        int remembered;
    } cases[] = {
        {"Ticked yes", MB_YESNO, 0, true, IDYES, IDYES},
        {"Unticked yes", MB_YESNO, 0, false, IDYES, -1},
        {"Ticked no", MB_YESNOCANCEL, 0, true, IDNO, IDNO},
        {"Ticked cancel", MB_YESNOCANCEL, 0, true, IDCANCEL, -1},
        {"Yes never remembered", MB_YESNO, 1u << IDYES, true, IDYES, -1},
        {"No still remembered", MB_YESNO, 1u << IDYES, true, IDNO, IDNO},
        {"Yes to all", MB_YESNOTOALL, 0, true, IDYESTOALL, IDYESTOALL},
        {"Notice", MB_OK, 0, true, IDOK, IDOK},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.caption);
        EXPECT_EQ(Ask(test.caption, test.type, test.flags, test.tick, test.answer), test.answer);
        EXPECT_EQ(CMessageBoxNoRemind::GetRememberedAnswer(test.caption), test.remembered);

        // Asks the same question again without a script. A remembered answer comes back with the
        // count unchanged, while a box that is shown raises it by one and is answered by its
        // default button.
        const size_t asked = CResponder::Instance().Asked().size();
        const int again = MessageBoxNoRemind("Question?", test.caption, test.type, test.flags);
        if (test.remembered != -1) {
            EXPECT_EQ(again, test.remembered);
            EXPECT_EQ(CResponder::Instance().Asked().size(), asked);  // not shown again
        } else {
            EXPECT_EQ(CResponder::Instance().Asked().size(), asked + 1);
        }
    }
}

TEST_F(RememberedAnswerTest, ExcludedAnswerIsDisabledWhileTicked)
{
    // Each flag starts as the opposite of what is expected, so the test also fails if the script
    // never runs.
    bool yesEnabledWhenTicked = true;
    bool yesEnabledWhenUnticked = false;
    bool noEnabledWhenTicked = false;
    CResponder::Instance().ScriptDialog(IDNO, [&](QWidget* window) {
        auto* box = static_cast<CMessageBoxNoRemind*>(window);
        EXPECT_EQ(box->GetCheckBox()->text(), "&Remember my decision (don't ask me again)");
        box->GetCheckBox()->setChecked(true);
        yesEnabledWhenTicked = box->GetButtonWidget(IDYES)->isEnabled();
        noEnabledWhenTicked = box->GetButtonWidget(IDNO)->isEnabled();
        // Unticking must give the button back, because a Yes that will not be remembered is
        // allowed.
        box->GetCheckBox()->setChecked(false);
        yesEnabledWhenUnticked = box->GetButtonWidget(IDYES)->isEnabled();
    });
    EXPECT_EQ(MessageBoxNoRemind("Question?", "Excluded yes", MB_YESNO, 1u << IDYES), IDNO);
    EXPECT_FALSE(yesEnabledWhenTicked);
    EXPECT_TRUE(noEnabledWhenTicked);
    EXPECT_TRUE(yesEnabledWhenUnticked);
}

// The second half of RememberedAcrossProgramRuns, run in a process of its own;
// a "Child" suite is not registered as a test by itself.
class RememberedAnswerChild : public RememberedAnswerTest {};

TEST_F(RememberedAnswerChild, SecondRunFindsTheAnswer)
{
    const char* firstSandbox = std::getenv("ORVANE_FIRST_RUN_SANDBOX");
    if (!firstSandbox)
        GTEST_SKIP() << "only run by RememberedAcrossProgramRuns";
    // Points this process at the first run's sandbox before anything is asked, replacing the value
    // it started with.
    setenv("ORVANE_SANDBOX", firstSandbox, 1);
    // The answer is No on purpose: an unattended MB_YESNO box would give its default, Yes, so No
    // can only come from the stored answer.
    EXPECT_EQ(MessageBoxNoRemind("Question?", "Across runs", MB_YESNO, 0), IDNO);
    EXPECT_TRUE(CResponder::Instance().Asked().empty());
}

TEST_F(RememberedAnswerTest, RememberedAcrossProgramRuns)
{
    // The first process is still running when the second one reads the answer, so it must be
    // stored by the time the question returns, not at program exit.
    EXPECT_EQ(Ask("Across runs", MB_YESNO, 0, true, IDNO), IDNO);

    QProcess secondRun;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sandbox travels under a name of its own, whose presence also tells the child test to run
    // instead of skipping itself.
    environment.insert("ORVANE_FIRST_RUN_SANDBOX", QString::fromLocal8Bit(std::getenv("ORVANE_SANDBOX")));
    secondRun.setProcessEnvironment(environment);
    // Starts this same test program again, limited to the one child test.
    secondRun.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=RememberedAnswerChild.SecondRunFindsTheAnswer"});
    ASSERT_TRUE(secondRun.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(secondRun.readAllStandardOutput());
    EXPECT_EQ(secondRun.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a run in which the test was skipped also ends with 0, but
    // reports no passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(MessageBoxTest, ReportsOnTheUserInterfaceThreadBecomeMessageBoxes)
{
    // The text is trimmed, its first letter made a capital and a full stop added unless it has
    // one; an empty text stays empty. Level 2 is counted as an error and level 1 as a warning,
    // both with the exclamation mark. Levels 0 and 3 get the information icon and are not counted.
    const struct {
        const char* text;
        int level;
        const char* shown;
        unsigned icon;
    } cases[] = {
        {"  value out of range ", 2, "Value out of range.", MB_ICONEXCLAMATION},
        {"careful", 1, "Careful.", MB_ICONEXCLAMATION},
        {"done.", 0, "Done.", MB_ICONINFORMATION},
        {"plain", 3, "Plain.", MB_ICONINFORMATION},
        {"", 2, "", MB_ICONEXCLAMATION},
    };
    // The application made it the user-interface thread's stream.
    Util::Stream& stream = Util::GetCurrentStream();
    ASSERT_EQ(&stream, &GetMessageBoxErrorStream());
    for (const auto& test : cases) {
        // Clears the questions of the previous case, so that exactly one box can be expected
        // below.
        CResponder::Instance().Reset();
        // The counts keep growing from case to case, so only the difference made by this report is
        // compared.
        const Util::ReportCounts before = Util::GetReportCounts();
        stream.Report(test.text, test.level);
        ASSERT_EQ(CResponder::Instance().Asked().size(), 1u) << test.text;
        const Question& box = CResponder::Instance().Asked()[0];
        EXPECT_EQ(ToLatin1(box.text), test.shown);
        // The type combines icon and button bits, and the masks let each part be checked by
        // itself.
        EXPECT_EQ(box.type & MB_ICONMASK, test.icon) << test.text;
        EXPECT_EQ(box.type & MB_TYPEMASK, MB_OK) << test.text;
        const Util::ReportCounts after = Util::GetReportCounts();
        EXPECT_EQ(after.errors - before.errors, test.level == 2 ? 1u : 0u) << test.text;
        EXPECT_EQ(after.warnings - before.warnings, test.level == 1 ? 1u : 0u) << test.text;
    }
}

TEST_F(MessageBoxTest, StreamQuestionsAddTheQuestionIcon)
{
    CResponder::Instance().ScriptResult(IDYES);
    EXPECT_EQ(GetMessageBoxErrorStream().Ask("Go on?", "Question", MB_YESNO), IDYES);
    const Question& box = CResponder::Instance().Asked().at(0);
    // The caller named no icon. The stream adds the question mark and leaves the buttons as asked
    // for.
    EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ToLatin1(box.caption), "Question");
}

}  // namespace
