// The program's answers to the model's questions that open a window of the
// desktop: the Save As name.

#include "AppTestSupport.h"

#include "app/AppPrompt.h"
#include "uiframework/core/Responder.h"

#include <gtest/gtest.h>

namespace {

using MFCUtil::CResponder;

TEST(AppPromptTest, SaveAsAsksForTheNameInTheFileDialogAndCancelKeepsTheName)
{
    AppTest::App();
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    CAppPrompt prompt;

    Util::String name = "Lounge";
    CResponder::Instance().ScriptFileName("/home/user/lounge.ovl");
    EXPECT_TRUE(prompt.AskSaveAsName(name, true));
    EXPECT_EQ(name, "/home/user/lounge.ovl");
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    const MFCUtil::Question& asked = CResponder::Instance().Asked()[0];
    EXPECT_EQ(asked.kind, MFCUtil::Question::Kind::SaveFile);
    EXPECT_TRUE(asked.filter.contains("*.ovl")) << asked.filter.toStdString();
    EXPECT_TRUE(asked.fileName.contains("Lounge")) << asked.fileName.toStdString();

    Util::String kept = "Lounge";
    EXPECT_FALSE(prompt.AskSaveAsName(kept, false)) << "nothing chosen is Cancel";
    EXPECT_EQ(kept, "Lounge");
    CResponder::Instance().Reset();
}

}  // namespace
