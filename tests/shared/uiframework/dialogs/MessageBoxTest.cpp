#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/MessageBoxErrorStream.h"

#include "foundation/Settings.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include "shared/uiframework/UiTestApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <functional>

namespace {

using namespace MFCUtil;

class MessageBoxTest : public ::UiTest::UiTest {
protected:
    // Runs the box modally; the fill acts on it as a user would, then the
    // answer is pressed (a number that is no button only closes the box).
    static int Answer(CMessageBox& box, int answer, std::function<void(CMessageBox&)> fill = {})
    {
        CResponder::Instance().ScriptDialog(answer, [fill](QWidget* window) {
            if (fill)
                fill(*static_cast<CMessageBox*>(window));
        });
        return box.DoModal();
    }
};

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
        EXPECT_EQ(box.GetIcon()->GetHandle().cacheKey(), GetSystemIcon(*test.icon).GetHandle().cacheKey()) << test.type;
    }
}

TEST_F(MessageBoxTest, EscapeAndCloseAnswerOnlyWhereTheBoxAllowsIt)
{
    constexpr int stillOpen = 99;  // the scripted answer that ends a box left open
    const struct {
        unsigned type;
        bool escape;  // else the Close command
        int answer;
    } cases[] = {
        {MB_YESNO, true, stillOpen},   {MB_YESNO, false, stillOpen},
        {MB_YESNOCANCEL, true, IDCANCEL}, {MB_YESNOCANCEL, false, IDCANCEL},
        {MB_OK, true, IDOK},            {MB_OK, false, stillOpen},
        {MB_OKCANCEL, true, IDCANCEL},  {MB_OKCANCEL, false, IDCANCEL},
        {6, true, stillOpen},           {6, false, stillOpen},
    };
    for (const auto& test : cases) {
        CMessageBox box("Text", "Caption", test.type);
        const int answer = Answer(box, stillOpen, [&](CMessageBox& shown) {
            if (test.escape)
                QTest::keyClick(&shown, Qt::Key_Escape);
            else
                shown.close();
        });
        EXPECT_EQ(answer, test.answer) << test.type << (test.escape ? " escape" : " close");
        const bool closeButton = box.windowFlags().testFlag(Qt::WindowCloseButtonHint);
        EXPECT_EQ(closeButton, box.GetButtonWidget(IDCANCEL) != nullptr) << test.type;
    }
}

TEST_F(MessageBoxTest, SecondDefaultButtonIsTheDefaultAnswer)
{
    CMessageBox box("Text", "Caption", MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(box.DoModal(), IDNO);  // unattended: the default button
    EXPECT_TRUE(box.GetButtonWidget(IDNO)->isDefault());
    EXPECT_FALSE(box.GetButtonWidget(IDYES)->isDefault());
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].kind, Question::Kind::MessageBox);
    EXPECT_EQ(CResponder::Instance().Asked()[0].caption, "Caption");
}

TEST_F(MessageBoxTest, ShortTextTakesTheButtonsWidth)
{
    CMessageBox box("Hi", "Caption", MB_YESNO);
    Answer(box, IDYES);
    const QFontMetrics metrics(box.font());
    const int buttonWidth = metrics.averageCharWidth() * 60 / 4;
    const int buttonsWidth = 2 * buttonWidth + metrics.averageCharWidth();
    const int iconSpace = 32 + metrics.averageCharWidth() * 10 / 4;
    EXPECT_EQ(box.GetTextWidth(), std::max(buttonsWidth - iconSpace, 50));
    EXPECT_EQ(box.GetTextControl()->text(), "Hi");
}

TEST_F(MessageBoxTest, CopyTextFramesCaptionTextAndButtons)
{
    CMessageBox box("Text", "Title", MB_YESNO);
    EXPECT_EQ(box.GetCopyText(), "---------------------------\nTitle\n---------------------------\nText\n"
                                 "---------------------------\nYes   No   \n---------------------------\n");
}

class RememberedAnswerTest : public MessageBoxTest {
protected:
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        WinUtil::CStaticObject::SetProgramName("Configuration Program");
    }

    // Asks with the check box ticked (or not) and the given answer.
    static int Ask(const char* caption, unsigned type, unsigned flags, bool tick, int answer)
    {
        CResponder::Instance().ScriptDialog(answer, [tick](QWidget* window) {
            static_cast<CMessageBoxNoRemind*>(window)->GetCheckBox()->setChecked(tick);
        });
        return MessageBoxNoRemind("Question?", caption, type, flags);
    }
};

TEST_F(RememberedAnswerTest, TickedAnswersAreRememberedUnlessExcluded)
{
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
    bool yesEnabledWhenTicked = true;
    bool yesEnabledWhenUnticked = false;
    bool noEnabledWhenTicked = false;
    CResponder::Instance().ScriptDialog(IDNO, [&](QWidget* window) {
        auto* box = static_cast<CMessageBoxNoRemind*>(window);
        EXPECT_EQ(box->GetCheckBox()->text(), "&Remember my decision (don't ask me again)");
        box->GetCheckBox()->setChecked(true);
        yesEnabledWhenTicked = box->GetButtonWidget(IDYES)->isEnabled();
        noEnabledWhenTicked = box->GetButtonWidget(IDNO)->isEnabled();
        box->GetCheckBox()->setChecked(false);
        yesEnabledWhenUnticked = box->GetButtonWidget(IDYES)->isEnabled();
    });
    EXPECT_EQ(MessageBoxNoRemind("Question?", "Excluded yes", MB_YESNO, 1u << IDYES), IDNO);
    EXPECT_FALSE(yesEnabledWhenTicked);
    EXPECT_TRUE(noEnabledWhenTicked);
    EXPECT_TRUE(yesEnabledWhenUnticked);
}

// The second half of the test below, run in a process of its own.
TEST_F(RememberedAnswerTest, SecondRunFindsTheAnswer)
{
    const char* firstSandbox = std::getenv("ORVANE_FIRST_RUN_SANDBOX");
    if (!firstSandbox)
        GTEST_SKIP() << "only run by RememberedAcrossProgramRuns";
    setenv("ORVANE_SANDBOX", firstSandbox, 1);
    EXPECT_EQ(MessageBoxNoRemind("Question?", "Across runs", MB_YESNO, 0), IDNO);
    EXPECT_TRUE(CResponder::Instance().Asked().empty());
}

TEST_F(RememberedAnswerTest, RememberedAcrossProgramRuns)
{
    EXPECT_EQ(Ask("Across runs", MB_YESNO, 0, true, IDNO), IDNO);

    QProcess secondRun;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVANE_FIRST_RUN_SANDBOX", QString::fromLocal8Bit(std::getenv("ORVANE_SANDBOX")));
    secondRun.setProcessEnvironment(environment);
    secondRun.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=RememberedAnswerTest.SecondRunFindsTheAnswer"});
    ASSERT_TRUE(secondRun.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(secondRun.readAllStandardOutput());
    EXPECT_EQ(secondRun.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(MessageBoxTest, ReportsOnTheUserInterfaceThreadBecomeMessageBoxes)
{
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
        CResponder::Instance().Reset();
        const Util::ReportCounts before = Util::GetReportCounts();
        stream.Report(test.text, test.level);
        ASSERT_EQ(CResponder::Instance().Asked().size(), 1u) << test.text;
        const Question& box = CResponder::Instance().Asked()[0];
        EXPECT_EQ(ToLatin1(box.text), test.shown);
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
    EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ToLatin1(box.caption), "Question");
}

}  // namespace
