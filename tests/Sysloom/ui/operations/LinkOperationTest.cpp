// An operation over the real link: the product's boot loader on a
// pseudo-terminal, the link opened by the document's connection.

#include "LinkFixture.h"
#include "ProductTestSupport.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "comms/MaintenanceData.h"
#include "comms/OrletFile.h"
#include "comms/SerialLineAdapter.h"
#include "ui/operations/StoreDialog.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "platform/Clock.h"
#include "support/StopMoment.h"
#include "uicheck/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TestSupport::StopMoment;

namespace {

// A Bralo at the far end of the line: at its rate it takes one
// "qtx,<setting>" line at a time, keeps the last value of each setting (by
// the setting's letters) and answers with the setting.
class SimulatedBralo {
public:
    explicit SimulatedBralo(TestSupport::SimulatedProduct& product) : product(product)
    {
        product.SetRate(19200);
        previous = product.SetByteHandler([this](unsigned char byte, std::int64_t) {
            Take(byte);
            return true;
        });
    }
    ~SimulatedBralo() { product.SetByteHandler(previous); }
    SimulatedBralo(const SimulatedBralo&) = delete;
    SimulatedBralo& operator=(const SimulatedBralo&) = delete;

    // Every setting given the value.
    void SetAll(const std::vector<std::string>& names, const std::string& value)
    {
        const auto lock = product.Lock();
        for (const std::string& name : names)
            settings[name] = value;
    }
    // The settings as "name=value", in the order of their names.
    std::vector<std::vector<unsigned char>> Settings()
    {
        const auto lock = product.Lock();
        std::vector<std::vector<unsigned char>> all;
        for (const auto& [name, value] : settings) {
            const std::string text = name + "=" + value;
            all.emplace_back(text.begin(), text.end());
        }
        return all;
    }
    // Called, under the product's lock and before the setting is taken, with
    // the count of settings taken since the watch was set.
    void OnSetting(std::function<void(int count)> newWatch)
    {
        const auto lock = product.Lock();
        watch = std::move(newWatch);
        taken = 0;
    }

private:
    void Take(unsigned char byte)
    {
        if (byte != '\r') {
            line += static_cast<char>(byte);
            return;
        }
        const std::string command = std::exchange(line, {});
        if (command.rfind("qtx,", 0) != 0)
            return;
        const std::string setting = command.substr(4);
        const std::size_t digits = setting.find_first_of("0123456789");
        if (watch)
            watch(++taken);
        settings[setting.substr(0, digits)] = digits == std::string::npos ? "" : setting.substr(digits);
        product.Reply(setting + "\r\n");
    }

