/*
 * Checks how questions to the user are answered when nobody is there. ShowMessageBox turns to the
 * single CResponder, which uses up scripted results in order, then asks a hook, and otherwise
 * leaves the default button to decide. It also records the questions, and the exact counts below
 * hold only if each test starts with an empty responder.
 */
#include "shared/uiframework/UiTestApp.h"

#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace MFCUtil;

namespace {

class ResponderTest : public UiTest::UiTest {};

TEST_F(ResponderTest, ScriptedAnswersAreTakenInOrderAndQuestionsRecorded)
{
    CResponder::Instance().ScriptResult(IDNO);
    CResponder::Instance().ScriptResult(IDCANCEL);
    EXPECT_EQ(ShowMessageBox("Save changes?", "Save", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(ShowMessageBox("Really?", "Confirm", MB_YESNOCANCEL), IDCANCEL);

    const auto& asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Save");
    EXPECT_EQ(asked[0].text, "Save changes?");
    EXPECT_EQ(asked[1].type, unsigned(MB_YESNOCANCEL));
    // Questions answered from the script do not count as unanswered; only those that fell back to
    // the default do.
    EXPECT_EQ(CResponder::Instance().UnansweredCount(), 0);
}

TEST_F(ResponderTest, UnscriptedQuestionGetsTheDefaultButtonWhenUnattended)
{
    // The expected answer is mostly the default button. Abort, Retry, Ignore with the second
    // button as default would give Retry, and a caller that loops on Retry would ask forever, so
    // Abort is expected instead.
    struct Case {
        unsigned type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        // A default that asks for the same again takes the way out.
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowMessageBox("text", "caption", c.type), c.expected) << c.type;
    // Nothing was scripted, so each of the nine rows must have raised the count by one.
    EXPECT_EQ(CResponder::Instance().UnansweredCount(), static_cast<int>(std::size(cases)));
}

// Every box type with every default button: unattended, none is answered so
// as to be asked again.
TEST_F(ResponderTest, NoUnattendedAnswerAsksForTheSameAgain)
{
    // The box types are consecutive numbers from MB_OK to MB_CANCELTRYCONTINUE, and the default
    // button uses other bits, so the two can be combined with OR. Seven types and three defaults
    // make 21 boxes.
    for (unsigned buttons = MB_OK; buttons <= MB_CANCELTRYCONTINUE; ++buttons) {
        for (const unsigned defaultButton : {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3}) {
            const unsigned type = buttons | defaultButton;
            const int answer = ShowMessageBox("text", "caption", type);
            EXPECT_NE(answer, IDRETRY) << type;
            EXPECT_NE(answer, IDTRYAGAIN) << type;
            const std::vector<int> offered = MessageBoxButtons(type);
            // The answer must also be a button the box really has, which matters for a third
            // default on a box with fewer buttons.
            EXPECT_NE(std::find(offered.begin(), offered.end(), answer), offered.end()) << type;
        }
    }
}

TEST_F(ResponderTest, HookAnswersWhenTheQueueIsEmpty)
{
    // Returning nullopt declines the question and lets it go on to the default button. That is why
    // the box named "Other" ends with Cancel, its second button, while "Open" gets the file name.
    CResponder::Instance().SetHook([](const Question& question) -> std::optional<Answer> {
        if (question.caption != "Open")
            return std::nullopt;
        Answer answer;
        answer.result = IDOK;
        answer.fileName = "/tmp/house.svl";
        return answer;
    });
    Question open;
    open.kind = Question::Kind::OpenFile;
    open.caption = "Open";
    EXPECT_EQ(CResponder::Instance().Take(open)->fileName, "/tmp/house.svl");
    EXPECT_EQ(ShowMessageBox("other", "Other", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

}  // namespace
