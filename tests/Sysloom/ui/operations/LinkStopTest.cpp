// Every operation window the program opens on a product, taken from the list
// its menus take them from, on every model family that talks over the link,
// run as the menus run it, stopped at bytes spread over its whole run from the
// first byte (by its Stop and by closing its window), and failed at each
// maintenance command it sends, on one product's boot loader on a
// pseudo-terminal, one run after another. Each operation of each family is a
// case (and a process) of its own in each table.

#include "LinkFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "comms/ProductCommands.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "model/system/SpeakerWiringLinks.h"
#include "support/StopMoment.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using TestSupport::StopMoment;

namespace {

struct Family {
    const char* name;
    const CProductType* (*row)();
    bool controller;  // the system's controller, else a source of a Mirta
};
const std::vector<Family> families = {
    {"LR15", ProductRoles::LurvoModel1, false}, {"Quenra", ProductRoles::Mavet1, false},
    {"Falvo", ProductRoles::FalvoModel2, false}, {"Grelt", ProductRoles::Grelt, false},
    {"Kemro", ProductRoles::Kemro, true},        {"Tavin", ProductRoles::TavinV4, true},
    {"Hovan", ProductRoles::Hovan, true},
};
// Every family whose Fetch asks the product for its cards.
const std::vector<Family> cardFamilies = {
    {"Tavin", ProductRoles::TavinV4, true}, {"Hovan", ProductRoles::Hovan, true},
    {"Kalvo", ProductRoles::KalvoV4, true}, {"Mirta", ProductRoles::Mirta, true},
    {"Sorvek", ProductRoles::Sorvek, true}, {"Pirel", ProductRoles::Pirel, true},
};

// A family and an operation window of the program's list.
struct Case {
    Family family;
    std::size_t window;
};

// The model as the tests' fixture sets it up, outside any test, for as long
// as it lives.
class ModelOutsideATest : public ModelTest {
public:
    ModelOutsideATest()
    {
        SetUpTestSuite();
        SetUp();
    }
    ~ModelOutsideATest() override { TearDown(); }
    ModelOutsideATest(const ModelOutsideATest&) = delete;
    ModelOutsideATest& operator=(const ModelOutsideATest&) = delete;
    using ModelTest::Make;

private:
    void TestBody() override {}
};

// Each operation window the program offers for each family (of those asked
// for, all when none are), asked of a product of the family as the menus ask
// it: the tables hold the rows that run, and no others.
std::vector<Case> OfferedCases(const std::vector<Family>& among, const std::vector<ProductOperation>& asked = {})
{
    const ModelOutsideATest model;
    std::vector<Case> offered;
    for (const Family& family : among) {
        const CProductType* row = family.row();
        const CProduct* product = row ? ModelOutsideATest::Make(row) : nullptr;
        for (std::size_t window = 0; window < ProductOperationWindows().size(); ++window) {
            const ProductOperationWindow& operation = ProductOperationWindows()[window];
            const bool wanted =
                asked.empty() || std::find(asked.begin(), asked.end(), operation.operation) != asked.end();
            if (wanted && (!product || operation.offered(*product)))
                offered.push_back({family, window});
        }
        DestroySystem();
    }
    return offered;
}
const std::vector<Case>& EveryCase()
{
    static const std::vector<Case> cases = OfferedCases(families);
    return cases;
}
// The operations that end by asking the product for its cards.
const std::vector<Case>& CardCases()
{
    static const std::vector<Case> cases =
        OfferedCases(cardFamilies, {ProductOperation::Fetch, ProductOperation::ResetToType});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.family.name) + "_" + ProductOperationWindows()[info.param.window].name;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The product of the case's family on its line, set up as each operation
// expects to find it, and its operation window run as its menu opens it.
class LinkTable : public LinkProductTest, public ::testing::WithParamInterface<Case> {
protected:
    // The system around the product and the product holding the document's
    // settings; false when that failed.
    bool SetUpProduct()
    {
        const CProductType* row = GetParam().family.row();
        EXPECT_NE(row, nullptr);
        if (!row)
            return false;
        const bool started = PutOnTheLine(*row);
        EXPECT_TRUE(started) << "the document could not start";
        if (!started)
            return false;
        const bool controller = GetParam().family.controller;
        if (!controller)
            Make(ProductRoles::Mirta());
        product = Make(row);
        EXPECT_NE(product, nullptr);
        if (!product)
            return false;
        if (controller)
            UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
        // A controller's store checks for front loudspeakers (a Hovan's or a
        // Tavin's for ones it can feed: the first output card it takes that
        // feeds them).
        if (controller && !product->IsKemro()) {
            const bool fed = PlaceFrontLoudspeakersItFeeds(*product);
            if (product->IsHovanFamily() || product->IsTavin()) {
                EXPECT_TRUE(fed);
            }
        }
        // Asked for its cards, the product on the line lists those of the
        // document's product.
        onTheLine->SetCardsOf(*product);
        // A Falvo set up as a source, as its fetch expects one that is not
        // the controller to be.
        if (CItem* application = ControllerSetting(*product, "Audio\\Application"); application && !controller)
            application->SetValue(1);
        // A controller's Fetch (and the one a reset goes on with) puts the
        // system the product holds in place of the document's: the product is
        // found again in its place after every run.
        productIndex = std::size_t(std::find(SystemProducts().begin(), SystemProducts().end(), product) -
                                   SystemProducts().begin());
        EXPECT_LT(productIndex, SystemProducts().size());

        EXPECT_TRUE(Window().offered(*product)) << "the table holds only the operations offered";
        // The product holds the document's settings, as after a store, for
        // the operations that read them.
        if (FindOperationWindow(ProductOperation::Store).offered(*product))
            WholeRun(ProductOperation::Store);
        return !HasFailure();
    }
    void SetUp() override
    {
        LinkProductTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!SetUpProduct())
            GTEST_FAIL() << "The product could not be set up.";
    }
    const ProductOperationWindow& Window() const { return ProductOperationWindows()[GetParam().window]; }

