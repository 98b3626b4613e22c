// Every operation window the program opens on a product, taken from the list
// its menus take them from, on every model family that talks over the link,
// stopped at bytes spread over its whole run from the first byte, on one
// product's boot loader on a pseudo-terminal, one stop after another. Each
// operation of each family is a case (and a process) of its own.

#include "LinkFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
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
#include "ui/operations/StoreDialog.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>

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

class LinkStopTest : public LinkTest, public ::testing::WithParamInterface<Case> {};

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}


}  // namespace

// After each stop the last line tells what the product took (its own record:
// the memory of its boot loader, the text commands it answered): "Successfully
// aborted X." only when it took nothing that changes it; the product is back
// in command mode, answers an Identify, and the same operation runs whole at
// once.
TEST_P(LinkStopTest, AStopAtAnyByteSaysLastWhatTheProductTook)
{
    const CProductType* row = GetParam().family.row();
    ASSERT_NE(row, nullptr);
    TestSupport::SimulatedProduct simulated(row->GetCode());
    Platform::ScopedClock clock{simulated.Clock()};
    TestSupport::BootLoader loader(simulated, TestSupport::BootLoader::Options{});
    ByteStop bytes(simulated);
    LinkDocument* document = UseLinkDocument(simulated.SlavePath());
    ASSERT_NE(document, nullptr);
    // A controller's card detection and a reset to a type talk over it too.
    const LineOverLink line(*document);
    const bool controller = row == ProductRoles::Kemro() || row == ProductRoles::TavinV4() || row == ProductRoles::Hovan();
    if (!controller)
        Make(ProductRoles::Mirta());
    CProduct* product = Make(row);
    ASSERT_NE(product, nullptr);
    if (controller)
        UseKey(0, "Radio", Make(ProductRoles::FmTuner()));
    // A Hovan's or a Tavin's store checks for front loudspeakers that it can
    // feed: the first output card the controller takes that feeds them.
    if (product->IsHovanFamily() || product->IsTavin()) {
        ASSERT_NE(InsertSpeaker(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft, true, false), nullptr);
        CCardContainer* cards = product->GetCardContainer();
        ASSERT_NE(cards, nullptr);
        operationPrompt.cardInstanceChoice = 0;
        for (const CCardType* const* type = cards->GetAllowedCardTypes();
             type && *type && !CanWireAllSpeakers(false, nullptr); ++type) {
            CCard* card = nullptr;
            if (cards->AddCard(*type, -1, &card) && !CanWireAllSpeakers(false, nullptr))
                cards->RemoveCard(card, false);
        }
        ASSERT_TRUE(CanWireAllSpeakers(false, nullptr));
    }
    // A Falvo set up as a source, as its fetch expects one that is not the
    // controller to be.
    if (CItem* application = ControllerSetting(*product, "Audio\\Application"); application && !controller)
        application->SetValue(1);
    // A controller's Fetch (and the one a reset goes on with) puts the system
    // the product holds in place of the document's: the product is found
    // again in its place after every run.
    const auto productIndex = std::size_t(std::find(SystemProducts().begin(), SystemProducts().end(), product) -
                                          SystemProducts().begin());
    ASSERT_LT(productIndex, SystemProducts().size());
    auto findProductAgain = [&] {
        ASSERT_LT(productIndex, SystemProducts().size());
        product = SystemProducts()[productIndex];
    };
    int renames = 0;

    // One run of the operation's window, as its menu opens it; its lines.
    auto run = [&](ProductOperation operation, StopMoment* stop, std::string* name) {
        OperationTarget target{product};
        if (operation == ProductOperation::ResetToType)
            target.type = dynamic_cast<CTypeable*>(product) ? CTypeable::firstUserType : 1;
        else if (operation == ProductOperation::DeleteType || operation == ProductOperation::RenameType)
            target.type = CTypeable::firstUserType;
        QWidget mainWindow;
        std::unique_ptr<COrletDialog> window =
            OpenOperationWindow(operation, target, operation == ProductOperation::StorePage ? &mainWindow : nullptr);
        if (auto* page = dynamic_cast<CStoreCtrl*>(window.get())) {
            // Its Stop is pressed on the page the window shows.
            EXPECT_TRUE(page->CreateEmbedded());
            mainWindow.show();
        } else
            Show(*window);
        // Each whole rename changes the name the product holds.
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(window.get(), COrletDialog::IDC_NEW_NAME)))
            edit->setText(QString::fromLatin1(++renames % 2 ? "Cinema" : "Film"));
        if (name)
            *name = window->GetOperationName();
        EXPECT_TRUE(window->Start(0));
        if (stop)
            stop->Stop(*window);
        auto lines = FinalLines(*window);
        if (window->GetMode() != MFCUtil::CDialogHelper::EMBEDDED)
            window->DestroyWindow();
        window.reset();
        findProductAgain();
        return lines;
    };
    // A user type for the type operations to work on: a whole store makes
    // it, a Refresh reads it.
    auto storeType = [&] {
        for (const auto operation : {ProductOperation::Store, ProductOperation::RefreshTypes}) {
            const auto lines = run(operation, nullptr, nullptr);
            ASSERT_FALSE(lines.empty());
            ASSERT_TRUE(EndsWith(lines.back(), " completed successfully.")) << ::testing::PrintToString(lines);
        }
    };
    auto prepare = [&](ProductOperation operation) {
        switch (operation) {
        case ProductOperation::Store:
        case ProductOperation::StorePage:
            SetOldMemory(loader);
            break;
        case ProductOperation::DeleteType:
        case ProductOperation::DeleteAllTypes:
        case ProductOperation::RenameType:
            storeType();
            break;
        default:
            break;
        }
    };

    const ProductOperationWindow& window = ProductOperationWindows()[GetParam().window];
    if (!window.offered(*product))
        GTEST_SKIP() << "The program offers no " << window.name << " for the " << GetParam().family.name << ".";
    const ProductOperation operation = window.operation;
    // The product holds the document's settings, as after a store, for the
    // operations that read them.
    if (FindOperationWindow(ProductOperation::Store).offered(*product)) {
        const auto stored = run(ProductOperation::Store, nullptr, nullptr);
        ASSERT_FALSE(stored.empty());
        ASSERT_EQ(stored.back(), "Store completed successfully.") << ::testing::PrintToString(stored);
    }
    // A whole run first: the bytes it takes, and where its text lines begin.
    prepare(operation);
    bytes.Arm();
    const std::size_t before = simulated.Received().size();
    std::string name;
    const auto whole = run(operation, nullptr, &name);
    SCOPED_TRACE(name);
    const std::string completed = name + " completed successfully.";
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(whole.back(), completed) << ::testing::PrintToString(whole);
    const std::size_t total = bytes.Count();
    const std::string received = simulated.Received().substr(before);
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

    for (const std::size_t point : points) {
        SCOPED_TRACE(::testing::Message() << "byte " << point << " of " << total);
        prepare(operation);
        const auto old = Memory(loader);
        const std::size_t commandsBefore = loader.Commands().size();
        const std::size_t linesBefore = simulated.Commands().size();
        StopMoment moment;
        bytes.Arm(&moment, point);
        const auto lines = run(operation, &moment, nullptr);
        bytes.Arm();
        ASSERT_TRUE(moment.reached);
        ASSERT_FALSE(lines.empty());

        // What the product took: its memory, and a switch of type it answered.
        std::string took;
        if (Memory(loader) != old)
            took = storeWrittenBeforeStopText;
        const auto answered = simulated.Commands();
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
        EXPECT_EQ(lines.back(), took.empty() ? "Successfully aborted " + Lowered(name) + "." : took)
            << ::testing::PrintToString(lines);

        // The commands the boot loader took end with the way out of
        // maintenance mode.
        const auto commands = loader.Commands();
        if (commands.size() > commandsBefore) {
            EXPECT_EQ(commands.back().number, 5) << commands.size() - commandsBefore << " commands";
        }
        EXPECT_NO_THROW(document->ConnectToProduct(product, "", true));
        EXPECT_TRUE(document->link.GetProductID().IsIdentified());
        document->link.Close(false);
        prepare(operation);
        const auto again = run(operation, nullptr, nullptr);
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.back(), completed) << ::testing::PrintToString(again);
    }
    SetProductLink(&operationLink);
}

INSTANTIATE_TEST_SUITE_P(Every, LinkStopTest, ::testing::ValuesIn(EveryCase()), CaseName);
