// An operation over the real link: the product's boot loader on a
// pseudo-terminal, the link opened by the document's connection.

#include "OperationFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "comms/MaintenanceData.h"
#include "comms/OrletFile.h"
#include "ui/operations/StoreDialog.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "platform/Clock.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uicheck/WaitUntil.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Opens the link on the product's pseudo-terminal and checks that the
// product connected is the one the operation is for.
class LinkDocument : public OperationDocument {
public:
    MFCUtil::COrletFile link;
    std::string path;

    void ConnectToProduct(CProduct* product, const Util::String&, bool identify) override
    {
        link.Open(path.c_str(), !identify, false);
        if (product && identify && FindProductTypeByIdentity(link.GetProductID()) != product->GetProductType())
            throw Util::Exception("The product connected is not the product selected.");
    }
};

class LinkOperationTest : public OperationTest {};

// Holds the product at the moment a test stops a run (from the boot
// loader's handler, under the product's lock) until the run's Stop has gone
// out; the first time only.
class StopMoment {
public:
    void Hold()
    {
        if (reached.exchange(true))
            return;
        // A ceiling for a Stop that never comes, not a pace.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Stopped() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits for the moment, then presses the dialog's Stop and answers Yes.
    void Stop(MFCUtil::CAsyncOpDialog& dialog)
    {
        ASSERT_TRUE(UiCheck::WaitUntil([&] { return reached.load(); }, 60000));
        {
            std::lock_guard lock(mutex);
            token = dialog.GetCancelToken();
        }
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
        dialog.GetStartButton()->click();
    }
    std::atomic<bool> reached = false;

private:
    bool Stopped()
    {
        std::lock_guard lock(mutex);
        return token && token->IsCancelled();
    }
    std::mutex mutex;
    std::shared_ptr<Util::CancelToken> token;
};

// File > Store of every model that stores over the link, stopped while the
// settings go in (at a block of the settings' area): the product's memory is
// left as it was or written whole, and the lines say which: "Successfully
// aborted store." only when nothing was written.
TEST_F(LinkOperationTest, AStopDuringAStoreLeavesTheProductWholeAndSaysWhatWasWritten)
{
    struct Case {
        const char* name;
        const CProductType* row;
        int area;   // the settings' area
        int block;  // of the settings' write, the one the Stop comes at
    };
    const Case cases[] = {
        {"LR15", ProductRoles::LurvoModel1(), 2, 10}, {"Quenra", ProductRoles::Mavet1(), 0, 5},
        {"Falvo", ProductRoles::FalvoModel2(), 0, 5}, {"Grelt", ProductRoles::Grelt(), 0, 5},
        {"Kemro", ProductRoles::Kemro(), 2, 3},       {"9TV40", ProductRoles::TavinV4(), 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::SimulatedProduct simulated(c.row->GetCode());
        Platform::ScopedClock clock{simulated.Clock()};
        TestSupport::BootLoader loader(simulated, TestSupport::BootLoader::Options{});
        const int code = Maintenance::FindArea(c.area)->code;
        const int areas[] = {0, 2, 7};
        auto setOld = [&] {
            for (int area : areas)
                loader.SetMemory(Maintenance::FindArea(area)->code,
                                 area == 0 ? std::vector<unsigned char>(0x100000, 0xFF)
                                           : std::vector<unsigned char>(0x10000, 0xEE));
        };
        auto memory = [&] {
            std::vector<std::vector<unsigned char>> all;
            for (int area : areas)
                all.push_back(loader.Memory(Maintenance::FindArea(area)->code));
            return all;
        };

        doc.reset();
        auto linked = std::make_unique<LinkDocument>();
        linked->path = simulated.SlavePath();
        LinkDocument& document = *linked;
        doc = std::move(linked);
        ASSERT_TRUE(doc->OnNewDocument());
        SetProductLink(&document.link);
        // The controllers are stored on their Store page (which asks about no
        // loudspeakers), the others as sources of a controller.
        const bool controller = c.row == ProductRoles::Kemro() || c.row == ProductRoles::TavinV4();
        if (!controller)
            Make(ProductRoles::Mirta());
        CProduct* product = Make(c.row);
        ASSERT_NE(product, nullptr);
        if (controller)
            UseKey(0, "Radio", Make(ProductRoles::FmTuner()));

        auto run = [&](MFCUtil::CAsyncOpDialog& dialog, StopMoment* stop, std::vector<std::string>& lines) {
            ASSERT_TRUE(dialog.Start(0));
            if (stop)
                stop->Stop(dialog);
            ASSERT_TRUE(UiCheck::WaitUntil([&] { return !dialog.IsRunning() && !dialog.HasWorker(); }, 60000));
            // The run's last lines, which its worker sent on its way out.
            UiCheck::WaitUntil(
                [&] {
                    lines = StatusLines(dialog);
                    return !lines.empty() && lines.back() != "Cancelling store...";
                },
                10000);
        };
        auto store = [&](StopMoment* stop, std::vector<std::string>& lines) {
            if (product->IsController()) {
                QWidget mainWindow;
                auto* page = new CStoreCtrl(product, &mainWindow);
                ASSERT_TRUE(page->CreateEmbedded());
                run(*page, stop, lines);
                delete page;
                return;
            }
            auto dialog = std::make_unique<CStoreDialog>(product, nullptr);
            Show(*dialog);
            run(*dialog, stop, lines);
            dialog->DestroyWindow();
        };
        // What the store writes, seen once without a Stop.
        setOld();
        const auto old = memory();
        std::vector<std::string> whole;
        store(nullptr, whole);
        const auto meant = memory();
        ASSERT_NE(meant, old) << ::testing::PrintToString(whole);

        setOld();
        StopMoment moment;
        loader.OnStoredBlock(
            [&](int count) {
                if (count == c.block)
                    moment.Hold();
            },
            code);
        std::vector<std::string> lines;
        store(&moment, lines);
        loader.OnStoredBlock({});
        EXPECT_TRUE(moment.reached);
        const auto after = memory();
        const bool untouched = after == old;
        // Written whole, but for the time a type's document is stamped with.
        std::size_t differences = 0;
        for (std::size_t area = 0; area < after.size(); ++area)
            for (std::size_t at = 0; at < std::max(after[area].size(), meant[area].size()); ++at)
                differences += (at < after[area].size() ? after[area][at] : 0) !=
                               (at < meant[area].size() ? meant[area][at] : 0);
        EXPECT_TRUE(untouched || differences <= 8) << "the product is half written: " << differences << " bytes";
        const bool aborted = std::find(lines.begin(), lines.end(), "Successfully aborted store.") != lines.end();
        const bool told = std::find(lines.begin(), lines.end(), storeWrittenBeforeStopText) != lines.end();
        EXPECT_EQ(aborted, untouched) << ::testing::PrintToString(lines);
        EXPECT_EQ(told, !untouched) << ::testing::PrintToString(lines);
        EXPECT_FALSE(document.link.AreStopsHeld());
        SetProductLink(&operationLink);
    }
}

TEST_F(LinkOperationTest, RefreshReadsTheDirectoryAndSerialNumberOverTheLink)
{
    TestSupport::SimulatedProduct simulated("9MR10\rS/N AB123456");
    Platform::ScopedClock clock{simulated.Clock()};
    TestSupport::BootLoader::Options options;
    options.idAnswer = "9MR10";
    TestSupport::BootLoader loader(simulated, options);

    CTypeable layout(nullptr);
    layout.SetTypeName(0, "Film");
    layout.SetTypeName(1, "Music");
    std::vector<unsigned char> flash(CTypeable::GetDirectoryAddress() + CTypeable::directorySize, 0xFF);
    std::memcpy(flash.data() + CTypeable::GetDirectoryAddress(), layout.GetDirectory().data(), CTypeable::directorySize);
    flash[CTypeable::GetDirectoryAddress() + 8] = 2;
    loader.SetMemory(0x0001, std::move(flash));
    std::vector<unsigned char> eeprom(1024, 0);
    std::memcpy(eeprom.data() + CTypeable::serialNumberOffset, "AB1234567", 9);
    loader.SetMemory(0x0003, std::move(eeprom));

    doc.reset();
    auto linked = std::make_unique<LinkDocument>();
    linked->path = simulated.SlavePath();
    LinkDocument& document = *linked;
    doc = std::move(linked);
    ASSERT_TRUE(doc->OnNewDocument());
    SetProductLink(&document.link);

    CProduct* product = Make(ProductRoles::Mirta());
    CTypeable types(product);
    auto refresh = std::make_unique<CRefreshTypeInfoDialog>(&types, nullptr);
    Show(*refresh);
    RunToEnd(*refresh);
    EXPECT_EQ(refresh->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*refresh));
    EXPECT_FALSE(document.link.IsOpen());
    EXPECT_EQ(types.GetStoredCount(), 2);
    EXPECT_EQ(types.GetTypeName(7), "Music");
    EXPECT_EQ(product->GetIdentity().GetModelName(), "9MR10");
    CItem* serial = product->GetItem("Serial number");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->GetText(), "AB123456");
    refresh->DestroyWindow();
    SetProductLink(&operationLink);
}

}  // namespace