    // One run of the operation's window as its menu runs it (modal; the Store
    // page embedded in the main window), begun with its Start button and
    // stopped at the moment when one is given, by the Stop button or by
    // closing the window; its lines once the window has closed.
    std::vector<std::string> Run(ProductOperation operation, StopMoment* stop, std::string* name,
                                 bool closed = false)
    {
        OperationTarget target{product};
        if (operation == ProductOperation::ResetToType)
            target.type = dynamic_cast<CTypeable*>(product) ? CTypeable::firstUserType : 1;
        else if (operation == ProductOperation::DeleteType || operation == ProductOperation::RenameType)
            target.type = CTypeable::firstUserType;
        QWidget mainWindow;
        std::unique_ptr<COrletDialog> window =
            OpenOperationWindow(operation, target, operation == ProductOperation::StorePage ? &mainWindow : nullptr);
        const bool embedded = operation == ProductOperation::StorePage;
        const auto use = [&] {
            NameAnew(*window);
            if (name)
                *name = window->GetOperationName();
            QTest::mouseClick(window->GetStartButton(), Qt::LeftButton);
            EXPECT_TRUE(window->IsInProgress() || window->GetCompletedRuns() > 0) << "the Start was refused";
            if (stop && closed)
                CloseAt(*stop, *window);
            else if (stop)
                stop->Stop(*window);
            // The main window's close waits for the page's run to end, and
            // takes its lines with it.
            if (!(stop && closed && embedded))
                FinalLines(*window);
        };
        InWindow(*window, mainWindow, embedded, use);
        const auto lines = StatusLines(*window);
        window.reset();
        if (productIndex < SystemProducts().size())
            product = SystemProducts()[productIndex];
        else
            ADD_FAILURE() << "the product is no longer in its place";
        return lines;
    }
    // Waits for the moment, then closes the window as a user closes it in the
    // middle of the run, and answers Yes when asked to cancel. The Store
    // page closes with the main window, which stops the runs in it.
    static void CloseAt(StopMoment& moment, COrletDialog& window)
    {
        moment.Reach(window);
        if (::testing::Test::HasFatalFailure())
            return;
        if (window.GetMode() == MFCUtil::CDialogHelper::EMBEDDED) {
            window.CancelForClose();
            return;
        }
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
        window.close();
    }
    // The switches of type the product answered since it had answered that
    // many lines, told as the last line of a run tells them.
    std::string TypesTaken(std::size_t linesBefore)
    {
        std::string took;
        const auto answered = simulated->Commands();
        for (std::size_t i = linesBefore; i < answered.size(); ++i)
            if (answered[i].rfind("TY", 0) == 0) {
                const int type = std::stoi(answered[i].substr(2));
                const std::string runs = type >= CTypeable::firstUserType
                                             ? "user type " + std::to_string(type - CTypeable::firstUserType + 1)
                                             : "factory type " + std::to_string(type);
                took += (took.empty() ? "" : " ") + ("The product now runs " + runs +
                                                     "; its settings were not fetched. Fetch them before the next "
                                                     "Store.");
            }
        return took;
    }
    // A whole run of the operation, prepared by the caller: its name, once
    // its last line said it completed.
    std::string WholeRun(ProductOperation operation)
    {
        std::string name;
        const auto whole = Run(operation, nullptr, &name);
        EXPECT_FALSE(whole.empty());
        EXPECT_EQ(whole.empty() ? "" : whole.back(), name + " completed successfully.")
            << ::testing::PrintToString(whole);
        return name;
    }
    void RunWhole(ProductOperation operation) override { WholeRun(operation); }
    // Whether the operation needs nothing made in the product for it (a
    // user type) and can run again on what a stopped run left there.
    static bool RunsOnWhatAStopLeft(ProductOperation operation)
    {
        return operation != ProductOperation::DeleteType && operation != ProductOperation::DeleteAllTypes &&
               operation != ProductOperation::RenameType;
    }
    // After a run that did not complete: the same operation run whole in a
    // new window, as a user goes on, ends with its own outcome last.
    void ExpectAWholeRunAtOnce(ProductOperation operation, const std::string& completed)
    {
        const auto again = Run(operation, nullptr, nullptr);
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.back(), completed) << "at once " << ::testing::PrintToString(again);
    }
    // After a run that did not complete: the product answers an Identify,
    // and the same operation runs whole at once.
    void ExpectAWholeRunAgain(ProductOperation operation, const std::string& completed)
    {
        EXPECT_NO_THROW(document->ConnectToProduct(product, "", true));
        EXPECT_TRUE(document->link.GetProductID().IsIdentified());
        document->link.Close(false);
        Prepare(operation);
        const auto again = Run(operation, nullptr, nullptr);
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.back(), completed) << ::testing::PrintToString(again);
    }

    std::size_t productIndex = 0;
};

