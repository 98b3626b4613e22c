#include "shared/uiframework/UiTestApp.h"

#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"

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
    EXPECT_EQ(CResponder::Instance().UnansweredCount(), 0);
}

TEST_F(ResponderTest, UnscriptedQuestionGetsTheDefaultButtonWhenUnattended)
{
    struct Case {
        unsigned type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowMessageBox("text", "caption", c.type), c.expected) << c.type;
    EXPECT_EQ(CResponder::Instance().UnansweredCount(), 5);
}

TEST_F(ResponderTest, HookAnswersWhenTheQueueIsEmpty)
{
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
