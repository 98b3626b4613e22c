// The reset into maintenance mode at the product's own pace: an FLV20's boot
// loader shows its "." prompt 2.1 s after its DC4, at 9,600 baud, and its
// challenge 0.6 s later. The program's thread may wake late from every pause
// it takes (a busy machine); the Store page's store completes all the same,
// and a store that completes after stores that failed leaves the page with
// no word of a failure.

#include "LinkFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "ui/operations/StoreDialog.h"
#include "uiframework/core/Responder.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Fault = TestSupport::SimulatedProduct::Fault;

class LinkResetPaceTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        if (HasFatalFailure())
            return;
        const CProductType* row = CProductType::Find("FLV20");
        ASSERT_NE(row, nullptr);
        onTheLine = std::make_unique<TestSupport::ControllerOnLine>(row->GetCode());
        clock = std::make_unique<Platform::ScopedClock>(onTheLine->Simulated().Clock());
        document = UseLinkDocument(onTheLine->Path());
        ASSERT_NE(document, nullptr);
        line = std::make_unique<LineOverLink>(*document);
        product = Make(row);
        ASSERT_NE(product, nullptr);
        UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
        SetOldMemory(onTheLine->Loader());
    }
    void TearDown() override
    {
        SetProductLink(&operationLink);
        line.reset();
        LinkTest::TearDown();
    }
    // One store of the page, begun with its Start button: its lines once it
    // has ended.
    std::vector<std::string> Store(CStoreCtrl& page)
    {
        QTest::mouseClick(page.GetStartButton(), Qt::LeftButton);
        return FinalLines(page);
    }
    // The questions the page asks as the user goes back from it (answered
    // with their default, No).
    static std::vector<std::string> AskedOnLeaving(CStoreCtrl& page)
    {
        MFCUtil::CResponder::Instance().Reset();
        page.OnLeave(-1);
        std::vector<std::string> captions;
        for (const MFCUtil::Question& question : MFCUtil::CResponder::Instance().Asked())
            captions.push_back(question.caption.toStdString());
        return captions;
    }

    std::unique_ptr<TestSupport::ControllerOnLine> onTheLine;
    std::unique_ptr<Platform::ScopedClock> clock;
    LinkDocument* document = nullptr;
    std::unique_ptr<LineOverLink> line;
    CProduct* product = nullptr;
};

// With the program's thread on time, and waking 50 ms late from every pause
// it takes (the 2 s pause after the reset then ends well after the prompt,
// and the probe that follows it after the challenge), the store completes.
TEST_F(LinkResetPaceTest, TheStoreCompletesHoweverLateTheProgramsThreadWakes)
{
    for (const int lateMs : {0, 50}) {
        SCOPED_TRACE("late by " + std::to_string(lateMs) + " ms");
        onTheLine->Simulated().ClearFaults();
        if (lateMs)
            onTheLine->Simulated().InjectFault(Fault::LateLink, onTheLine->Simulated().Now(),
                                               TestSupport::SimulatedProduct::never, lateMs);
        QWidget mainWindow;
        auto page = std::make_unique<CStoreCtrl>(product, &mainWindow);
        ASSERT_TRUE(page->CreateEmbedded());
        mainWindow.show();
        const std::vector<std::string> lines = Store(*page);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Store completed successfully.") << ::testing::PrintToString(lines);
        EXPECT_EQ(AskedOnLeaving(*page), std::vector<std::string>{});
    }
}

}  // namespace

namespace {

// File > Store three times with the Store page in the main window: the
// product does not answer after its reset twice (the user switches it off
// and on, as told), then the store completes. Leaving the page asks about a
// failed store after a failed one, and about nothing once the last store
// completed: the page judges by its product's last store, not by errors met
// anywhere since it last ran.
TEST_F(LinkResetPaceTest, TheStorePageAsksAboutAFailedStoreOnlyWhileTheLastOneFailed)
{
    QWidget mainWindow;
    auto page = std::make_unique<CStoreCtrl>(product, &mainWindow);
    ASSERT_TRUE(page->CreateEmbedded());
    mainWindow.show();
    for (const bool fails : {true, true, false}) {
        SCOPED_TRACE(fails ? "a store the product does not answer" : "a store that completes");
        if (fails)
            onTheLine->Loader().GetFaults()->withheldIdentities = 1;
        std::vector<std::string> lines;
        auto store = std::make_unique<CStoreDialog>(product, nullptr);
        MFCUtil::CResponder::Instance().Reset();
        InWindow(*store, mainWindow, false, [&] {
            MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "No Front Speakers"
            QTest::mouseClick(store->GetStartButton(), Qt::LeftButton);
            lines = FinalLines(*store);
        });
        store.reset();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), fails ? "Store failed." : "Store completed successfully.")
            << ::testing::PrintToString(lines);
        EXPECT_EQ(AskedOnLeaving(*page),
                  fails ? std::vector<std::string>{"Proceed after Failed Store?"} : std::vector<std::string>{});
        if (fails)
            onTheLine->Loader().PowerCycle();
    }
}

}  // namespace