class LinkStopTest : public LinkTable {};
class LinkFailTest : public LinkTable {};

// Holds the run once the link has read the chosen byte of the product's
// answer to a text command (counted from 1: the echo of the command's
// carriage return, then the answer's lines), and counts the bytes of the
// answer meanwhile.
class AnswerStop {
public:
    AnswerStop(TestSupport::SimulatedProduct& product, std::string command) : product(product), command(std::move(command))
    {
        previous = product.SetReadHandler([this](std::size_t count) { Read(count); });
    }
    ~AnswerStop() { product.SetReadHandler(previous); }
    AnswerStop(const AnswerStop&) = delete;
    AnswerStop& operator=(const AnswerStop&) = delete;

    // Counts from the command's next answer; with a moment, holds the run at
    // its byte `byte`.
    void Arm(TestSupport::StopMoment* newMoment = nullptr, std::size_t byte = 0)
    {
        const std::size_t taken = product.Commands().size();
        std::lock_guard lock(mutex);
        commandsSeen = taken;
        counting = false;
        read = 0;
        moment = newMoment;
        at = byte;
    }
    std::size_t Counted()
    {
        std::lock_guard lock(mutex);
        return read;
    }

private:
    void Read(std::size_t count)
    {
        const std::vector<std::string> taken = product.Commands();
        TestSupport::StopMoment* holding = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!counting && taken.size() > commandsSeen && taken.back() == command)
                counting = true;
            commandsSeen = taken.size();
            if (!counting)
                return;
            const std::size_t before = read;
            read += count;
            if (moment && before < at && read >= at)
                holding = std::exchange(moment, nullptr);
        }
        if (holding)
            holding->Hold();
    }

    TestSupport::SimulatedProduct& product;
    TestSupport::SimulatedProduct::ReadHandler previous;
    const std::string command;
    std::mutex mutex;
    std::size_t commandsSeen = 0;
    bool counting = false;
    std::size_t read = 0;
    std::size_t at = 0;
    TestSupport::StopMoment* moment = nullptr;
};

class LinkCardStopTest : public LinkTable {};

}  // namespace