    TestSupport::SimulatedProduct& product;
    TestSupport::SimulatedProduct::ByteHandler previous;
    std::string line;
    std::map<std::string, std::string> settings;
    std::function<void(int)> watch;
    int taken = 0;
};

// The Bralo row names no definition file: the table gives it one.
const std::vector<std::string> braloSettings = {"BRT", "CON", "HUE", "SAT"};
std::string BraloDefinition()
{
    std::string items;
    for (std::size_t i = 0; i < braloSettings.size(); ++i)
        items += "<item name=\"" + braloSettings[i] + "\" type=\"int\" min=\"0\" max=\"99\" fcommand=\"" +
                 braloSettings[i] + "\"><address byte=\"" + std::to_string(i) +
                 "\" bit=\"0\" length=\"7\"/>4" + std::to_string(i) + "</item>";
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"Bralo\"><node name=\"Setup\">" + items + "</node></node></product>\n";
}

class LinkOperationTest : public LinkTest {};

// File > Store of every model that stores over the link, stopped or closed
// while the settings go in (at a block of the settings' area): the product's
// memory is left as it was or written whole, and the lines say which:
// "Successfully aborted store." only when nothing was written. Either way the
// product is back in command mode, ready for the next operation.
TEST_F(LinkOperationTest, AStopDuringAStoreLeavesTheProductWholeAndSaysWhatWasWritten)
{
    struct Case {
        const char* name;
        const CProductType* row;
        int area;   // the settings' area (none for the Bralo, which takes text)
        int block;  // of the settings' write (the Bralo's: its setting), the one the Stop comes at
    };
    const Case cases[] = {
        {"LR15", ProductRoles::LurvoModel1(), 2, 10}, {"Quenra", ProductRoles::Mavet1(), 0, 5},
        {"Falvo", ProductRoles::FalvoModel2(), 0, 5}, {"Grelt", ProductRoles::Grelt(), 0, 5},
        {"Kemro", ProductRoles::Kemro(), 2, 3},       {"9TV40", ProductRoles::TavinV4(), 2, 1},
        {"Hovan", ProductRoles::Hovan(), 2, 1},       {"Hovan's tuner", ProductRoles::Hovan(), 7, 1},
        {"Bralo", ProductRoles::Bralo(), -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::SimulatedProduct simulated(c.row->GetCode());
        Platform::ScopedClock clock{simulated.Clock()};
        // The Bralo takes its settings as text; every other product's boot
        // loader takes them into its memory areas.
        const bool text = c.row == ProductRoles::Bralo();
        std::optional<TestSupport::BootLoader> loader;
        std::optional<SimulatedBralo> bralo;
        std::optional<DefinitionFolder> definitions;
        if (text) {
            bralo.emplace(simulated);
            CProductType::SetDeveloperMode(true);  // the row is hidden otherwise
        } else {
            loader.emplace(simulated, TestSupport::BootLoader::Options{});
        }
        const int areas[] = {0, 2, 7};
        auto setOld = [&] {
            if (bralo) {
                bralo->SetAll(braloSettings, "0");
                return;
            }
            for (int area : areas)
                loader->SetMemory(Maintenance::FindArea(area)->code,
                                  area == 0 ? std::vector<unsigned char>(0x100000, 0xFF)
                                            : std::vector<unsigned char>(0x10000, 0xEE));
        };
        auto memory = [&] {
            if (bralo)
                return bralo->Settings();
            std::vector<std::vector<unsigned char>> all;
            for (int area : areas)
                all.push_back(loader->Memory(Maintenance::FindArea(area)->code));
            return all;
        };
        auto watch = [&](std::function<void(int count)> atCount) {
            if (bralo)
                bralo->OnSetting(std::move(atCount));
            else
                loader->OnStoredBlock(std::move(atCount), Maintenance::FindArea(c.area)->code);
        };

        LinkDocument* document = UseLinkDocument(simulated.SlavePath());
        ASSERT_NE(document, nullptr);
        // The controllers are stored on their Store page (which asks about no
        // loudspeakers), the others as sources of a controller.
        const bool controller = c.row == ProductRoles::Kemro() || c.row == ProductRoles::TavinV4() || c.row == ProductRoles::Hovan();
        if (!controller)
            Make(ProductRoles::Mirta());
        CProduct* product = Make(c.row);
        ASSERT_NE(product, nullptr);
        // The Bralo's text goes over the document's link, as the program's
        // serial line sends it.
        ISerialLine& fixtureLine = GetSerialLine();
        std::optional<CSerialLineAdapter> line;
        if (text) {
            line.emplace(document->link);
            SetSerialLine(&*line);
            // Its own definitions only: the others' files are not copied.
            definitions.emplace(std::map<std::string, std::string>{{"Bralo.ovl", BraloDefinition()}});
            CItem::CPushForceValid forceValid;
            CItem::LoadDefinitionFile(product, "ovl\\Bralo.ovl", CItem::GetRoot(), &product->GetImage());
        }
        if (controller)
            UseKey(0, "Radio", Make(ProductRoles::FmTuner()));

        // A close deletes the store's window while its run goes on, as the
        // main window's close does; the window's lines go with it.
        auto run = [&](MFCUtil::CAsyncOpDialog& dialog, StopMoment* stop, bool close, std::vector<std::string>& lines) {
            ASSERT_TRUE(dialog.Start(0));
            if (stop && close) {
                stop->Reach(dialog);
                return;
            }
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
        auto store = [&](StopMoment* stop, bool close, std::vector<std::string>& lines) {
            if (product->IsController()) {
                // Its Stop is pressed on the page the window shows.
                QWidget mainWindow;
                auto* page = new CStoreCtrl(product, &mainWindow);
                ASSERT_TRUE(page->CreateEmbedded());
                mainWindow.show();
                run(*page, stop, close, lines);
                delete page;
                return;
            }
            auto dialog = std::make_unique<CStoreDialog>(product, nullptr);
            Show(*dialog);
            run(*dialog, stop, close, lines);
            if (close) {
                dialog.reset();
                return;
            }
            dialog->DestroyWindow();
        };
        // Written whole, but for the time each entry of the stored documents
        // is stamped with, which no two stores write alike: a count of 100 ns
        // whose carry may reach any of its bytes, in the entry of the
        // current settings and its copy in the entry of the type in use.
        std::vector<std::pair<std::size_t, std::size_t>> stamps;  // area 0: from, to
        if (auto* typeable = dynamic_cast<CTypeable*>(product))
            for (int entry = 0; entry < CTypeable::fdiEntryCount; ++entry) {
                const auto from = std::size_t(typeable->GetFDIAddress() + entry * CTypeable::fdiEntrySize);
                stamps.emplace_back(from, from + CTypeable::fdiStampSize);
            }
        auto stamped = [&](std::size_t area, std::size_t at) {
            return !text && areas[area] == 0 && std::any_of(stamps.begin(), stamps.end(), [at](const auto& stamp) {
                       return at >= stamp.first && at < stamp.second;
                   });
        };
        // The bytes that differ from what was meant, each as "area[offset]
        // meant/found" (the Bralo's settings: index of the setting).
        auto differencesFrom = [&](const std::vector<std::vector<unsigned char>>& meant) {
            const auto after = memory();
            std::vector<std::string> differences;
            for (std::size_t area = 0; area < after.size(); ++area)
                for (std::size_t at = 0; at < std::max(after[area].size(), meant[area].size()); ++at) {
                    const int found = at < after[area].size() ? after[area][at] : 0;
                    const int wanted = at < meant[area].size() ? meant[area][at] : 0;
                    if (found != wanted && !stamped(area, at))
                        differences.push_back(Util::String::Format("%d[0x%zx] %02x/%02x", text ? int(area) : areas[area],
                                                                   at, wanted, found));
                }
            return differences;
        };
        // What the store writes, seen once without a Stop.
        setOld();
        const auto old = memory();
        std::vector<std::string> whole;
        store(nullptr, false, whole);
        const auto meant = memory();
        ASSERT_NE(meant, old) << ::testing::PrintToString(whole);

        for (bool close : {false, true}) {
            SCOPED_TRACE(close ? "closed" : "stopped");
            setOld();
            StopMoment moment;
            watch([&](int count) {
                if (count == c.block)
                    moment.Hold();
            });
            std::vector<std::string> lines;
            store(&moment, close, lines);
            watch({});
            EXPECT_TRUE(moment.reached);
            const bool untouched = memory() == old;
            const auto differences = differencesFrom(meant);
            EXPECT_TRUE(untouched || differences.empty())
                << "the product is half written: " << ::testing::PrintToString(differences);
            if (!close) {
                const bool aborted = std::find(lines.begin(), lines.end(), "Successfully aborted store.") != lines.end();
                const bool told = std::find(lines.begin(), lines.end(), storeWrittenBeforeStopText) != lines.end();
                EXPECT_EQ(aborted, untouched) << ::testing::PrintToString(lines);
                // The line that tells how the store ended is its last.
                if (aborted) {
                    EXPECT_EQ(lines.back(), "Successfully aborted store.") << ::testing::PrintToString(lines);
                }
                EXPECT_EQ(told, !untouched) << ::testing::PrintToString(lines);
            }
            // The product was brought back to command mode: the last command
            // its boot loader took left maintenance mode, and the same product
            // takes a whole store and the identification a fetch begins with
            // at once.
            if (loader) {
                const auto commands = loader->Commands();
                ASSERT_FALSE(commands.empty());
                EXPECT_EQ(commands.back().number, 5) << commands.size() << " commands";
            }
            std::vector<std::string> again;
            store(nullptr, false, again);
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(again.back(), "Store completed successfully.") << ::testing::PrintToString(again);
            const auto differencesAgain = differencesFrom(meant);
            EXPECT_TRUE(differencesAgain.empty()) << ::testing::PrintToString(differencesAgain);
            if (!text) {
                EXPECT_NO_THROW(document->ConnectToProduct(product, "", true));
                EXPECT_TRUE(document->link.GetProductID().IsIdentified());
                document->link.Close(false);
            }
        }
        EXPECT_FALSE(document->link.AreStopsHeld());
        SetProductLink(&operationLink);
        SetSerialLine(&fixtureLine);
        CProductType::SetDeveloperMode(false);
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

    LinkDocument* document = UseLinkDocument(simulated.SlavePath());
    ASSERT_NE(document, nullptr);

    CProduct* product = Make(ProductRoles::Mirta());
    CTypeable types(product);
    auto refresh = std::make_unique<CRefreshTypeInfoDialog>(&types, nullptr);
    Show(*refresh);
    RunToEnd(*refresh);
    EXPECT_EQ(refresh->GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(*refresh));
    EXPECT_FALSE(document->link.IsOpen());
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
