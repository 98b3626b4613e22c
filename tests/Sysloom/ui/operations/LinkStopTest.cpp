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
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiringLinks.h"
#include "platform/Clock.h"
#include "support/StopMoment.h"
#include "ui/operations/OrletDialog.h"
#include "ui/operations/ProductOperations.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

using TestSupport::StopMoment;

namespace {

struct Family {
    const char* name;
    const CProductType* (*row)();
};
const Family families[] = {
    {"LR15", ProductRoles::LurvoModel1}, {"Quenra", ProductRoles::Mavet1}, {"Falvo", ProductRoles::FalvoModel2},
    {"Grelt", ProductRoles::Grelt},      {"Kemro", ProductRoles::Kemro},  {"Tavin", ProductRoles::TavinV4},
    {"Hovan", ProductRoles::Hovan},
};

// A family and an operation window of the program's list.
struct Case {
    Family family;
    std::size_t window;
};

std::vector<Case> EveryCase()
{
    std::vector<Case> cases;
    for (const Family& family : families)
        for (std::size_t window = 0; window < ProductOperationWindows().size(); ++window)
            cases.push_back({family, window});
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
class LinkTable : public LinkTest, public ::testing::WithParamInterface<Case> {
protected:
    // The system around the product and the product holding the document's
    // settings; false when that failed, or when the program offers no such
    // operation for the family (the case is skipped then).
    bool SetUpProduct()
    {
        const CProductType* row = GetParam().family.row();
        EXPECT_NE(row, nullptr);
        if (!row)
            return false;
        simulated = std::make_unique<TestSupport::SimulatedProduct>(row->GetCode());
        clock = std::make_unique<Platform::ScopedClock>(simulated->Clock());
        loader = std::make_unique<TestSupport::BootLoader>(*simulated, TestSupport::BootLoader::Options{});
        bytes = std::make_unique<ByteStop>(*simulated);
        document = UseLinkDocument(simulated->SlavePath());
        EXPECT_NE(document, nullptr);
        if (!document)
            return false;
        // A controller's card detection and a reset to a type talk over it too.
        line = std::make_unique<LineOverLink>(*document);
        const bool controller =
            row == ProductRoles::Kemro() || row == ProductRoles::TavinV4() || row == ProductRoles::Hovan();
        if (!controller)
            Make(ProductRoles::Mirta());
        product = Make(row);
        EXPECT_NE(product, nullptr);
        if (!product)
            return false;
        if (controller)
            UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
        // A Hovan's or a Tavin's store checks for front loudspeakers that it
        // can feed: the first output card the controller takes that feeds them.
        if (product->IsHovanFamily() || product->IsTavin()) {
            EXPECT_NE(InsertSpeaker(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft, true, false), nullptr);
            CCardContainer* cards = product->GetCardContainer();
            EXPECT_NE(cards, nullptr);
            if (!cards)
                return false;
            operationPrompt.cardInstanceChoice = 0;
            for (const CCardType* const* type = cards->GetAllowedCardTypes();
                 type && *type && !CanWireAllSpeakers(false, nullptr); ++type) {
                CCard* card = nullptr;
                if (cards->AddCard(*type, -1, &card) && !CanWireAllSpeakers(false, nullptr))
                    cards->RemoveCard(card, false);
            }
            EXPECT_TRUE(CanWireAllSpeakers(false, nullptr));
        }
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

        const ProductOperationWindow& window = Window();
        if (!window.offered(*product))
            return false;
        // The product holds the document's settings, as after a store, for
        // the operations that read them.
        if (FindOperationWindow(ProductOperation::Store).offered(*product))
            WholeRun(ProductOperation::Store);
        return !HasFailure();
    }
    void SetUp() override
    {
        LinkTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!SetUpProduct()) {
            if (HasFailure())
                GTEST_FAIL() << "The product could not be set up.";
            GTEST_SKIP() << "The program offers no " << Window().name << " for the " << GetParam().family.name
                         << ".";
        }
    }
    void TearDown() override
    {
        SetProductLink(&operationLink);
        line.reset();
        LinkTest::TearDown();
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
            // Each whole rename changes the name the product holds.
            if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(window.get(), COrletDialog::IDC_NEW_NAME)))
                edit->setText(QString::fromLatin1(++renames % 2 ? "Cinema" : "Film"));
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
        if (embedded) {
            EXPECT_TRUE(window->CreateEmbedded());
            mainWindow.show();
            use();
        } else {
            // Left open by a run that did not complete: closed as a user closes it.
            MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget*) { use(); });
            window->DoModal();
        }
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
    // What the operation finds in the product: old memory for a store, a
    // user type for the type operations to work on (a whole store makes it,
    // a Refresh reads it).
    void Prepare(ProductOperation operation)
    {
        switch (operation) {
        case ProductOperation::Store:
        case ProductOperation::StorePage:
            SetOldMemory(*loader);
            break;
        case ProductOperation::DeleteType:
        case ProductOperation::DeleteAllTypes:
        case ProductOperation::RenameType:
            for (const auto made : {ProductOperation::Store, ProductOperation::RefreshTypes}) {
                const auto lines = Run(made, nullptr, nullptr);
                ASSERT_FALSE(lines.empty());
                ASSERT_TRUE(lines.back().ends_with(" completed successfully.")) << ::testing::PrintToString(lines);
            }
            break;
        default:
            break;
        }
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

    std::unique_ptr<TestSupport::SimulatedProduct> simulated;
    std::unique_ptr<Platform::ScopedClock> clock;
    std::unique_ptr<TestSupport::BootLoader> loader;
    std::unique_ptr<ByteStop> bytes;
    LinkDocument* document = nullptr;
    std::unique_ptr<LineOverLink> line;
    CProduct* product = nullptr;
    std::size_t productIndex = 0;
    int renames = 0;
};

class LinkStopTest : public LinkTable {};
class LinkFailTest : public LinkTable {};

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
    const std::string received = simulated->Received().substr(before);
    std::vector<std::size_t> points = {1, 2, 3};
    // The first bytes of the reset into the boot loader, of a controller's
    // card detection and of a switch of type, and the carriage return
    // that the product acts on.
    for (const char* text : {"!Z\r", "%%\r", "%C\r", "TY"})
        if (const std::size_t at = received.find(text); at != std::string::npos)
            points.insert(points.end(), {at + 1, at + 2, received.find('\r', at) + 1});
    constexpr int spread = 12;
    for (int k = 1; k <= spread; ++k)
        points.push_back(total * std::size_t(k) / (spread + 1));
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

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
// runs the type; "X failed." alone when it took nothing. The product switched
// off and on, the same operation runs whole.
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
    std::vector<int> sent;
    const auto commands = loader->Commands();
    for (std::size_t i = commandsBefore; i < commands.size(); ++i)
        sent.push_back(commands[i].number);
    std::sort(sent.begin(), sent.end());
    sent.erase(std::unique(sent.begin(), sent.end()), sent.end());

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
        loader->PowerCycle();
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

INSTANTIATE_TEST_SUITE_P(Every, LinkStopTest, ::testing::ValuesIn(EveryCase()), CaseName);
INSTANTIATE_TEST_SUITE_P(Every, LinkFailTest, ::testing::ValuesIn(EveryCase()), CaseName);