// After each stop the last line tells what the product took (its own record:
// the memory of its boot loader, the text commands it answered): "Successfully
// aborted X." only when it took nothing that changes it. A window closed at
// that moment tells the same in a message box when the product took anything,
// and shows none otherwise. The product is back in command mode, answers an
// Identify, and the same operation runs whole at once in a new window, whose
// last line says that it completed.
TEST_P(LinkStopTest, AStopAtAnyByteSaysLastWhatTheProductTook)
{
    const ProductOperation operation = Window().operation;
    // A whole run first: the bytes it takes, and where its text lines begin.
    Prepare(operation);
    bytes->Arm();
    const std::size_t before = simulated->Received().size();
    const std::string name = WholeRun(operation);
    ASSERT_FALSE(HasFailure());
    SCOPED_TRACE(name);
    const std::string completed = name + " completed successfully.";
    const std::size_t total = bytes->Count();
    const std::vector<std::size_t> points = StopPoints(simulated->Received().substr(before), total);

    for (const std::size_t point : points)
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "byte " << point << " of " << total
                                              << (closed ? ", window closed" : ""));
            Prepare(operation);
            const auto old = Memory(*loader);
            const std::size_t commandsBefore = loader->Commands().size();
            const std::size_t linesBefore = simulated->Commands().size();
            const std::size_t askedBefore = MFCUtil::CResponder::Instance().Asked().size();
            StopMoment moment;
            bytes->Arm(&moment, point);
            const auto lines = Run(operation, &moment, nullptr, closed);
            bytes->Arm();
            ASSERT_TRUE(moment.reached);

            // What the product took: its memory, and a switch of type it answered.
            std::string took;
            if (Memory(*loader) != old)
                took = storeWrittenBeforeStopText;
            const std::string types = TypesTaken(linesBefore);
            took += (took.empty() || types.empty() ? "" : " ") + types;
            if (!closed || operation != ProductOperation::StorePage) {
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(lines.back(), took.empty() ? "Successfully aborted " + Lowered(name) + "." : took)
                    << ::testing::PrintToString(lines);
            }
            // The lines go with a closed window: what the product took is told
            // in a box then, and only then.
            std::vector<std::string> told;
            const auto& asked = MFCUtil::CResponder::Instance().Asked();
            for (std::size_t i = askedBefore; i < asked.size(); ++i)
                if (asked[i].kind == MFCUtil::Question::Kind::MessageBox &&
                    (asked[i].type & MFCUtil::MB_ICONMASK) == MFCUtil::MB_ICONWARNING)
                    told.push_back(asked[i].text.toStdString());
            EXPECT_EQ(told, closed && !took.empty() ? std::vector<std::string>{took} : std::vector<std::string>{});

            // The commands the boot loader took end with the way out of
            // maintenance mode.
            const auto commands = loader->Commands();
            if (commands.size() > commandsBefore) {
                EXPECT_EQ(commands.back().number, 5) << commands.size() - commandsBefore << " commands";
            }
            if (RunsOnWhatAStopLeft(operation))
                ExpectAWholeRunAtOnce(operation, completed);
            ExpectAWholeRunAgain(operation, completed);
        }
}

