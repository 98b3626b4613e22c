#include "uicheck/TestApplication.h"

#include "foundation/Settings.h"
#include "support/Sandbox.h"
#include "uiframework/core/Responder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace UiCheck {
namespace {

// Whatever a test scripted, left unanswered or changed in the settings, the
// next test meets the responder and the settings as a first start would, in
// whatever order the tests run.
class RestoreAfterEachTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        MFCUtil::CResponder::Instance().Restore();
        WinUtil::CStaticObject::ResetAll();
    }
};

}  // namespace

MFCUtil::CAppBase& TestApplication(const char* programName, bool fusion)
{
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static MFCUtil::CAppBase* app = [fusion] {
        // The object lives as long as the process: what it makes in the sandbox
        // (its single-instance mark) belongs in the process's folder, not in that
        // of the test that happened to make it, which goes when that test ends.
        const std::string testSandbox = TestSupport::SandboxPath().string();
        setenv("ORVANE_SANDBOX", TestSupport::ProcessSandboxPath().c_str(), 1);
        auto* created = new MFCUtil::CAppBase(argc, argv, MFCUtil::CAppBase::ROW_SYSLOOM);
        setenv("ORVANE_SANDBOX", testSandbox.c_str(), 1);
        created->InitResources();
        if (fusion)
            QApplication::setStyle(QStringLiteral("Fusion"));
        testing::UnitTest::GetInstance()->listeners().Append(new RestoreAfterEachTest);
        return created;
    }();
    return *app;
}

}  // namespace UiCheck
