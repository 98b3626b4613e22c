// What the operation's window says while the run waits on the product for
// more than two seconds: the run is held there by the product on the line,
// and the window's last line is read as the user reads it meanwhile.

#include "LinkFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "support/StopMoment.h"
#include "ui/operations/ProductOperations.h"
#include "uiframework/core/Responder.h"
#include "uicheck/WaitUntil.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using TestSupport::StopMoment;

// Where the product holds the run: the first card question ("%%", up to
// three of two seconds each), the first block of the first write, the erase
// of the stored types' region.
enum class Wait { CardQuestion, Write, Erase };

struct LongWait {
    const char* name;
    const char* code;  // the controller's catalogue code
    ProductOperation operation;
    Wait wait;
    const char* told;  // the window's last line meanwhile
};

void PrintTo(const LongWait& wait, std::ostream* out)
{
    *out << wait.name;
}

const LongWait longWaits[] = {
    {"the card questions of a 9TV40's Fetch", "9TV40", ProductOperation::Fetch, Wait::CardQuestion,
     "Asking the product for its cards..."},
    {"the card questions of a 9KL40's Fetch", "9KL40", ProductOperation::Fetch, Wait::CardQuestion,
     "Asking the product for its cards..."},
    {"the writes of an FLS30's store", "FLS30", ProductOperation::StorePage, Wait::Write, "Writing to the product..."},
    {"the erase before a 9KL40's user types", "9KL40", ProductOperation::StorePage, Wait::Erase, "Erasing memory..."},
};

class LinkWaitLinesTest : public LinkProductTest, public ::testing::WithParamInterface<LongWait> {
protected:
    void RunWhole(ProductOperation operation) override
    {
        const std::vector<std::string> lines = Run(operation, {});
        EXPECT_TRUE(Completed(lines)) << ::testing::PrintToString(lines);
    }
    static bool Completed(const std::vector<std::string>& lines)
    {
        return !lines.empty() && lines.back().find("completed successfully") != std::string::npos;
    }
    // The controller of the row on the line, with a source and the front
    // loudspeakers it feeds, holding the document's settings.
    bool SetUpController(const CProductType& row)
    {
        if (!PutOnTheLine(row))
            return false;
        product = Make(&row);
        if (!product)
            return false;
        UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
        PlaceFrontLoudspeakersItFeeds(*product);
        onTheLine->SetCardsOf(*product);
        SetOldMemory(*loader);
        return true;
    }
    // The operation's window run as its menu runs it (the Store page
    // embedded in a main window), with `meanwhile` called on this thread
    // while it is under way; its lines once it has ended.
    std::vector<std::string> Run(ProductOperation operation, const std::function<void(COrletDialog&)>& meanwhile)
    {
        QWidget mainWindow;
        const bool embedded = operation == ProductOperation::StorePage;
        std::unique_ptr<COrletDialog> window =
            OpenOperationWindow(operation, OperationTarget{product}, embedded ? &mainWindow : nullptr);
        std::vector<std::string> lines;
        const auto use = [&] {
            QTest::mouseClick(window->GetStartButton(), Qt::LeftButton);
            if (meanwhile)
                meanwhile(*window);
            lines = FinalLines(*window);
        };
        InWindow(*window, mainWindow, embedded, use);
        return lines;
    }
    // Holds the run at the case's wait, from the product's side.
    void HoldAt(Wait wait)
    {
        switch (wait) {
        case Wait::CardQuestion:
            previousQuestion = simulated->SetHandler("%%", [this](const std::string&) {
                moment.Hold();
                return std::string("TEST MODE");
            });
            break;
        case Wait::Write:
            loader->OnStoredBlock([this](int) { moment.Hold(); });
            break;
        case Wait::Erase:
            loader->OnErase([this] { moment.Hold(); });
            break;
        }
    }
    void TearDown() override
    {
        if (simulated && previousQuestion)
            simulated->SetHandler("%%", previousQuestion);
        if (loader) {
            loader->OnStoredBlock({});
            loader->OnErase({});
        }
        LinkProductTest::TearDown();
    }

    StopMoment moment;
    TestSupport::SimulatedProduct::Handler previousQuestion;
};

// The window says what the run waits for while it waits, and the run then
// completes.
TEST_P(LinkWaitLinesTest, TheWindowSaysWhatTheWaitWaitsFor)
{
    const LongWait& c = GetParam();
    const CProductType* row = CProductType::Find(c.code);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(SetUpController(*row));
    // The product holds the document's settings for a Fetch to read.
    if (c.operation == ProductOperation::Fetch)
        RunWhole(ProductOperation::StorePage);
    HoldAt(c.wait);
    std::string shown;
    const std::vector<std::string> lines = Run(c.operation, [&](COrletDialog& window) {
        ASSERT_TRUE(moment.Reach()) << "the run never came to the wait";
        UiCheck::WaitUntil(
            [&] {
                const std::vector<std::string> now = StatusLines(window);
                shown = now.empty() ? "" : now.back();
                return shown == c.told;
            },
            5000);
        moment.Release();
    });
    EXPECT_EQ(shown, c.told);
    EXPECT_TRUE(Completed(lines)) << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(EachLongWait, LinkWaitLinesTest, ::testing::ValuesIn(longWaits),
                         [](const ::testing::TestParamInfo<LongWait>& info) {
                             std::string name;
                             for (const char* at = info.param.name; *at; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at)))
                                     name += *at;
                             return name;
                         });

}  // namespace