// The product refuses each maintenance command a whole run sends, in a run of
// its own. A refused change of rate (the run goes on at the rate it has) or
// way out of maintenance mode may leave the run completed with warnings; any
// other refusal fails the run there. A run that failed ends with the line
// "X failed." followed by what the product took before it (its
// memory, erased or written whole or in part, and a switch of type it
// answered), so that a Reset to a type whose fetch fails says the product
// runs the type; "X failed." alone when it took nothing. The run leaves the
// product out of maintenance mode, and the same operation then runs whole
// (switched off and on first when the way out itself was refused).
TEST_P(LinkFailTest, AFailureAtAnyCommandSaysLastWhatTheProductTook)
{
    const ProductOperation operation = Window().operation;
    // A whole run first: the commands it sends and the blocks it stores.
    Prepare(operation);
    const std::size_t commandsBefore = loader->Commands().size();
    const std::size_t blocksBefore = loader->StoredBlockStarts().size();
    const std::string name = WholeRun(operation);
    ASSERT_FALSE(HasFailure());
    SCOPED_TRACE(name);
    const std::string completed = name + " completed successfully.";
    const std::size_t wholeBlocks = loader->StoredBlockStarts().size() - blocksBefore;
    const std::vector<int> sent = CommandsTaken(*loader, commandsBefore);

    for (const int refused : sent) {
        SCOPED_TRACE(::testing::Message() << "command " << refused << " refused");
        Prepare(operation);
        const auto old = Memory(*loader);
        const std::size_t linesBefore = simulated->Commands().size();
        const std::size_t blocksAtStart = loader->StoredBlockStarts().size();
        const std::size_t erasesAtStart = loader->ErasedSegments().size();
        loader->GetFaults()->rejected = {refused};
        const auto lines = Run(operation, nullptr, nullptr);
        ASSERT_FALSE(lines.empty());
        // The run's end answered the refusal's new challenge with the way out
        // of maintenance mode: the product is back in its text firmware as it
        // is, unless that way out was the command refused.
        if (refused == ProductCommands::leaveMaintenanceCommand)
            loader->PowerCycle();
        else
            loader->GetFaults()->rejected.clear();
        const bool runsWithout =
            refused == ProductCommands::changeBaudCommand || refused == ProductCommands::leaveMaintenanceCommand;
        if (runsWithout && lines.back() == name + " completed with warnings.") {
            ExpectAWholeRunAgain(operation, completed);
            continue;
        }

        // An erase the product took blanks what it erased, whatever the
        // simulated memory keeps.
        std::string took;
        if (Memory(*loader) != old || loader->ErasedSegments().size() != erasesAtStart)
            took = loader->StoredBlockStarts().size() - blocksAtStart == wholeBlocks ? storeWrittenBeforeStopText
                                                                                   : storeHalfWrittenText;
        const std::string types = TypesTaken(linesBefore);
        took += (took.empty() || types.empty() ? "" : " ") + types;
        EXPECT_EQ(lines.back(), name + " failed." + (took.empty() ? "" : " " + took))
            << ::testing::PrintToString(lines);
        ExpectAWholeRunAgain(operation, completed);
    }
}

// A Fetch, and the fetch a Reset to a type goes on with, end by asking the
// product for its cards ("%C"), which it lists in lines sent whole at the
// line's pace. Stopped or closed at any byte of that question, or anywhere in
// each line of its answer, the run leaves a product that answers a fresh Identify, and the
// same operation then runs whole.
TEST_P(LinkCardStopTest, AStopAtAnyByteOfTheCardQuestionLeavesAProductThatAnswers)
{
    const ProductOperation operation = Window().operation;
    AnswerStop answer(*simulated, "%C");
    bytes->Arm();
    answer.Arm();
    const std::size_t before = simulated->Received().size();
    const std::string name = WholeRun(operation);
    ASSERT_FALSE(HasFailure());
    SCOPED_TRACE(name);
    const std::string completed = name + " completed successfully.";
    const std::size_t question = simulated->Received().substr(before).find("%C\r");
    ASSERT_NE(question, std::string::npos) << "the run asked for no cards";
    const std::size_t answered = answer.Counted();
    ASSERT_GT(answered, std::size_t(3)) << "the product listed no cards";

    struct Point {
        bool inAnswer;
        std::size_t byte;
    };
    std::vector<Point> points;
    for (std::size_t byte = question + 1; byte <= question + 3; ++byte)
        points.push_back({false, byte});
    // In the answer, a byte in every four (each card line is longer) and its last.
    for (std::size_t byte = 1; byte <= answered; byte += 4)
        points.push_back({true, byte});
    if (points.back().byte != answered)
        points.push_back({true, answered});
    for (const Point point : points)
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (point.inAnswer ? "answer byte " : "question byte ")
                                              << (point.inAnswer ? point.byte : point.byte - question) << " of "
                                              << (point.inAnswer ? answered : 3) << (closed ? ", window closed" : ""));
            StopMoment moment;
            if (point.inAnswer)
                answer.Arm(&moment, point.byte);
            else
                bytes->Arm(&moment, point.byte);
            Run(operation, &moment, nullptr, closed);
            bytes->Arm();
            answer.Arm();
            ASSERT_TRUE(moment.reached);
            ExpectAWholeRunAgain(operation, completed);
            if (HasFailure())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(Every, LinkCardStopTest, ::testing::ValuesIn(CardCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Every, LinkStopTest, ::testing::ValuesIn(EveryCase()), CaseName);
INSTANTIATE_TEST_SUITE_P(Every, LinkFailTest, ::testing::ValuesIn(EveryCase()), CaseName);
